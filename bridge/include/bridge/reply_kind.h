#pragma once

#include <cstdint>

namespace bridge {

// The first byte of every message the engine posts to the app.
enum class ReplyKind : uint8_t {
  success = 0,       // the result, or a progress item, follows
  error = 1,         // a String with the error text follows
  close_stream = 2,  // nothing follows; the stream has ended
  panic = 3,         // a String with the fault text follows
};

}  // namespace bridge
