// A list of uint8 that its producer writes straight into the message: a large reply (a preview picture)
// is then made once, in place, instead of in a buffer of its own that the codec copies. On the wire it is
// exactly a std::vector<uint8_t>, and the app reads it as one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "bridge/codec.h"

namespace bridge {

struct FilledBytes {
  size_t size = 0;
  // Writes all `size` bytes into the span it is given. It must not fail: whatever can go wrong is checked
  // before the value is made.
  std::function<void(std::span<uint8_t>)> fill;

  // The bytes in a vector of their own, for callers that keep them.
  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out(size);
    if (size != 0) fill(out);
    return out;
  }
};

// Written only (engine to app); the reader takes a std::vector<uint8_t>.
template <>
struct Codec<FilledBytes> {
  static void write(BridgeWriter& w, const FilledBytes& value) {
    write_count(w, value.size);
    if (value.size != 0) value.fill(w.put_in_place(value.size));
  }
  static size_t size(const FilledBytes& value, Direction) { return kCountSize + value.size; }
};

}  // namespace bridge
