#include "portrait_retouching/shared/skin_mask.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "image/mask_utils.h"
#include "portrait_retouching/shared/bilinear_axis.h"

namespace engine {
namespace {

std::unexpected<std::string> unsupported_mask_shape(const FloatNdArray& output) {
  return std::unexpected(fmt::format("不支持的mask形状: [{}]", fmt::join(output.shape, ", ")));
}

// The plane's rows and columns, or nothing when the shape has no first plane to read.
bool first_plane_size(const std::vector<int64_t>& shape, int64_t& rows, int64_t& cols) {
  if (std::any_of(shape.begin(), shape.end(), [](int64_t d) { return d <= 0; })) return false;
  switch (shape.size()) {
    case 2:
      rows = shape[0];
      cols = shape[1];
      return true;
    case 3:
      if (shape[2] == 1) {
        rows = shape[0];
        cols = shape[1];
        return true;
      }
      if (shape[0] == 1) {
        rows = shape[1];
        cols = shape[2];
        return true;
      }
      return false;
    case 4:
      rows = shape[2];
      cols = shape[3];
      return true;
    default:
      return false;
  }
}

// Outputs stored in 0..255 read as 0..1. A unit map's blur can land a rounding above 1 on a plateau of certain
// skin (the running sums of the box blur); such a sample is certain skin, not a byte value of 1.
constexpr float kUnitSampleCeiling = 1.001f;
float skin_unit_sample(float value) { return value > kUnitSampleCeiling ? value / 255.0f : value; }

}  // namespace

std::expected<FloatGrid, std::string> mask_to_2d(const FloatNdArray& output) {
  int64_t rows = 0;
  int64_t cols = 0;
  if (!first_plane_size(output.shape, rows, cols)) return unsupported_mask_shape(output);
  // Every supported layout puts the first plane at the start of the values, row-major.
  const auto count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
  if (output.values.size() < count) return unsupported_mask_shape(output);
  FloatGrid grid(static_cast<std::size_t>(rows), static_cast<std::size_t>(cols));
  std::copy_n(output.values.begin(), count, grid.values.begin());
  return grid;
}

std::expected<FloatGrid, std::string> skin_mask_from_segmentation(const FloatNdArray& output, uint32_t width,
                                                                  uint32_t height) {
  auto plane = mask_to_2d(output);
  if (!plane) return std::unexpected(plane.error());
  const FloatGrid blurred = box_blur_mask(*plane, 7);
  if (blurred.cols == width && blurred.rows == height) return blurred;
  FloatGrid out(height, width);
  if (out.empty()) return out;
  const float scaleX = static_cast<float>(blurred.cols) / static_cast<float>(width);
  const float scaleY = static_cast<float>(blurred.rows) / static_cast<float>(height);
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, height, 8), [&](const tbb::blocked_range<std::size_t>& range) {
    for (std::size_t y = range.begin(); y != range.end(); ++y) {
      const BilinearAxis sy = bilinear_axis(y, scaleY, blurred.rows);
      for (std::size_t x = 0; x < width; ++x) {
        const BilinearAxis sx = bilinear_axis(x, scaleX, blurred.cols);
        const float s00 = skin_unit_sample(blurred.at(sy.lower, sx.lower));
        const float s01 = skin_unit_sample(blurred.at(sy.lower, sx.upper));
        const float s10 = skin_unit_sample(blurred.at(sy.upper, sx.lower));
        const float s11 = skin_unit_sample(blurred.at(sy.upper, sx.upper));
        const float r = (1.0f - sy.fraction) * ((1.0f - sx.fraction) * s00 + sx.fraction * s01) +
                        sy.fraction * ((1.0f - sx.fraction) * s10 + sx.fraction * s11);
        out.at(y, x) = std::min(std::max(r, 0.0f), 1.0f);
      }
    }
  });
  return out;
}

}  // namespace engine
