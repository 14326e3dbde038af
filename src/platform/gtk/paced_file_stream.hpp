// The body of a file served to a web view through a custom scheme, paced to what the view's page
// has taken in.
//
// WebKit moves a scheme body to the web process in small messages on the same connection as
// every answer to a page call, and reads the body as fast as the stream gives it: a large file
// queues thousands of messages there, and a page call's answer waits behind all of them. This
// stream reads the file off the main loop in large pieces, and after every few hundred KiB it
// sends the page a message and counts the bytes before it as taken only once the page has
// answered; it holds its next read while more than a small amount is not yet taken.
#pragma once

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <cstddef>

#include "support/unique_fd.hpp"

namespace nx::platform::gtk {

struct PacedStreamLimits {
  std::size_t piece = 512 * 1024;   // read from the file at a time, off the main loop
  // On a loaded machine the page takes in as little as 1-4 MiB/s, and a page call's answer waits
  // behind whatever is not yet taken: a quarter of a MiB keeps that wait short. Frequent marks
  // keep most of it queued while a mark goes there and back, so the body keeps moving.
  std::size_t mark = 32 * 1024;     // handed out between two messages to the page
  std::size_t window = 256 * 1024;  // handed out and not yet taken, at most
};

// A stream over `file` (from its start) whose pace follows `view`; without a view it is not paced.
GInputStream* paced_file_stream_new(UniqueFd file, WebKitWebView* view, PacedStreamLimits limits = {});

}  // namespace nx::platform::gtk
