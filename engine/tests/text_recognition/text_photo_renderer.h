// Photos with printed text for the recognition tests: lines drawn with a CJK font through FreeType, then
// turned slightly and blurred as a camera would leave them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/rgb8_image.h"

namespace engine::testing {

inline constexpr const char* kNotoSansCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

struct TextLineSpec {
  std::string text;  // UTF-8
  uint32_t pixel_size;
  uint32_t left;
  uint32_t baseline;
};

struct TextPhotoSpec {
  uint32_t width;
  uint32_t height;
  std::vector<TextLineSpec> lines;
  double rotation_degrees = 0;
  double blur_sigma = 0;
  uint8_t background = 255;
};

// Dark text on a light background; throws std::runtime_error when the font cannot be used.
Rgb8Image render_text_photo(const TextPhotoSpec& spec);

}  // namespace engine::testing
