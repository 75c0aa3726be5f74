/*
 * Paints brush strokes into a byte mask, widens the mask, and derives widths and weights from the
 * image size. build_stroke_mask splits each stroke into segments, stamp_segment places overlapping
 * discs along a segment, and stamp_disc writes the pixels. The strokes share one mask and are
 * applied in order, so an erasing stroke clears earlier paint and a later one can paint over it
 * again.
 */
#include "inpaint/stroke_mask.h"

#include <algorithm>
#include <cmath>

#include "runtime/saturating_cast.h"

namespace engine {
namespace {

constexpr uint8_t kPainted = 255;
constexpr uint8_t kSetThreshold = 128;

// Coordinates and radius are 64-bit so that adding or squaring 32-bit values does not overflow;
// the centre may lie outside the image.
struct Disc {
  int64_t cx, cy, r;
  uint8_t value;
};

int64_t clamp_to(int64_t value, int64_t last) { return std::min(std::max<int64_t>(value, 0), last); }

void stamp_disc(std::vector<uint8_t>& mask, uint32_t width, uint32_t height, const Disc& disc) {
  // A disc wholly off the image shrinks to a box on the edge, which the distance test then
  // rejects: with cx = -20 and r = 5 the box is column 0, where 400 > 25. Width and height must
  // not be 0, since the unsigned subtraction would wrap.
  const int64_t x0 = clamp_to(disc.cx - disc.r, width - 1);
  const int64_t x1 = clamp_to(disc.cx + disc.r, width - 1);
  const int64_t y0 = clamp_to(disc.cy - disc.r, height - 1);
  const int64_t y1 = clamp_to(disc.cy + disc.r, height - 1);
  const int64_t r2 = disc.r * disc.r;
  for (int64_t y = y0; y <= y1; ++y) {
    for (int64_t x = x0; x <= x1; ++x) {
      const int64_t dx = x - disc.cx;
      const int64_t dy = y - disc.cy;
      // The edge is included, so radius 1 gives a plus of five pixels.
      if (dx * dx + dy * dy <= r2) mask[static_cast<size_t>(y) * width + static_cast<size_t>(x)] = disc.value;
    }
  }
}

int32_t brush_radius_pixels(float radius) {
  // Tested first because std::max would pass the NaN on. The result is at least 1, which
  // stamp_segment needs as a divisor.
  if (std::isnan(radius)) return 1;
  return saturate_cast<int32_t>(std::max(radius, 1.0f));
}

void stamp_segment(std::vector<uint8_t>& mask, uint32_t width, uint32_t height, int32_t from_x, int32_t from_y,
                   int32_t to_x, int32_t to_y, int32_t r, uint8_t value) {
  // The subtraction is done in 64 bits, as two 32-bit coordinates can differ by more than an
  // int32_t holds.
  const float dx = static_cast<float>(int64_t{to_x} - from_x);
  const float dy = static_cast<float>(int64_t{to_y} - from_y);
  const float length = std::sqrt(dx * dx + dy * dy);
  // Discs lie at most half a radius apart before rounding: length 30 with r = 8 gives ceil(7.5) =
  // 8 steps of 3.75 pixels. A segment of length 0 still gets one step, which keeps the division
  // below from being 0 / 0.
  const int64_t steps = std::max<int64_t>(saturate_cast<int64_t>(std::ceil(2.0f * length / static_cast<float>(r))), 1);
  for (int64_t t = 0; t <= steps; ++t) {
    const float along = static_cast<float>(t) / static_cast<float>(steps);
    const int64_t cx = saturate_cast<int64_t>(std::round(static_cast<float>(from_x) + along * dx));
    const int64_t cy = saturate_cast<int64_t>(std::round(static_cast<float>(from_y) + along * dy));
    stamp_disc(mask, width, height, {cx, cy, r, value});
  }
}

}  // namespace

std::vector<uint8_t> build_stroke_mask(const std::vector<bridge::InpaintStroke>& strokes, uint32_t width,
                                       uint32_t height) {
  std::vector<uint8_t> mask(size_t{width} * height, 0);
  if (width == 0 || height == 0) return mask;
  for (const auto& stroke : strokes) {
    // Points are x, y pairs in a flat list; an odd last value is dropped.
    const size_t pairs = stroke.points.size() / 2;
    if (pairs == 0) continue;
    const int32_t r = brush_radius_pixels(stroke.brush_radius);
    const uint8_t value = stroke.is_erase ? 0 : kPainted;
    auto x_of = [&](size_t i) { return saturate_cast<int32_t>(std::round(stroke.points[2 * i])); };
    auto y_of = [&](size_t i) { return saturate_cast<int32_t>(std::round(stroke.points[2 * i + 1])); };
    for (size_t i = 0; i < pairs; ++i) {
      // The first point is joined to itself, so a stroke of a single point still leaves a disc.
      const size_t from = i == 0 ? 0 : i - 1;
      stamp_segment(mask, width, height, x_of(from), y_of(from), x_of(i), y_of(i), r, value);
    }
  }
  return mask;
}

std::vector<uint8_t> dilate_square(const std::vector<uint8_t>& mask, uint32_t width, uint32_t height,
                                   uint32_t radius) {
  // Running counts of set pixels in the window keep both passes linear in the image, whatever the radius.
  std::vector<uint8_t> rows(mask.size(), 0);
  for (size_t y = 0; y < height; ++y) {
    const uint8_t* line = mask.data() + y * width;
    uint8_t* out = rows.data() + y * width;
    size_t count = 0;
    // Counts the first `radius` pixels; the loop below adds pixel x + radius before it writes x.
    // With radius 2, x = 0 sees pixels 0 to 2, and at x = 3 pixel 5 enters and pixel 0 leaves.
    for (size_t x = 0; x < std::min<size_t>(radius, width); ++x) count += line[x] >= kSetThreshold;
    for (size_t x = 0; x < width; ++x) {
      if (x + radius < width) count += line[x + radius] >= kSetThreshold;
      if (x > radius) count -= line[x - radius - 1] >= kSetThreshold;
      out[x] = count > 0 ? kPainted : 0;
    }
  }
  std::vector<uint8_t> result(mask.size(), 0);
  std::vector<uint32_t> counts(width, 0);
  auto add_row = [&](size_t y, int sign) {
    const uint8_t* line = rows.data() + y * width;
    // With sign -1 the unsigned addition wraps round to a subtraction. A row is removed only after
    // it was added, so the true count stays at 0 or above.
    for (size_t x = 0; x < width; ++x) counts[x] += sign * (line[x] != 0);
  };
  // The same window runs down the columns of the row result, which turns the horizontal runs into
  // squares.
  for (size_t y = 0; y < std::min<size_t>(radius, height); ++y) add_row(y, 1);
  for (size_t y = 0; y < height; ++y) {
    if (y + radius < height) add_row(y + radius, 1);
    if (y > radius) add_row(y - radius - 1, -1);
    uint8_t* out = result.data() + y * width;
    for (size_t x = 0; x < width; ++x) out[x] = counts[x] > 0 ? kPainted : 0;
  }
  return result;
}

uint32_t mask_dilation_radius(uint32_t width, uint32_t height) {
  // A shorter side of 1000 gives 8, 300 gives 2 and is raised to 3, and 4000 gives 32 and is cut
  // to 24.
  const double radius = std::round(static_cast<double>(std::min(width, height)) * 0.008);
  return static_cast<uint32_t>(std::min(std::max(radius, 3.0), 24.0));
}

uint32_t feather_length(uint32_t width, uint32_t height) {
  const auto length = static_cast<uint32_t>(std::round(static_cast<double>(std::min(width, height)) * 0.015));
  // A shorter side of 200 rounds to 3 and gives 5, while 400 gives 6 and is kept.
  return length < 6 ? 5 : length;
}

float edge_alpha_floor(uint32_t feather) {
  const float r = static_cast<float>(feather);
  // Length 1 gives 1/3 + 0.5, about 0.83; length 2 already reaches 1.0 and is cut to 0.98, as are
  // longer ones.
  return std::min(std::max(r / (r + 2.0f) + 0.5f, 0.75f), 0.98f);
}

}  // namespace engine
