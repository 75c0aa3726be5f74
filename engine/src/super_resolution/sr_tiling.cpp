#include "super_resolution/sr_tiling.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "image/rounded_sample.h"

namespace engine {
namespace {

constexpr float kWeightFloor = 1e-6f;

float ramp_factor(bool ramped, uint32_t distance_plus_one, float ramp) {
  if (!ramped) return 1.0f;
  return std::min(static_cast<float>(distance_plus_one), ramp) / ramp;
}

}  // namespace

std::vector<uint32_t> tile_starts(uint32_t total, uint32_t length, uint32_t overlap) {
  if (total == 0) return {};
  if (length >= total) return {0};
  uint32_t step = overlap >= length ? 0 : length - overlap;
  if (step == 0) step = 1;
  std::vector<uint32_t> starts{0};
  uint32_t prev = 0;
  for (;;) {
    uint64_t next = std::min<uint64_t>(uint64_t{prev} + step, std::numeric_limits<uint32_t>::max());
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
    for (uint32_t x = image.width; x < width; ++x) std::memcpy(out + size_t{x} * 3, out + source_row - 3, 3);
  }
  for (uint32_t y = image.height; y < height; ++y) {
    std::memcpy(padded.pixels.data() + y * padded_row, padded.pixels.data() + (image.height - 1) * padded_row,
                padded_row);
  }
  return padded;
}

AccumulationPlanes::AccumulationPlanes(uint32_t plane_width, uint32_t plane_height)
    : width(plane_width),
      height(plane_height),
      red(size_t{plane_width} * plane_height),
      green(red.size()),
      blue(red.size()),
      weight(red.size()) {}

void AccumulationPlanes::reset(uint32_t plane_width, uint32_t plane_height) {
  width = plane_width;
  height = plane_height;
  const size_t size = size_t{plane_width} * plane_height;
  for (auto* plane : {&red, &green, &blue, &weight}) plane->assign(size, 0.0f);
}

void accumulate_feathered_tile(AccumulationPlanes& planes, const Rgb8Image& tile, uint32_t out_x, uint32_t out_y,
                               uint32_t ramp, const TilePlacement& placement) {
  const float r = static_cast<float>(std::max<uint32_t>(ramp, 1));
  const bool top = placement.y > 0;
  const bool bottom = uint64_t{placement.y} + placement.height < placement.total_height;
  const bool left = placement.x > 0;
  const bool right = uint64_t{placement.x} + placement.width < placement.total_width;
  // The column factors are the same on every row: computed once.
  std::vector<float> horizontal(tile.width);
  for (uint32_t j = 0; j < tile.width; ++j) {
    horizontal[j] = ramp_factor(left, j + 1, r) * ramp_factor(right, tile.width - j, r);
  }
  // Each tile row adds into its own plane row, so rows may run at once.
  for_each_row_by_size(tile.height, size_t{tile.width} * tile.height, [&](size_t row_index) {
    const auto i = static_cast<uint32_t>(row_index);
    const float vertical = ramp_factor(top, i + 1, r) * ramp_factor(bottom, tile.height - i, r);
    const size_t row = size_t{out_y + i} * planes.width + out_x;
    const uint8_t* source = tile.pixels.data() + size_t{i} * tile.width * 3;
    float* red = planes.red.data() + row;
    float* green = planes.green.data() + row;
    float* blue = planes.blue.data() + row;
    float* weight = planes.weight.data() + row;
    for (uint32_t j = 0; j < tile.width; ++j) {
      const float w = std::max(horizontal[j] * vertical, kWeightFloor);
      red[j] += static_cast<float>(source[j * 3]) * w;
      green[j] += static_cast<float>(source[j * 3 + 1]) * w;
      blue[j] += static_cast<float>(source[j * 3 + 2]) * w;
      weight[j] += w;
    }
  });
}

Rgb8Image finalize_acc_to_rgb(const AccumulationPlanes& planes) {
  Rgb8Image image{planes.width, planes.height, std::vector<uint8_t>(size_t{planes.width} * planes.height * 3)};
  for_each_row_by_size(planes.height, size_t{planes.width} * planes.height, [&](size_t y) {
    for (size_t x = 0; x < planes.width; ++x) {
      const size_t at = y * planes.width + x;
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
  if (width != 0 && height > std::numeric_limits<uint64_t>::max() / kPlaneFloatBytes / width) return 0;
  return width * height * kPlaneFloatBytes;
}

}  // namespace engine
