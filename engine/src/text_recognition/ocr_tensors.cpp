/*
 * Turns 8-bit RGB images into the planar float tensors that the detector and the recogniser take.
 * The detector path resizes and normalises in one pass through bilinear_planes, while the
 * recogniser path resizes to bytes first and then fills a tensor that may be wider than the text.
 * Both take their plane order from kPlaneChannel, so the per-plane constants must stay in that
 * order.
 */
#include "text_recognition/ocr_tensors.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "image/resample.h"
#include "text_recognition/bilinear_planes.h"

namespace engine {
namespace {

// Source channel (R = 0, G = 1, B = 2) of each plane.
constexpr std::array<size_t, 3> kPlaneChannel{2, 1, 0};

// Per plane: out = v × scale + offset, written into a 3 × height × stride tensor from column 0.
void write_planes(const std::vector<uint8_t>& rgb, uint32_t width, uint32_t height, uint32_t stride,
                  const std::array<float, 3>& scale, const std::array<float, 3>& offset, std::vector<float>& tensor) {
  // `stride` is the tensor's row length and must be at least `width`; columns from `width` on keep
  // what the tensor held before.
  const size_t plane = static_cast<size_t>(height) * stride;
  for (size_t c = 0; c < 3; ++c) {
    float* out = tensor.data() + c * plane;
    const size_t source = kPlaneChannel[c];
    for (uint32_t y = 0; y < height; ++y) {
      const uint8_t* row = rgb.data() + static_cast<size_t>(y) * width * 3;
      float* out_row = out + static_cast<size_t>(y) * stride;
      for (uint32_t x = 0; x < width; ++x) out_row[x] = static_cast<float>(row[x * 3 + source]) * scale[c] + offset[c];
    }
  }
}

}  // namespace

std::vector<float> detector_input(const OcrImage& image, uint32_t width, uint32_t height) {
  // ImageNet statistics in plane order B, G, R.
  constexpr std::array<float, 3> mean{0.406f, 0.456f, 0.485f};
  constexpr std::array<float, 3> std_dev{0.225f, 0.224f, 0.229f};
  PlaneMapping mapping{.source_channel = {}, .scale = {}, .offset = {}};
  // (v/255 − mean)/std is rewritten as v × scale + offset. For the blue plane, 255 gives 4.444 −
  // 1.804 = 2.64, the same as (1 − 0.406)/0.225.
  for (size_t c = 0; c < 3; ++c) {
    mapping.source_channel[c] = static_cast<uint32_t>(kPlaneChannel[c]);
    mapping.scale[c] = 1.0f / (255.0f * std_dev[c]);
    mapping.offset[c] = -mean[c] / std_dev[c];
  }
  return bilinear_planes(image, width, height, mapping);
}

uint32_t recognizer_input_width(const OcrImage& crop) {
  constexpr uint32_t kMinWidth = 320;
  // A height of 0 counts as 1, which avoids a division by zero. A 400 × 40 crop has ratio 10 and
  // gets 480 columns; 100 × 50 would need 96 and gets 320.
  const double ratio = static_cast<double>(crop.width) / std::max<uint32_t>(crop.height, 1);
  return std::max(kMinWidth, static_cast<uint32_t>(kRecognizerHeight * ratio));
}

std::vector<float> recognizer_input(const OcrImage& crop, uint32_t width) {
  const double ratio = static_cast<double>(crop.width) / std::max<uint32_t>(crop.height, 1);
  // Rounded up here but truncated in recognizer_input_width, so the cap at `width` matters: a 500
  // × 47 crop gives 510.6, hence 511 against a tensor of 510, and the extra column would spill
  // into the next row.
  const auto content = static_cast<uint32_t>(
      std::min<double>(width, std::max(1.0, std::ceil(kRecognizerHeight * ratio))));
  const std::vector<uint8_t> resized =
      resample_u8(crop.pixels, crop.width, crop.height, 3, content, kRecognizerHeight, ResampleFilter::Triangle);
  // Maps 0 to −1 and 255 to 1, so the 0 that fills the columns right of the text stands for mid
  // grey.
  constexpr float kScale = 2.0f / 255.0f;
  std::vector<float> tensor(static_cast<size_t>(width) * kRecognizerHeight * 3, 0.0f);
  write_planes(resized, content, kRecognizerHeight, width, {kScale, kScale, kScale}, {-1.0f, -1.0f, -1.0f}, tensor);
  return tensor;
}

}  // namespace engine
