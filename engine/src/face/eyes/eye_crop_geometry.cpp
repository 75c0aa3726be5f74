/*
 * Computes where an eye lies in an aligned face, cuts the square picture of it and maps its box
 * through an affine matrix. eye_box_from_contour makes the box that the other two functions take,
 * and each of them uses it independently: crop_eye_square for pixels, eye_box_to_roi_rect for a
 * rectangle in the matrix's target coordinates.
 */
#include "face/eyes/eye_crop_geometry.h"

#include <algorithm>
#include <cmath>

#include "runtime/saturating_cast.h"

namespace engine {
namespace {

// How far the crop reaches beyond the contour, and how much of the width the half width keeps.
constexpr float kGrowth = 1.8f;
constexpr float kHalfWidthShare = 0.86f;
// An eye whose height is below this share of its width counts as thin and gets a taller crop.
constexpr float kThinRatio = 0.22f;
constexpr float kMinHalfSide = 4.0f;
constexpr uint8_t kGrey = 128;

// The float is brought into the integer range before the bounds apply, because a plain cast of a
// value beyond that range is undefined.
int64_t clamp_index(float value, int64_t low, int64_t high) {
  return std::min(std::max(saturate_cast<int64_t>(value), low), high);
}

}  // namespace

std::optional<EyeBox> eye_box_from_contour(const std::array<FacePoint, 16>& contour, FacePoint corner_a,
                                           FacePoint corner_b) {
  const auto [min_x, max_x] = std::ranges::minmax(contour, {}, &FacePoint::x);
  const auto [min_y, max_y] = std::ranges::minmax(contour, {}, &FacePoint::y);
  const float extent_x = max_x.x - min_x.x;
  const float extent_y = max_y.y - min_y.y;
  const float cx = (min_x.x + max_x.x) / 2;
  const float cy = (min_y.y + max_y.y) / 2;
  const float corner_distance = std::hypot(corner_a.x - corner_b.x, corner_a.y - corner_b.y);
  // The corner distance takes over when the contour is narrower than the corners suggest. The
  // floor of 2 keeps the division by width below away from zero.
  const float width = std::max({extent_x, 2.0f, 1.15f * corner_distance});
  const float height = std::max(extent_y, 2.0f);
  const float half_width = width * kGrowth * 0.5f * kHalfWidthShare;
  // Runs from 0 at a height of 0.22 of the width or more up to 1 as the height nears nothing.
  const float thinness = std::min(std::max((kThinRatio - height / width) / kThinRatio, 0.0f), 1.0f);
  // A contour 40 wide and 6 high with corners 40 apart has width 46 and half width 35.6. Its
  // thinness is 0.41, so the half height is 0.399 × 35.6 = 14.2, more than the 8.1 from the height
  // alone.
  const float half_height = std::max((0.35f + 0.12f * thinness) * half_width, height * kGrowth * 0.75f);
  if (half_width < kMinHalfSide || half_height < kMinHalfSide) return std::nullopt;
  return EyeBox{cx - half_width, cy - half_height, cx + half_width, cy + half_height};
}

std::optional<Rgb8Image> crop_eye_square(const Rgb8Image& aligned_face, const EyeBox& box) {
  const int64_t face_width = aligned_face.width;
  const int64_t face_height = aligned_face.height;
  const float cx = (box.x1 + box.x2) / 2;
  const float cy = (box.y1 + box.y2) / 2;
  // The longer side sets the square, so the shorter one gains surroundings instead of being
  // stretched.
  const float half = std::max(std::max(box.x2 - box.x1, 1.0f), std::max(box.y2 - box.y1, 1.0f)) / 2;
  const int64_t left = clamp_index(cx - half, 0, face_width - 1);
  // `right` and `bottom` are exclusive and may equal the face's size, while `left` and `top` must
  // name a real pixel.
  const int64_t right = clamp_index(cx + half, 0, face_width);
  const int64_t top = clamp_index(cy - half, 0, face_height - 1);
  const int64_t bottom = clamp_index(cy + half, 0, face_height);
  if (right <= left || bottom <= top) return std::nullopt;

  const auto width = static_cast<uint32_t>(right - left);
  const auto height = static_cast<uint32_t>(bottom - top);
  const uint32_t side = std::max(width, height);
  // A cut of 60 × 50 gives a side of 60 and a vertical offset of 5, leaving five grey rows above
  // and five below. An odd difference puts the extra row or column at the bottom or right.
  const uint32_t offset_x = (side - width) / 2;
  const uint32_t offset_y = (side - height) / 2;
  Rgb8Image square{side, side, std::vector<uint8_t>(size_t{side} * side * 3, kGrey)};
  for (uint32_t row = 0; row < height; ++row) {
    const auto source = aligned_face.pixels.begin() +
                        static_cast<ptrdiff_t>(((static_cast<size_t>(top) + row) * aligned_face.width +
                                                static_cast<size_t>(left)) * 3);
    const auto target = square.pixels.begin() +
                        static_cast<ptrdiff_t>(((size_t{offset_y} + row) * side + offset_x) * 3);
    std::copy_n(source, size_t{width} * 3, target);
  }
  return square;
}

// All four corners are mapped because a rotation can make any of them the outermost. A quarter
// turn taking (x, y) to (-y, x) maps a box from (0, 0) to (40, 20) to the rectangle at (-20, 0),
// 20 wide and 40 high.
bridge::ClosedEyeRegion eye_box_to_roi_rect(const EyeBox& box, const AffineMatrix& matrix) {
  const std::array<FacePoint, 4> corners{{{box.x1, box.y1}, {box.x2, box.y1}, {box.x1, box.y2}, {box.x2, box.y2}}};
  float min_x = INFINITY;
  float min_y = INFINITY;
  float max_x = -INFINITY;
  float max_y = -INFINITY;
  for (const FacePoint& p : corners) {
    const float x = matrix[0] * p.x + matrix[1] * p.y + matrix[2];
    const float y = matrix[3] * p.x + matrix[4] * p.y + matrix[5];
    min_x = std::min(min_x, x);
    min_y = std::min(min_y, y);
    max_x = std::max(max_x, x);
    max_y = std::max(max_y, y);
  }
  return {min_x, min_y, max_x - min_x, max_y - min_y};
}

}  // namespace engine
