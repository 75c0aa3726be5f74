#include <fmt/format.h>

#include "bridge/codec.h"

namespace bridge {
namespace {

// The length of the valid UTF-8 sequence at `i`, or 0 when it is not valid (overlong forms, surrogates
// and values above U+10FFFF are refused).
size_t sequence_length(std::span<const uint8_t> s, size_t i) {
  const uint8_t b0 = s[i];
  const size_t left = s.size() - i;
  auto cont = [&](size_t k) { return k < left && (s[i + k] & 0xC0) == 0x80; };
  if (b0 < 0x80) return 1;
  if (b0 >= 0xC2 && b0 <= 0xDF) return cont(1) ? 2 : 0;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    const uint8_t b1 = s[i + 1];
    if (b0 == 0xE0 && b1 < 0xA0) return 0;  // overlong
    if (b0 == 0xED && b1 > 0x9F) return 0;  // surrogate
    return 3;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    const uint8_t b1 = s[i + 1];
    if (b0 == 0xF0 && b1 < 0x90) return 0;  // overlong
    if (b0 == 0xF4 && b1 > 0x8F) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

}  // namespace

void check_utf8(std::span<const uint8_t> bytes, size_t message_offset) {
  size_t i = 0;
  while (i < bytes.size()) {
    // Runs of ASCII, eight bytes at a time.
    while (i + 8 <= bytes.size()) {
      uint64_t word;
      std::memcpy(&word, bytes.data() + i, 8);
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= bytes.size()) break;
    const size_t n = sequence_length(bytes, i);
    if (n == 0) {
      throw BridgeReadError(fmt::format("invalid UTF-8 in a string at offset {}", message_offset + i));
    }
    i += n;
  }
}

}  // namespace bridge
