// Small UTF-8 routines: stepping over code points and validating.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bridge {

struct Utf8Step {
  char32_t code_point;  // meaningful only when valid
  size_t length;        // bytes taken: the sequence, or 1 for a byte that starts no valid sequence
  bool valid;
};

// The code point that starts at `pos` (pos < text.size()).
Utf8Step utf8_step(std::string_view text, size_t pos);

// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t code_point);

// Why `bytes` is not UTF-8 ("invalid utf-8 sequence of 1 bytes from index 3", "incomplete utf-8 byte
// sequence from index 5"), or nothing when it is.
std::optional<std::string> utf8_error(std::string_view bytes);

}  // namespace bridge
