/*
 * Holds the geometry and pixel arithmetic around the saliency model: photo size to working size,
 * working size to letterbox, image to tensor, and output back to map. The letterbox ties the two
 * directions together, since its padding is added when the tensor is written and again when the
 * output is read. The model itself is not run here, so these functions depend only on their
 * arguments.
 */
#include "face/saliency/saliency_map.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/core.h>

#include "image/imagenet_tensor.h"
#include "image/resample.h"
#include "runtime/saturating_cast.h"

namespace engine {
namespace {

constexpr size_t kInputPlane = size_t{kSaliencyInputSide} * kSaliencyInputSide;
constexpr std::array<uint8_t, 3> kPadColour{124, 116, 104};

// The lower limit matters for very narrow photos: a side of 1 at scale 0.256 would round to 0.
uint32_t scaled_side(uint32_t side, float scale) { return std::max(1u, round_u32(static_cast<float>(side) * scale)); }

// Nearest source index of output index i when n outputs span m sources, limited to the last source.
uint32_t nearest_index(uint32_t i, uint32_t sources, uint32_t outputs) {
  // Adding 0.5 samples at the centre of the output pixel. With 240 sources and 768 outputs, index
  // 0 gives 0.16 and so source 0, and index 767 gives 239.8 and so source 239.
  const float position = (static_cast<float>(i) + 0.5f) * static_cast<float>(sources) / static_cast<float>(outputs);
  return std::min(saturate_u32(std::floor(position)), sources - 1);
}

// NaN fails the comparison and becomes 0; infinity becomes 1.
float clamp_unit(float v) { return v > 0.0f ? std::min(v, 1.0f) : 0.0f; }

}  // namespace

SaliencySize saliency_working_size(uint32_t width, uint32_t height) {
  // The extra 1 keeps the division below defined when both sides are 0.
  const uint32_t long_side = std::max({width, height, 1u});
  // A 4000 × 3000 photo gets scale 0.256 and becomes 1024 × 768; the limit of 1 leaves smaller
  // photos at their size.
  const float scale = std::min(static_cast<float>(kSaliencyWorkingMaxSide) / static_cast<float>(long_side), 1.0f);
  return {scaled_side(width, scale), scaled_side(height, scale)};
}

SaliencyLetterbox saliency_letterbox(SaliencySize working) {
  const float side = static_cast<float>(kSaliencyInputSide);
  // Unlike the working size, this scale may exceed 1: a 100 × 50 image is enlarged by 3.2 to 320 ×
  // 160, with 80 rows of padding above. Both working sides must be non-zero.
  const float scale = std::min(side / static_cast<float>(working.width), side / static_cast<float>(working.height));
  // Never wider than the canvas, even when the float product lands just above 320.
  const uint32_t new_width = std::min(scaled_side(working.width, scale), kSaliencyInputSide);
  const uint32_t new_height = std::min(scaled_side(working.height, scale), kSaliencyInputSide);
  // The halves are rounded down, so an odd remainder leaves its extra pixel at the right or
  // bottom.
  return {new_width, new_height, (kSaliencyInputSide - new_width) / 2, (kSaliencyInputSide - new_height) / 2};
}

std::vector<float> saliency_input_tensor(const Rgb8Image& working, const SaliencyLetterbox& letterbox) {
  const Rgb8Image resized = resize_rgb8(working, letterbox.new_width, letterbox.new_height, ResampleFilter::Lanczos3);
  std::vector<float> tensor(3 * kInputPlane);
  for (size_t c = 0; c < 3; ++c) {
    // The canvas colour goes through the same normalisation as the pixels. The whole plane is
    // filled first and the image then overwrites its part.
    const float pad = imagenet_normalised(kPadColour[c], c);
    std::fill_n(tensor.begin() + static_cast<ptrdiff_t>(c * kInputPlane), kInputPlane, pad);
  }
  for (uint32_t y = 0; y < resized.height; ++y) {
    const uint8_t* row = resized.pixels.data() + size_t{y} * resized.width * 3;
    const size_t out_row = size_t{y + letterbox.pad_y} * kSaliencyInputSide + letterbox.pad_x;
    for (uint32_t x = 0; x < resized.width; ++x) {
      for (size_t c = 0; c < 3; ++c) {
        tensor[c * kInputPlane + out_row + x] = imagenet_normalised(row[size_t{x} * 3 + c], c);
      }
    }
  }
  return tensor;
}

std::expected<SaliencyMap, std::string> sample_saliency_output(std::span<const float> output, SaliencySize working,
                                                               const SaliencyLetterbox& letterbox) {
  // A longer output is accepted, and only its first 320 × 320 values are read.
  if (output.size() < kInputPlane) {
    return std::unexpected(fmt::format("显著性输出长度异常: 需要至少 {}，实际 {}", kInputPlane, output.size()));
  }
  const uint32_t last = kSaliencyInputSide - 1;
  // The source column depends only on x, so it is worked out once and reused for each row.
  std::vector<uint32_t> columns(working.width);
  for (uint32_t x = 0; x < working.width; ++x) {
    columns[x] = std::min(nearest_index(x, letterbox.new_width, working.width) + letterbox.pad_x, last);
  }
  SaliencyMap map{working.width, working.height, std::vector<float>(size_t{working.width} * working.height)};
  for (uint32_t y = 0; y < working.height; ++y) {
    // For a 1024 × 768 working image the letterbox is 320 × 240 with pad_y 40, so map row 0 reads
    // output row 40 and map row 767 reads row 279.
    const uint32_t row = std::min(nearest_index(y, letterbox.new_height, working.height) + letterbox.pad_y, last);
    const float* source = output.data() + size_t{row} * kSaliencyInputSide;
    float* target = map.values.data() + size_t{y} * working.width;
    for (uint32_t x = 0; x < working.width; ++x) target[x] = clamp_unit(source[columns[x]]);
  }
  return map;
}

}  // namespace engine
