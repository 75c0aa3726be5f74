/*
 * Chooses a whole reduction factor, shrinks the planes and the keep map block by block, and reads
 * a refill made at that scale back at full-size pixels. One factor must be used for all three
 * steps, and the sampler takes the reduced width and height. A sample reaches at most one cell
 * beyond the pixel's own on each axis, which the one-cell halo of the tile selection relies on.
 */
#include "portrait_retouching/skin_adjustment/flaw_removal/flaw_refill_scale.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "image/grid_parallel.h"

namespace engine {
namespace {

// The two cells about a full-size coordinate and the weight of the second.
struct RefillAxis {
  uint32_t first = 0;
  uint32_t second = 0;
  float fraction = 0.0f;
};

// With factor 2, pixel 3 lies at 3.5 / 2 − 0.5 = 1.25: cells 1 and 2, the second weighted 0.25.
// With 4 cells, pixel 7 would lie at 3.25 and is held at 3, where both cells are 3. There must be
// at least one cell.
RefillAxis refill_axis(uint32_t at, uint32_t factor, uint32_t cells) {
  const float position = (static_cast<float>(at) + 0.5f) / static_cast<float>(factor) - 0.5f;
  const float clamped = std::min(std::max(position, 0.0f), static_cast<float>(cells - 1));
  RefillAxis axis;
  axis.first = static_cast<uint32_t>(clamped);
  axis.second = std::min(axis.first + 1, cells - 1);
  axis.fraction = clamped - static_cast<float>(axis.first);
  return axis;
}

}  // namespace

uint32_t flaw_refill_factor(uint32_t width, uint32_t height) {
  // Integer division rounding up: 1536 gives 1, 1537 gives 2 and 4000 gives 3. The lower bound of
  // 1 keeps the factor usable as a divisor.
  return std::max<uint32_t>(1, (std::max(width, height) + kFlawRefillSide - 1) / kFlawRefillSide);
}

FlawPlanes reduce_flaw_planes(std::span<const float> planes, std::span<const float> keep, uint32_t width,
                              uint32_t height, uint32_t factor) {
  FlawPlanes out;
  out.width = (width + factor - 1) / factor;
  out.height = (height + factor - 1) / factor;
  const std::size_t plane = std::size_t{width} * height;
  const std::size_t cells = std::size_t{out.width} * out.height;
  out.planes.assign(3 * cells, 0.0f);
  // Starts at 1, the largest keep value, so that the minimum taken below can only lower it.
  out.keep.assign(cells, 1.0f);
  grid_for_each_row(out.height, [&](std::size_t row) {
    for (std::size_t col = 0; col < out.width; ++col) {
      const std::size_t cell = row * out.width + col;
      // Blocks at the right and bottom edges are cut to the image: width 10 with factor 4 gives 3
      // cells, the last covering columns 8 and 9. The mean divides by the pixels really summed, so
      // edge cells are not darkened.
      const std::size_t y_end = std::min<std::size_t>(height, (row + 1) * factor);
      const std::size_t x_end = std::min<std::size_t>(width, (col + 1) * factor);
      float sum[3] = {0.0f, 0.0f, 0.0f};
      for (std::size_t y = row * factor; y < y_end; ++y) {
        for (std::size_t x = col * factor; x < x_end; ++x) {
          const std::size_t at = y * width + x;
          out.keep[cell] = std::min(out.keep[cell], keep[at]);
          // Flawed pixels count in the mean too; the tile cutting later multiplies the cell by its
          // keep value.
          for (std::size_t c = 0; c < 3; ++c) sum[c] += planes[c * plane + at];
        }
      }
      const auto count = static_cast<float>((y_end - row * factor) * (x_end - col * factor));
      for (std::size_t c = 0; c < 3; ++c) out.planes[c * cells + cell] = sum[c] / count;
    }
  });
  return out;
}

float sample_flaw_refill(std::span<const float> planes, uint32_t width, uint32_t height, uint32_t factor,
                         std::size_t c, uint32_t x, uint32_t y) {
  const std::size_t plane = std::size_t{width} * height;
  // Without reduction the value is read directly, with no interpolation or rounding of the
  // position.
  if (factor == 1) return planes[c * plane + std::size_t{y} * width + x];
  const RefillAxis ax = refill_axis(x, factor, width);
  const RefillAxis ay = refill_axis(y, factor, height);
  const float* p = planes.data() + c * plane;
  const float top = (1.0f - ax.fraction) * p[std::size_t{ay.first} * width + ax.first] +
                    ax.fraction * p[std::size_t{ay.first} * width + ax.second];
  const float bottom = (1.0f - ax.fraction) * p[std::size_t{ay.second} * width + ax.first] +
                       ax.fraction * p[std::size_t{ay.second} * width + ax.second];
  return (1.0f - ay.fraction) * top + ay.fraction * bottom;
}

}  // namespace engine
