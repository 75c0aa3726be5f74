/*
 * Works out which rectangle of the photo a paste-back may touch and how to sample the face from
 * it. The face square's corners go through the inverse matrix, their bounding box is padded
 * according to its size and the weight, and each axis is clipped on its own. The returned affine
 * uses the matrix itself, moved to the region's origin.
 */
#include "face_restoration/paste_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {
namespace {

struct Bounds {
  double min_x, min_y, max_x, max_y;
};

Bounds face_square_in_photo(const AffineMatrix& matrix, uint32_t face_size) {
  const AffineMatrix inverse = inverse_or_identity(matrix);
  const auto s = static_cast<double>(face_size);
  const std::array<std::array<double, 2>, 4> corners{{{0, 0}, {s, 0}, {0, s}, {s, s}}};
  Bounds b{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const auto& [x, y] : corners) {
    const double px = inverse[0] * x + inverse[1] * y + inverse[2];
    const double py = inverse[3] * x + inverse[4] * y + inverse[5];
    b = {std::min(b.min_x, px), std::min(b.min_y, py), std::max(b.max_x, px), std::max(b.max_y, py)};
  }
  return b;
}

// [floor(lo), ceil(hi)) clipped to a photo side, never empty.
std::pair<uint32_t, uint32_t> clipped_span(double lo, double hi, uint32_t side) {
  const int64_t limit = std::max<int64_t>(side, 1);
  // A box past the far edge still yields the last pixel: side 100 with lo 250 and hi 300 gives
  // start 99 and length 1.
  const int64_t start = std::min(std::max<int64_t>(static_cast<int64_t>(std::floor(lo)), 0), limit - 1);
  const int64_t end = std::max<int64_t>(static_cast<int64_t>(std::ceil(hi)), 0);
  const int64_t length = std::max<int64_t>(1, std::min(end, limit) - start);
  return {static_cast<uint32_t>(start), static_cast<uint32_t>(length)};
}

}  // namespace

PasteGeometry paste_geometry(const AffineMatrix& m, uint32_t face_size, float weight, uint32_t photo_width,
                             uint32_t photo_height) {
  const Bounds b = face_square_in_photo(m, face_size);
  // Weight 1 gives k = 1, 0.5 gives 1.625 and 0 gives 2.25.
  const double k = 1.0 + 1.25 * (1.0 - static_cast<double>(weight));
  const double extent = std::max(b.max_x - b.min_x, b.max_y - b.min_y);
  // An extent of 400 at k = 1 gives a border of 40 and a pad of 90.
  const auto border = std::max<int64_t>(1, std::llround(2.0 * k * std::max(1.0, extent / 20.0)));
  const auto pad = static_cast<double>(2 * border + 10);
  const auto [x0, width] = clipped_span(b.min_x - pad, b.max_x + pad, photo_width);
  const auto [y0, height] = clipped_span(b.min_y - pad, b.max_y + pad, photo_height);
  PasteGeometry g;
  g.region = {x0, y0, width, height};
  const auto fx0 = static_cast<float>(x0);
  const auto fy0 = static_cast<float>(y0);
  // Region pixel (x, y) is photo pixel (x + x0, y + y0), so only the two translation terms change.
  g.region_to_face = {m[0], m[1], m[2] + m[0] * fx0 + m[1] * fy0, m[3], m[4], m[5] + m[3] * fx0 + m[4] * fy0};
  g.spread = k;
  return g;
}

}  // namespace engine
