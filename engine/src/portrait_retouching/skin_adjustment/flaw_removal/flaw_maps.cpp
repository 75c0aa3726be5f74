/*
 * Prepares the detection model's input and turns its output into per-pixel strengths, and supplies
 * the 3 × 3 mean used for detail. The detection view is sampled bilinearly about pixel centres,
 * while the probability map goes back by plain integer scaling. Each parallel row writes only its
 * own part of a new buffer and reads an input that stays unchanged.
 */
#include "portrait_retouching/skin_adjustment/flaw_removal/flaw_maps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "image/grid_parallel.h"
#include "portrait_retouching/skin_adjustment/flaw_removal/flaw_model_runs.h"

namespace engine {

namespace {

// One axis of the detection view's bilinear sample.
struct FlawViewAxis {
  uint32_t first = 0;
  uint32_t second = 0;
  float fraction = 0.0f;
};

// An image 384 wide puts output 0 at 0.5 × 0.5 − 0.5 = −0.25: cells 0 and 1 with fraction −0.25,
// so weights 1.25 and −0.25. Output 767 lands at 383.25, where both cells are 383. The size must
// be at least 1, or in_size − 1 wraps round.
FlawViewAxis flaw_view_axis(uint32_t out, uint32_t in_size) {
  const float position = (static_cast<float>(out) + 0.5f) * (static_cast<float>(in_size) / 768.0f) - 0.5f;
  FlawViewAxis axis;
  axis.first = static_cast<uint32_t>(std::max(std::floor(position), 0.0f));
  axis.second = std::min(axis.first + 1, in_size - 1);
  axis.fraction = position - static_cast<float>(axis.first);
  return axis;
}

}  // namespace

Rgb8Image flaw_detection_view(const Rgb8Image& image) {
  constexpr auto side = static_cast<uint32_t>(kFlawDetectionSide);
  Rgb8Image view{side, side, std::vector<uint8_t>(std::size_t{side} * side * 3)};
  std::vector<FlawViewAxis> columns(side);
  // Column positions are the same for every row, so they are worked out once and only read by the
  // parallel rows.
  for (uint32_t x = 0; x < side; ++x) columns[x] = flaw_view_axis(x, image.width);
  const auto at = [&](uint32_t x, uint32_t y, int c) {
    return static_cast<float>(image.pixels[(std::size_t{y} * image.width + x) * 3 + c]);
  };
  grid_for_each_row(side, [&](std::size_t view_row) {
    const auto y = static_cast<uint32_t>(view_row);
    const FlawViewAxis row = flaw_view_axis(y, image.height);
    const float fy = row.fraction;
    for (uint32_t x = 0; x < side; ++x) {
      const FlawViewAxis& col = columns[x];
      const float fx = col.fraction;
      for (int c = 0; c < 3; ++c) {
        const float value = at(col.first, row.first, c) * (1.0f - fx) * (1.0f - fy) +
                            at(col.second, row.first, c) * fx * (1.0f - fy) +
                            at(col.first, row.second, c) * (1.0f - fx) * fy + at(col.second, row.second, c) * fx * fy;
        // Negative fractions extrapolate: 0 beside 200 at fraction −0.25 gives −50. The clamp must
        // come before the cast, since converting a float outside the byte range is undefined.
        view.pixels[(std::size_t{y} * side + x) * 3 + c] = static_cast<uint8_t>(std::min(255.0f, std::max(0.0f, value)));
      }
    }
  });
  return view;
}

std::vector<float> signed_unit_planes(const Rgb8Image& image) {
  const std::size_t plane = std::size_t{image.width} * image.height;
  std::vector<float> planes(plane * 3);
  grid_for_each_row(image.height, [&](std::size_t y) {
    for (std::size_t i = y * image.width; i < (y + 1) * image.width; ++i) {
      for (std::size_t c = 0; c < 3; ++c) {
        // Byte 0 becomes −1 and 255 becomes 1. The refill composition undoes this with (v + 1) ×
        // 0.5 × 255, so the two formulas must change together.
        planes[c * plane + i] = (static_cast<float>(image.pixels[i * 3 + c]) / 255.0f - 0.5f) * 2.0f;
      }
    }
  });
  return planes;
}

std::vector<float> flaw_probability_map(std::span<const float> detection, uint32_t width, uint32_t height) {
  constexpr auto side = static_cast<uint64_t>(kFlawDetectionSide);
  std::vector<float> map(std::size_t{width} * height);
  std::vector<uint64_t> source_columns(width);
  // For a width of 1000, pixel 500 reads column 384 and pixel 999 column 767. Pixels 0 and 1 both
  // read column 0, so a wide image shows blocks of equal values.
  for (uint32_t x = 0; x < width; ++x) source_columns[x] = std::min(uint64_t{x} * side / width, side - 1);
  grid_for_each_row(height, [&](std::size_t y) {
    const uint64_t v = std::min(uint64_t{y} * side / height, side - 1);
    for (uint32_t x = 0; x < width; ++x) map[y * width + x] = detection[v * side + source_columns[x]];
  });
  return map;
}

// The strength jumps at both bounds: 0.34 gives 0, 0.4 stays 0.4 and 0.5 gives 1. A NaN fails both
// tests and gives 0.
float flaw_strength(float probability) {
  if (probability >= 0.5f) return 1.0f;
  if (probability >= 0.35f) return probability;
  return 0.0f;
}

uint8_t box_mean_3x3_at(const Rgb8Image& image, uint32_t x, uint32_t y, int c) {
  // Row and column 0 are tested before subtracting because the unsigned coordinate would wrap. The
  // divisor counts only pixels inside the image: a corner of 10, 10, 10 and 11 gives 41 / 4 = 10.
  const uint32_t top = y == 0 ? 0 : y - 1;
  const uint32_t bottom = std::min(y + 1, image.height - 1);
  const uint32_t left = x == 0 ? 0 : x - 1;
  const uint32_t right = std::min(x + 1, image.width - 1);
  const uint32_t count = (bottom - top + 1) * (right - left + 1);
  uint32_t sum = 0;
  for (uint32_t yy = top; yy <= bottom; ++yy) {
    for (uint32_t xx = left; xx <= right; ++xx) sum += image.pixels[(std::size_t{yy} * image.width + xx) * 3 + c];
  }
  return static_cast<uint8_t>(sum / count);
}

Rgb8Image box_mean_3x3_rgb8(const Rgb8Image& image) {
  Rgb8Image mean{image.width, image.height, std::vector<uint8_t>(image.pixels.size())};
  grid_for_each_row(image.height, [&](std::size_t row) {
    const auto y = static_cast<uint32_t>(row);
    for (uint32_t x = 0; x < image.width; ++x) {
      for (int c = 0; c < 3; ++c) mean.pixels[(std::size_t{y} * image.width + x) * 3 + c] = box_mean_3x3_at(image, x, y, c);
    }
  });
  return mean;
}

}  // namespace engine
