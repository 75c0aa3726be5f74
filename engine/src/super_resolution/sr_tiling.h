// Windows along an axis, image regions and the feathered float accumulation that joins overlapping tiles
// (and the ×4 model's blocks) back into one picture without seams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "image/grid_parallel.h"
#include "image/rgb8_image.h"

namespace engine {

// Starts of windows of `length` along `total`, neighbours overlapping by `overlap`; the last window ends at
// `total`. Empty for a total of 0, [0] when one window covers it.
std::vector<uint32_t> tile_starts(uint32_t total, uint32_t length, uint32_t overlap);

// The w × h rectangle at (x, y), which lies inside the image.
Rgb8Image copy_rgb_region(const Rgb8Image& image, uint32_t x, uint32_t y, uint32_t w, uint32_t h);

// The image continued by `right` copies of each row's last pixel and `bottom` copies of the last row.
Rgb8Image pad_rgb_replicate_edge(const Rgb8Image& image, uint32_t right, uint32_t bottom);

// Leaves new elements unwritten, so that fresh room is first touched by the threads that fill it.
template <class T>
struct SrUnwrittenAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = SrUnwrittenAllocator<U>;
  };
  SrUnwrittenAllocator() = default;
  template <class U>
  explicit SrUnwrittenAllocator(const SrUnwrittenAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};
using SrPlaneValues = std::vector<float, SrUnwrittenAllocator<float>>;

// Weighted sums of red, green and blue and the weight sum, zeroed at creation.
struct AccumulationPlanes {
  AccumulationPlanes(uint32_t plane_width, uint32_t plane_height);
  // Zeroed planes of the new size in the memory already held: refilling is far cheaper than faulting in fresh
  // pages for every tile.
  void reset(uint32_t plane_width, uint32_t plane_height);
  uint32_t width = 0;
  uint32_t height = 0;
  SrPlaneValues red, green, blue, weight;
};

// Where a tile sits among its neighbours, in the coordinates in which they are tested: a side facing a
// neighbour (not the edge of `total`) is ramped.
struct TilePlacement {
  uint32_t x, y, width, height;
  uint32_t total_width, total_height;
};

// The feathering factors of a tile: per column (the same on every row) and per row.
class FeatherRamps {
 public:
  FeatherRamps(uint32_t tile_width, uint32_t tile_height, uint32_t ramp, const TilePlacement& placement);
  float vertical(uint32_t row) const;
  std::vector<float> horizontal;

 private:
  float r_;
  uint32_t height_;
  bool top_, bottom_;
};

// One row of the planes from a given column on, and one row of source samples (byte values as floats).
struct AccumulationRow {
  float *red, *green, *blue, *weight;
};
struct SourceRow {
  const float *red, *green, *blue;
};
AccumulationRow accumulation_row(AccumulationPlanes& planes, uint32_t x, uint32_t y);

// Adds `count` samples weighted by horizontal[j] · vertical (floored at 1e-6) and the weights.
void add_feathered_row(const AccumulationRow& target, const SourceRow& source, const float* horizontal, float vertical,
                       uint32_t count);

// Adds the tile at (out_x, out_y) of the planes with linear ramps of `ramp` pixels on its inner sides.
void accumulate_feathered_tile(AccumulationPlanes& planes, const Rgb8Image& tile, uint32_t out_x, uint32_t out_y,
                               uint32_t ramp, const TilePlacement& placement);

// Each colour sum divided by its weight (floored at 1e-6), rounded half away from zero.
Rgb8Image finalize_acc_to_rgb(const AccumulationPlanes& planes);

// Below this many pixels (a ×4 block) rows are done in this thread: spreading them over the pool costs more
// than the work.
inline constexpr size_t kSrParallelPixels = size_t{1} << 20;

// Rows of `pixels` in all, spread over the pool from kSrParallelPixels on.
template <class Fn>
void for_each_row_by_size(size_t rows, size_t pixels, Fn&& fn) {
  if (pixels < kSrParallelPixels) {
    for (size_t row = 0; row < rows; ++row) fn(row);
    return;
  }
  grid_for_each_row(rows, std::forward<Fn>(fn));
}

// Bytes of the four float planes of width × height, or 0 when the product overflows.
uint64_t accumulation_plane_bytes(uint64_t width, uint64_t height);

}  // namespace engine
