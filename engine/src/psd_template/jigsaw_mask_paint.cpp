/*
 * Blends three layers per pixel in 8-bit integer arithmetic: the cover goes over a copy of the
 * photo pixel, and the result goes over the output, weighted by the boosted mask alpha. The mask,
 * crop and cover share one origin, while the output is addressed through the paste position.
 */
#include "psd_template/jigsaw_mask_paint.h"

#include <algorithm>
#include <cmath>

namespace engine {

uint8_t mask_coverage(uint8_t mask_alpha) {
  const long gained = std::lround(static_cast<float>(mask_alpha) * 1.08f);
  // 128 becomes 138; 255 becomes 275, which would wrap to 19 in a byte without the cap.
  return static_cast<uint8_t>(std::min(gained, 255L));
}

namespace {

// The cover pixel painted over the photo pixel, both 8-bit RGBA; the photo's alpha is kept.
void cover_over(uint8_t* photo, const uint8_t* cover) {
  const unsigned a = cover[3];
  for (int c = 0; c < 3; ++c) photo[c] = static_cast<uint8_t>((cover[c] * a + photo[c] * (255 - a)) / 255);
}

}  // namespace

void paint_through_mask(DecodedImage& output, const DecodedImage& crop, const DecodedImage& mask,
                        const DecodedImage* cover, int64_t paste_x, int64_t paste_y) {
  auto& out = output.u8();
  const auto& photo = crop.u8();
  const auto& shape = mask.u8();
  const uint32_t rows = std::min(mask.height, crop.height);
  const uint32_t columns = std::min(mask.width, crop.width);
  for (uint32_t y = 0; y < rows; ++y) {
    const int64_t ty = paste_y + y;
    // The paste origin may be negative, so the test is made in signed 64-bit coordinates.
    if (ty < 0 || ty >= output.height) continue;
    for (uint32_t x = 0; x < columns; ++x) {
      const int64_t tx = paste_x + x;
      if (tx < 0 || tx >= output.width) continue;
      const unsigned m = mask_coverage(shape[(size_t{y} * mask.width + x) * 4 + 3]);
      if (m == 0) continue;
      uint8_t src[4];
      std::copy_n(&photo[(size_t{y} * crop.width + x) * 4], 4, src);
      // A cover smaller than the mask leaves the remaining photo pixels uncovered.
      if (cover && y < cover->height && x < cover->width) {
        cover_over(src, &cover->u8()[(size_t{y} * cover->width + x) * 4]);
      }
      uint8_t* dst = &out[(static_cast<size_t>(ty) * output.width + static_cast<size_t>(tx)) * 4];
      const unsigned a = src[3] * m / 255;
      for (int c = 0; c < 3; ++c) dst[c] = static_cast<uint8_t>((src[c] * a + dst[c] * (255 - a)) / 255);
      dst[3] = 255;
    }
  }
}

}  // namespace engine
