// What the host and its web-process extension agree on for the descriptor road. The page asks
// through a function the extension puts on the app's top-frame window before any page script
// runs; the bridge script takes it and removes it.
//
//   page:      hook(requestJson, bytes: Uint8Array | null, done(outcome, payload))
//   extension: user message kMessageName, parameters "s" (the request), the bytes of a write as
//              one sealed memory file in the descriptor list
//   host:      reply kMessageName, parameters kReplyType (outcome, JSON text, inline bytes); when
//              the JSON text is empty the answer is bytes: the one file in the descriptor list,
//              read from its start, or else the inline bytes
//   done:      outcome "ok" or "error" with a Uint8Array or the JSON text; "unavailable" with a
//              reason when the road cannot be used and the old one must carry the call
#pragma once

namespace nx::platform::gtk::byte_road {

inline constexpr const char* kHookName = "__nxByteRoad";
inline constexpr const char* kMessageName = "nx-byte-road";
inline constexpr const char* kRequestType = "s";
inline constexpr const char* kReplyType = "(ssay)";
inline constexpr const char* kExtensionFile = "libnx-byte-road.so";

inline constexpr const char* kOk = "ok";
inline constexpr const char* kError = "error";
inline constexpr const char* kUnavailable = "unavailable";

}  // namespace nx::platform::gtk::byte_road
