/*
 * Cuts pictures into overlapping windows and joins the enlarged tiles with weights that fade
 * toward each neighbour. Each tile is added into four float planes, colour times weight plus the
 * weight itself, and finalising divides the sums by the weights. The planes must be zeroed, by
 * construction or reset, before a picture's first tile, and all its tiles added before finalising.
 * Rows of one tile may be added in parallel, but overlapping tiles write the same pixels and must
 * go one after another.
 */
#include "super_resolution/sr_tiling.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "image/rounded_sample.h"
#include "runtime/huge_pages.h"

namespace engine {
namespace {

// The least weight a covered pixel receives from a tile and the least divisor at the end, which
// rules out dividing by zero.
constexpr float kWeightFloor = 1e-6f;

// The distance counts from 1 at the tile's edge, so the outermost pixel still has weight: with a
// ramp of 64 it gets 1/64, and the 64th and those farther in get 1. Where two tiles overlap by 64,
// the k-th weights are k/64 and (65 − k)/64, a sum of 65/64 all across.
float ramp_factor(bool ramped, uint32_t distance_plus_one, float ramp) {
  if (!ramped) return 1.0f;
  return std::min(static_cast<float>(distance_plus_one), ramp) / ramp;
}

}  // namespace

std::vector<uint32_t> tile_starts(uint32_t total, uint32_t length, uint32_t overlap) {
  if (total == 0) return {};
  if (length >= total) return {0};
  // An overlap as large as the window would leave no step, so it becomes 1 and the loop still
  // advances.
  uint32_t step = overlap >= length ? 0 : length - overlap;
  if (step == 0) step = 1;
  std::vector<uint32_t> starts{0};
  uint32_t prev = 0;
  for (;;) {
    uint64_t next = std::min<uint64_t>(uint64_t{prev} + step, std::numeric_limits<uint32_t>::max());
    // The last window is pulled back to end at `total`, so it may overlap its neighbour by more
    // than asked. A total of 200, length 64 and overlap 16 give the starts 0, 48, 96 and 136, not
    // 144.
    if (next + length >= total) next = total - length;
    if (next <= prev) break;
    starts.push_back(static_cast<uint32_t>(next));
    if (next + length >= total) break;
    prev = static_cast<uint32_t>(next);
  }
  return starts;
}

Rgb8Image copy_rgb_region(const Rgb8Image& image, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  Rgb8Image region{w, h, std::vector<uint8_t>(size_t{w} * h * 3)};
  const size_t row_bytes = size_t{w} * 3;
  for (uint32_t row = 0; row < h; ++row) {
    const size_t from = (size_t{y + row} * image.width + x) * 3;
    std::memcpy(region.pixels.data() + row * row_bytes, image.pixels.data() + from, row_bytes);
  }
  return region;
}

Rgb8Image pad_rgb_replicate_edge(const Rgb8Image& image, uint32_t right, uint32_t bottom) {
  const uint32_t width = image.width + right;
  const uint32_t height = image.height + bottom;
  Rgb8Image padded{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
  const size_t source_row = size_t{image.width} * 3;
  const size_t padded_row = size_t{width} * 3;
  for (uint32_t y = 0; y < image.height; ++y) {
    uint8_t* out = padded.pixels.data() + y * padded_row;
    std::memcpy(out, image.pixels.data() + y * source_row, source_row);
    // Must come before the bottom copies, which take whole padded rows and so fill the corner too.
    // Padding needs an image of at least one pixel, as there is otherwise nothing to repeat.
    for (uint32_t x = image.width; x < width; ++x) std::memcpy(out + size_t{x} * 3, out + source_row - 3, 3);
  }
  for (uint32_t y = image.height; y < height; ++y) {
    std::memcpy(padded.pixels.data() + y * padded_row, padded.pixels.data() + (image.height - 1) * padded_row,
                padded_row);
  }
  return padded;
}

AccumulationPlanes::AccumulationPlanes(uint32_t plane_width, uint32_t plane_height) {
  reset(plane_width, plane_height);
}

void AccumulationPlanes::reset(uint32_t plane_width, uint32_t plane_height) {
  width = plane_width;
  height = plane_height;
  const size_t size = size_t{plane_width} * plane_height;
  // Fresh room in huge pages (the blocks add into rows far apart, which in small pages costs a TLB miss a
  // row), zeroed by several threads: faulting in hundreds of megabytes in one thread costs more than a band.
  for (auto* plane : {&red, &green, &blue, &weight}) {
    // Capacity only grows here, so a smaller or equal size reuses the pages already held, and the
    // resize below never has to reallocate.
    if (plane->capacity() < size) {
      SrPlaneValues room;
      room.reserve(size);
      advise_huge_pages(room.data(), size * sizeof(float));
      *plane = std::move(room);
    }
    // The allocator leaves new elements unwritten and old ones still hold the previous sums, which
    // is why the fill below covers the whole size.
    plane->resize(size);
  }
  constexpr size_t kChunk = size_t{1} << 16;
  // The chunk count is rounded up and the last chunk cut to the size: 100000 values make 2 chunks,
  // the second ending at 100000 instead of 131072.
  grid_for_each_row_run((size + kChunk - 1) / kChunk, 4, [&](size_t first, size_t last) {
    const size_t from = first * kChunk;
    const size_t to = std::min(size, last * kChunk);
    for (auto* plane : {&red, &green, &blue, &weight}) std::fill(plane->data() + from, plane->data() + to, 0.0f);
  });
}

// The placement only decides which sides are ramped, so its units may differ from the tile size:
// the ×4 blocks pass input coordinates with a size four times as large. A ramp of 0 is raised to
// 1, which avoids dividing by zero and gives weight 1 everywhere.
FeatherRamps::FeatherRamps(uint32_t tile_width, uint32_t tile_height, uint32_t ramp, const TilePlacement& placement)
    : horizontal(tile_width),
      r_(static_cast<float>(std::max<uint32_t>(ramp, 1))),
      height_(tile_height),
      top_(placement.y > 0),
      bottom_(uint64_t{placement.y} + placement.height < placement.total_height) {
  const bool left = placement.x > 0;
  const bool right = uint64_t{placement.x} + placement.width < placement.total_width;
  for (uint32_t j = 0; j < tile_width; ++j) {
    // The two sides multiply, so in a tile narrower than two ramps both can lower the same column.
    horizontal[j] = ramp_factor(left, j + 1, r_) * ramp_factor(right, tile_width - j, r_);
  }
}

float FeatherRamps::vertical(uint32_t row) const {
  return ramp_factor(top_, row + 1, r_) * ramp_factor(bottom_, height_ - row, r_);
}

void add_feathered_row(const AccumulationRow& target, const SourceRow& source, const float* horizontal, float vertical,
                       uint32_t count) {
  uint32_t j = 0;
#if defined(__x86_64__)
  // Four at a time, with the same operations in the same order as one at a time below.
  const __m128 row_factor = _mm_set1_ps(vertical);
  const __m128 floor = _mm_set1_ps(kWeightFloor);
  auto add = [](float* sum, const float* sample, __m128 w) {
    _mm_storeu_ps(sum, _mm_add_ps(_mm_loadu_ps(sum), _mm_mul_ps(_mm_loadu_ps(sample), w)));
  };
  for (; j + 4 <= count; j += 4) {
    const __m128 w = _mm_max_ps(_mm_mul_ps(_mm_loadu_ps(horizontal + j), row_factor), floor);
    add(target.red + j, source.red + j, w);
    add(target.green + j, source.green + j, w);
    add(target.blue + j, source.blue + j, w);
    _mm_storeu_ps(target.weight + j, _mm_add_ps(_mm_loadu_ps(target.weight + j), w));
  }
#endif
  for (; j < count; ++j) {
    const float w = std::max(horizontal[j] * vertical, kWeightFloor);
    target.red[j] += source.red[j] * w;
    target.green[j] += source.green[j] * w;
    target.blue[j] += source.blue[j] * w;
    target.weight[j] += w;
  }
}

AccumulationRow accumulation_row(AccumulationPlanes& planes, uint32_t x, uint32_t y) {
  const size_t at = size_t{y} * planes.width + x;
  return {planes.red.data() + at, planes.green.data() + at, planes.blue.data() + at, planes.weight.data() + at};
}

void accumulate_feathered_tile(AccumulationPlanes& planes, const Rgb8Image& tile, uint32_t out_x, uint32_t out_y,
                               uint32_t ramp, const TilePlacement& placement) {
  const FeatherRamps ramps(tile.width, tile.height, ramp, placement);
  const size_t width = tile.width;
  // Each tile row adds into its own plane row, so rows may run at once; a run of rows shares its scratch row.
  auto add_rows = [&](size_t first, size_t last) {
    std::vector<float> scratch(width * 3);
    const SourceRow source{scratch.data(), scratch.data() + width, scratch.data() + 2 * width};
    for (size_t i = first; i < last; ++i) {
      const uint8_t* pixels = tile.pixels.data() + i * width * 3;
      for (size_t j = 0; j < width; ++j) {
        scratch[j] = static_cast<float>(pixels[j * 3]);
        scratch[width + j] = static_cast<float>(pixels[j * 3 + 1]);
        scratch[2 * width + j] = static_cast<float>(pixels[j * 3 + 2]);
      }
      const auto row = static_cast<uint32_t>(i);
      add_feathered_row(accumulation_row(planes, out_x, out_y + row), source, ramps.horizontal.data(),
                        ramps.vertical(row), tile.width);
    }
  };
  // The limit is 2^20 pixels: a 1024 × 1024 tile is spread over the pool, a 1023 × 1024 one is
  // not.
  if (width * tile.height < kSrParallelPixels) {
    add_rows(0, tile.height);
    return;
  }
  grid_for_each_row_run(tile.height, 16, add_rows);
}

namespace {

#if defined(__x86_64__)
// Four pixels of the finalisation at once: the same division, products and rounding as one at a time.
void finalize_four(const AccumulationPlanes& planes, size_t at, uint8_t* out) {
  const __m128 inverse =
      _mm_div_ps(_mm_set1_ps(1.0f), _mm_max_ps(_mm_loadu_ps(planes.weight.data() + at), _mm_set1_ps(kWeightFloor)));
  const uint32_t red = rounded_bytes(_mm_mul_ps(_mm_loadu_ps(planes.red.data() + at), inverse));
  const uint32_t green = rounded_bytes(_mm_mul_ps(_mm_loadu_ps(planes.green.data() + at), inverse));
  const uint32_t blue = rounded_bytes(_mm_mul_ps(_mm_loadu_ps(planes.blue.data() + at), inverse));
  // Each packed word holds one colour of four pixels, lane 0 in the lowest byte; this interleaves
  // them into 12 bytes of RGB.
  for (int lane = 0; lane < 4; ++lane) {
    out[lane * 3] = static_cast<uint8_t>(red >> (8 * lane));
    out[lane * 3 + 1] = static_cast<uint8_t>(green >> (8 * lane));
    out[lane * 3 + 2] = static_cast<uint8_t>(blue >> (8 * lane));
  }
}
#endif

}  // namespace

Rgb8Image finalize_acc_to_rgb(const AccumulationPlanes& planes) {
  Rgb8Image image{planes.width, planes.height, zeroed_vector<uint8_t>(size_t{planes.width} * planes.height * 3)};
  for_each_row_by_size(planes.height, size_t{planes.width} * planes.height, [&](size_t y) {
    size_t x = 0;
#if defined(__x86_64__)
    for (; x + 4 <= planes.width; x += 4) {
      finalize_four(planes, y * planes.width + x, image.pixels.data() + (y * planes.width + x) * 3);
    }
#endif
    for (; x < planes.width; ++x) {
      const size_t at = y * planes.width + x;
      // Undoes the weighting: 100 at weight 1/64 and 200 at weight 1 sum to 201.5625, which over
      // 1.015625 is 198.46 and so 198. A pixel that no tile covered has sums of 0 and stays black.
      const float inverse = 1.0f / std::max(planes.weight[at], kWeightFloor);
      image.pixels[at * 3] = rounded_byte(planes.red[at] * inverse);
      image.pixels[at * 3 + 1] = rounded_byte(planes.green[at] * inverse);
      image.pixels[at * 3 + 2] = rounded_byte(planes.blue[at] * inverse);
    }
  });
  return image;
}

uint64_t accumulation_plane_bytes(uint64_t width, uint64_t height) {
  constexpr uint64_t kPlaneFloatBytes = 4 * sizeof(float);
  // Tested by division, because the product itself could wrap. A pixel takes 16 bytes, so 8192 ×
  // 8192 needs 1 GiB. An empty size gives 0 as well, and the width test keeps it from dividing by
  // zero.
  if (width != 0 && height > std::numeric_limits<uint64_t>::max() / kPlaneFloatBytes / width) return 0;
  return width * height * kPlaneFloatBytes;
}

}  // namespace engine
