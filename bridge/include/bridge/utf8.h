// Small UTF-8 routines: stepping over code points and validating. Both sides of the bridge judge text by
// the one rule here, so what the engine calls UTF-8 is what the codec accepts.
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

// A malformed sequence, measured by the standard "maximal subpart" rule.
struct Utf8Fault {
  size_t index;         // where the sequence starts
  size_t valid_prefix;  // bytes of its longest prefix that could still have become valid, at least 1
  bool incomplete;      // the text ended inside that prefix
  bool operator==(const Utf8Fault&) const = default;
};

// The first malformed sequence of `bytes`, or nothing when it is all UTF-8 (overlong forms, surrogates and
// values above U+10FFFF are malformed).
std::optional<Utf8Fault> find_utf8_fault(std::string_view bytes);

// Why `bytes` is not UTF-8 ("invalid utf-8 sequence of 1 bytes from index 3", "incomplete utf-8 byte
// sequence from index 5"), or nothing when it is.
std::optional<std::string> utf8_error(std::string_view bytes);

}  // namespace bridge
