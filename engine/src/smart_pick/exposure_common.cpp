/*
 * Supplies the flatness measure and the patch search behind the exposure verdicts. Local deviation
 * tells which pixels are flat; a caller builds a mask from it, and the search adds up the
 * connected patches that reach a minimum size. Arrays are row-major, so an index is y × width + x
 * throughout.
 */
#include "smart_pick/exposure_common.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr size_t kMinPatchPixels = 180;
constexpr size_t kFloodQueueReserve = 512;

// Index clamped into 0..size − 1: rows and columns outside the image repeat the edge.
size_t clamp_index(ptrdiff_t index, size_t size) {
  // Tested before the cast, as a negative index would otherwise become a huge one and land on the
  // last row or column.
  if (index < 0) return 0;
  return std::min(static_cast<size_t>(index), size - 1);
}

// Marks the patch that starts at `start` as reached and answers its pixel count. The queue is reused from
// patch to patch; a patch's pixels stay in it until the next patch starts.
size_t flood_patch(std::span<const uint8_t> mask, std::vector<uint8_t>& reached, std::vector<size_t>& queue,
                   size_t width, size_t height, size_t start) {
  queue.clear();
  queue.push_back(start);
  // Pixels are marked when queued, not when visited, so none enters twice and the queue's length
  // is the exact patch size.
  reached[start] = 1;
  // The size is read anew on each pass because the loop body appends to the queue.
  for (size_t head = 0; head < queue.size(); ++head) {
    const size_t x = queue[head] % width;
    const size_t y = queue[head] / width;
    for (ptrdiff_t dy = -1; dy <= 1; ++dy) {
      for (ptrdiff_t dx = -1; dx <= 1; ++dx) {
        const ptrdiff_t nx = static_cast<ptrdiff_t>(x) + dx;
        const ptrdiff_t ny = static_cast<ptrdiff_t>(y) + dy;
        // Without the column test, x − 1 at x = 0 would wrap to the end of the previous row and
        // join patches on opposite edges.
        if (nx < 0 || ny < 0 || nx >= static_cast<ptrdiff_t>(width) || ny >= static_cast<ptrdiff_t>(height)) continue;
        const size_t next = static_cast<size_t>(ny) * width + static_cast<size_t>(nx);
        if (mask[next] == 0 || reached[next] != 0) continue;
        reached[next] = 1;
        queue.push_back(next);
      }
    }
  }
  return queue.size();
}

}  // namespace

float min_patch_fraction(Sensitivity level) { return by_level(level, 0.00055f, 0.00044f, 0.00032f); }
float over_fraction_threshold(Sensitivity level) { return by_level(level, 0.088f, 0.065f, 0.04f); }
float under_fraction_threshold(Sensitivity level) { return by_level(level, 0.105f, 0.078f, 0.048f); }

std::vector<float> local_std_5x5(std::span<const float> values, size_t width, size_t height) {
  std::vector<float> deviation(width * height);
  // Too few values yield all zeros instead of a read past the end.
  if (values.size() < width * height) return deviation;
  for (size_t y = 0; y < height; ++y) {
    for (size_t x = 0; x < width; ++x) {
      float sum = 0;
      float sum_sq = 0;
      for (ptrdiff_t dy = -2; dy <= 2; ++dy) {
        const size_t row = clamp_index(static_cast<ptrdiff_t>(y) + dy, height) * width;
        for (ptrdiff_t dx = -2; dx <= 2; ++dx) {
          const float v = values[row + clamp_index(static_cast<ptrdiff_t>(x) + dx, width)];
          sum += v;
          sum_sq += v * v;
        }
      }
      // 0.04 is 1 / 25, the weight of one pixel in the window. One value of 25 among zeros gives
      // mean 1, mean square 25 and a deviation of √24, about 4.9.
      const float mean = sum * 0.04f;
      const float mean_sq = sum_sq * 0.04f;
      deviation[y * width + x] = std::sqrt(std::max(mean_sq - mean * mean, 0.0f));
    }
  }
  return deviation;
}

// For 512 × 384 pixels and 0.00044 the share is 87, raised to 180. For 10 × 10 pixels the ceiling
// of 99 wins over 180, so a patch covering the whole photo still counts.
size_t min_patch_size(size_t pixel_count, float fraction) {
  const auto scaled = static_cast<size_t>(std::round(static_cast<float>(pixel_count) * fraction));
  const size_t ceiling = std::max<size_t>(pixel_count > 0 ? pixel_count - 1 : 0, 1);
  return std::min(std::max(scaled, kMinPatchPixels), ceiling);
}

float large_component_fraction(std::span<const uint8_t> mask, size_t width, size_t height, size_t min_patch) {
  const size_t n = mask.size();
  if (n != width * height || n == 0) return 0;
  std::vector<uint8_t> reached(n, 0);
  std::vector<size_t> queue;
  queue.reserve(kFloodQueueReserve);
  size_t total = 0;
  for (size_t i = 0; i < n; ++i) {
    // Skipping reached pixels makes each patch counted once, from its first pixel in row order.
    if (mask[i] == 0 || reached[i] != 0) continue;
    const size_t patch = flood_patch(mask, reached, queue, width, height, i);
    if (patch >= min_patch) total += patch;
  }
  return static_cast<float>(total) / static_cast<float>(n);
}

}  // namespace engine
