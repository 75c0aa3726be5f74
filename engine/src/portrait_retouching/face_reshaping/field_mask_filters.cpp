/*
 * Filters float grids and byte masks by sampling a neighbourhood of each element: a separable
 * blur, maxima over discs or row windows, disc dilation and erosion, and a thresholded union. The
 * disc filters list the disc's offsets once and test that shared read-only list at each element.
 * Output goes to a fresh buffer, split by rows or runs, so parallel workers write disjoint
 * elements and never read a half-written result. Borders differ: the blur repeats the edge value,
 * the maxima and dilation skip outside samples, and erosion fails on them.
 */
#include "portrait_retouching/face_reshaping/field_mask_filters.h"

#include <algorithm>
#include <cmath>

#include "image/mask_utils.h"

#include "image/grid_parallel.h"
#include "runtime/huge_pages.h"

namespace engine {
namespace {

// Needs a count of at least 1, since std::clamp is undefined when the upper bound lies below the
// lower one.
int32_t clamp_field_index(int32_t value, std::size_t count) {
  return std::clamp(value, 0, static_cast<int32_t>(count) - 1);
}

// A NaN candidate never replaces the accumulator.
float field_max_ignoring_nan(float acc, float candidate) { return candidate > acc ? candidate : acc; }

struct DiscOffset {
  int32_t dy;
  int32_t dx;
};

// The disc's offsets, row offset by row offset then column offset ascending.
std::vector<DiscOffset> field_disc_offsets(int32_t radius, float radiusSquared) {
  // radius bounds the square that is searched and radiusSquared the disc within it; radius 3 with
  // 9 gives 29 offsets.
  std::vector<DiscOffset> offsets;
  for (int32_t dy = -radius; dy <= radius; ++dy)
    for (int32_t dx = -radius; dx <= radius; ++dx)
      if (static_cast<float>(dx * dx + dy * dy) <= radiusSquared) offsets.push_back({dy, dx});
  return offsets;
}

// Negatives are refused before the casts, which would turn them into huge unsigned values.
bool field_inside(int32_t y, int32_t x, std::size_t height, std::size_t width) {
  return y >= 0 && x >= 0 && static_cast<std::size_t>(y) < height && static_cast<std::size_t>(x) < width;
}

// Set where some disc offset lands inside the grid on a set byte, or (everyOffset) where all of them
// do; the search stops at the first decisive offset.
std::vector<uint8_t> bool_mask_disc_filter(std::span<const uint8_t> mask, std::size_t width, std::size_t height,
                                           const std::vector<DiscOffset>& offsets, bool everyOffset) {
  std::vector<uint8_t> out(width * height, 0);
  grid_for_each_row(height, [&](std::size_t y) {
    for (std::size_t x = 0; x < width; ++x) {
      const auto landsOnSet = [&](const DiscOffset& o) {
        const int32_t sy = static_cast<int32_t>(y) + o.dy;
        const int32_t sx = static_cast<int32_t>(x) + o.dx;
        return field_inside(sy, sx, height, width) &&
               mask[static_cast<std::size_t>(sy) * width + static_cast<std::size_t>(sx)] != 0;
      };
      // An outside offset counts as unset, so erosion also clears elements whose disc crosses the
      // border, even in a fully set mask.
      const bool set = everyOffset ? std::all_of(offsets.begin(), offsets.end(), landsOnSet)
                                   : std::any_of(offsets.begin(), offsets.end(), landsOnSet);
      out[y * width + x] = set ? 1 : 0;
    }
  });
  return out;
}

}  // namespace

FloatGrid gaussian_blur_field(FloatGridView grid, std::size_t size) {
  // The emptiness test also guards the index clamping below, which needs at least one row and
  // column.
  if (grid.empty() || size == 0) return to_dense_grid(grid);
  const auto half = static_cast<int32_t>(size / 2);
  const std::vector<float> taps = gaussian_mask_taps(size, size / 2, static_cast<float>(size) / 6.0f);
  FloatGrid rowsDone(grid.rows, grid.cols);
  grid_for_each_row(grid.rows, [&](std::size_t y) {
    for (std::size_t x = 0; x < grid.cols; ++x) {
      float sum = 0.0f;
      for (std::size_t i = 0; i < size; ++i) {
        // With size 5 and x = 0 the sources are -2 to 2, read as columns 0, 0, 0, 1, 2.
        const int32_t source = static_cast<int32_t>(x) + static_cast<int32_t>(i) - half;
        sum += taps[i] * grid.at(y, static_cast<std::size_t>(clamp_field_index(source, grid.cols)));
      }
      rowsDone.at(y, x) = sum;
    }
  });
  // The vertical pass adds whole weighted rows instead of walking down columns, which keeps memory
  // access sequential; it relies on the new grid starting at zero.
  FloatGrid out(grid.rows, grid.cols);
  grid_for_each_row(grid.rows, [&](std::size_t y) {
    float* target = out.row(y);
    for (std::size_t i = 0; i < size; ++i) {
      const int32_t source = static_cast<int32_t>(y) + static_cast<int32_t>(i) - half;
      const float* line = rowsDone.row(static_cast<std::size_t>(clamp_field_index(source, grid.rows)));
      for (std::size_t x = 0; x < grid.cols; ++x) target[x] += taps[i] * line[x];
    }
  });
  return out;
}

FloatGrid disk_max_filter(const FloatGrid& grid, uint32_t size) {
  // Integer halving makes sizes 6 and 7 the same disc of radius 3.
  const auto radius = static_cast<int32_t>(size / 2);
  const std::vector<DiscOffset> offsets = field_disc_offsets(radius, static_cast<float>(radius * radius));
  FloatGrid out(grid.rows, grid.cols);
  grid_for_each_row(grid.rows, [&](std::size_t y) {
    for (std::size_t x = 0; x < grid.cols; ++x) {
      float m = 0.0f;
      for (const DiscOffset& o : offsets) {
        const int32_t sy = static_cast<int32_t>(y) + o.dy;
        const int32_t sx = static_cast<int32_t>(x) + o.dx;
        if (field_inside(sy, sx, grid.rows, grid.cols))
          m = field_max_ignoring_nan(m, grid.at(static_cast<std::size_t>(sy), static_cast<std::size_t>(sx)));
      }
      out.at(y, x) = m;
    }
  });
  return out;
}

FloatGrid row_max_filter(FloatGridView grid, int32_t radius) {
  FloatGrid out(grid.rows, grid.cols);
  if (grid.empty()) return out;
  // A negative radius acts as 0, which leaves each value merely floored at 0.
  const auto window = static_cast<std::size_t>(std::max(radius, 0));
  grid_for_each_row(grid.rows, [&](std::size_t y) {
    for (std::size_t x = 0; x < grid.cols; ++x) {
      // Comparing before subtracting keeps the unsigned index from wrapping at the left edge.
      const std::size_t first = x > window ? x - window : 0;
      const std::size_t last = std::min(x + window, grid.cols - 1);
      float m = 0.0f;
      for (std::size_t i = first; i <= last; ++i) m = field_max_ignoring_nan(m, grid.at(y, i));
      out.at(y, x) = m;
    }
  });
  return out;
}

std::vector<uint8_t> bool_mask_dilate_disk(std::span<const uint8_t> mask, std::size_t width, std::size_t height,
                                           int32_t radius, float radiusSquared) {
  return bool_mask_disc_filter(mask, width, height, field_disc_offsets(radius, radiusSquared), false);
}

std::vector<uint8_t> bool_mask_erode_disk(std::span<const uint8_t> mask, std::size_t width, std::size_t height,
                                          int32_t radius, float radiusSquared) {
  return bool_mask_disc_filter(mask, width, height, field_disc_offsets(radius, radiusSquared), true);
}

std::vector<float> union_masks(std::span<const std::span<const float>> masks, std::size_t count) {
  std::vector<float> out = zeroed_vector<float>(count);
  // Work is split into runs of 65536 elements; a count of 100000 makes two runs, the second
  // stopping at 100000, and a count of 0 makes none.
  constexpr std::size_t kRun = 1 << 16;
  grid_for_each_row((count + kRun - 1) / kRun, [&](std::size_t run) {
    for (std::size_t i = run * kRun; i < std::min(count, (run + 1) * kRun); ++i) {
      const bool set = std::any_of(masks.begin(), masks.end(), [i](std::span<const float> m) { return m[i] > 0.5f; });
      out[i] = set ? 1.0f : 0.0f;
    }
  });
  return out;
}

}  // namespace engine
