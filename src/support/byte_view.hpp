// Bytes that live outside a std::string (a mapped region handed over by the web process), kept
// valid for as long as the object lives.
#pragma once

#include <string_view>

namespace nx {

class ByteView {
 public:
  virtual ~ByteView() = default;
  virtual std::string_view bytes() const = 0;
};

}  // namespace nx
