// Text as code points that remember the byte range of the original text they came from, so that tokens
// of a normalised text still point into the text the caller gave.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct AlignedChar {
  char32_t code;
  size_t start;  // byte range in the original text
  size_t end;
};

using AlignedText = std::vector<AlignedChar>;

// The code points of valid UTF-8 `text`, each with its own byte range shifted by `base`.
AlignedText aligned_text(std::string_view text, size_t base);

std::string to_utf8(const AlignedText& text);

}  // namespace engine
