#include "runtime/unicode_whitespace.h"

#include "bridge/utf8.h"

namespace engine {

bool is_unicode_whitespace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_unicode_whitespace(std::string_view text) {
  // Walk forwards once, remembering where the first and after the last non-space code point lie.
  size_t begin = text.size();
  size_t end = 0;
  for (size_t pos = 0; pos < text.size();) {
    const bridge::Utf8Step step = bridge::utf8_step(text, pos);
    if (!step.valid || !is_unicode_whitespace(step.code_point)) {
      if (begin == text.size()) begin = pos;
      end = pos + step.length;
    }
    pos += step.length;
  }
  return begin >= end ? std::string_view() : text.substr(begin, end - begin);
}

}  // namespace engine
