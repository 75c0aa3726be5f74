/*
 * Works out at which size the detector sees an image, builds the white-bordered copy it runs on
 * and moves points back out of that border. All three functions rely on the same kOcrPadding, so a
 * box found in the padded copy lands on the right pixel only if scaling, padding and unpadding
 * keep using that one value.
 */
#include "text_recognition/ocr_scale.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr uint32_t kMaxDetectorSide = 1024;
constexpr uint32_t kDetectorAlign = 32;

// Truncation into u32, saturating at both ends.
uint32_t saturating_u32(float value) {
  // Written as a negated comparison so that NaN also ends in 0; casting NaN or an out-of-range
  // float to an integer is undefined.
  if (!(value > 0.0f)) return 0;
  if (value >= 4294967295.0f) return UINT32_MAX;
  return static_cast<uint32_t>(value);
}

uint32_t align_down(uint32_t side) { return std::max(kDetectorAlign, side / kDetectorAlign * kDetectorAlign); }

}  // namespace

OcrScaleParam ocr_scale_for(uint32_t width, uint32_t height) {
  const uint32_t padded_width = width + 2 * kOcrPadding;
  const uint32_t padded_height = height + 2 * kOcrPadding;
  // An image of at most 1024 on its long side gives ratio 1 and is never enlarged.
  const uint32_t target = std::min(std::max(width, height), kMaxDetectorSide) + 2 * kOcrPadding;
  const float ratio = static_cast<float>(target) / static_cast<float>(std::max(padded_width, padded_height));
  // 2000 × 1000 is padded to 2100 × 1100, the target is 1124 and the ratio about 0.535; 1124 × 588
  // then aligns down to 1120 × 576.
  const uint32_t dst_width = align_down(saturating_u32(ratio * static_cast<float>(padded_width)));
  const uint32_t dst_height = align_down(saturating_u32(ratio * static_cast<float>(padded_height)));
  return OcrScaleParam{
      .src_width = padded_width,
      .src_height = padded_height,
      .dst_width = dst_width,
      .dst_height = dst_height,
      .ratio_width = static_cast<float>(dst_width) / static_cast<float>(padded_width),
      .ratio_height = static_cast<float>(dst_height) / static_cast<float>(padded_height),
  };
}

OcrImage pad_for_ocr(const Rgb8Image& image) {
  OcrImage padded{image.width + 2 * kOcrPadding, image.height + 2 * kOcrPadding, {}};
  padded.pixels.assign(static_cast<size_t>(padded.width) * padded.height * 3, 255);
  const size_t row_bytes = static_cast<size_t>(image.width) * 3;
  for (uint32_t y = 0; y < image.height; ++y) {
    // Row y of the image starts 50 rows down and 50 pixels in; what is not overwritten stays
    // white.
    std::copy_n(image.pixels.data() + y * row_bytes, row_bytes,
                padded.pixels.data() + ((static_cast<size_t>(y) + kOcrPadding) * padded.width + kOcrPadding) * 3);
  }
  return padded;
}

OcrPoint unpad_point(const OcrPoint& point) {
  // Subtracting in float lets a point inside the margin go negative instead of wrapping: 30
  // becomes 0, 120 becomes 70.
  const auto axis = [](uint32_t v) {
    const float moved = static_cast<float>(v) - static_cast<float>(kOcrPadding);
    return moved > 0.0f ? static_cast<uint32_t>(moved) : 0u;
  };
  return {axis(point.x), axis(point.y)};
}

}  // namespace engine
