#include "person_names/aligned_text.h"

#include "bridge/utf8.h"

namespace engine {

AlignedText aligned_text(std::string_view text, size_t base) {
  AlignedText out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const bridge::Utf8Step step = bridge::utf8_step(text, pos);
    out.push_back({step.valid ? step.code_point : U'\uFFFD', base + pos, base + pos + step.length});
    pos += step.length;
  }
  return out;
}

std::string to_utf8(const AlignedText& text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (const AlignedChar& c : text) bridge::append_utf8(out, c.code);
  return out;
}

}  // namespace engine
