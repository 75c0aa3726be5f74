/*
 * Draws a simple face and builds the landmarks that match it, then helps check where a replacement
 * changed the photo. lp_drawn_face and lp_face_photo share one layout, so they must get the same
 * cx, cy and scale to line up. lp_near_face_box turns the landmarks into a region, and
 * lp_changes_outside counts the pixels that differ beyond it.
 */
#include "support/lp_test_faces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "live_portrait/face_crop.h"

namespace engine::testing {

namespace {

// Colours the pixels inside the ellipse around (cx, cy) with radii rx, ry.
void lp_fill_ellipse(Rgb8Image& image, float cx, float cy, float rx, float ry, std::array<uint8_t, 3> colour) {
  // Clips the bounding box to the image, so an ellipse may hang over an edge without writing
  // outside the pixels.
  const auto top = static_cast<int64_t>(std::max(0.0f, cy - ry));
  const auto bottom = static_cast<int64_t>(std::min(static_cast<float>(image.height) - 1, cy + ry));
  const auto left = static_cast<int64_t>(std::max(0.0f, cx - rx));
  const auto right = static_cast<int64_t>(std::min(static_cast<float>(image.width) - 1, cx + rx));
  for (int64_t y = top; y <= bottom; ++y) {
    for (int64_t x = left; x <= right; ++x) {
      const float u = (static_cast<float>(x) - cx) / rx, v = (static_cast<float>(y) - cy) / ry;
      if (u * u + v * v > 1.0f) continue;
      const size_t at = (static_cast<size_t>(y) * image.width + static_cast<size_t>(x)) * 3;
      for (size_t c = 0; c < 3; ++c) image.pixels[at + c] = colour[c];
    }
  }
}

}  // namespace

// Coordinates are laid out around (200, 200), then scaled and moved to (cx, cy): with cx 300 and
// scale 2, x = 180 lands at 260.
DetectedFace lp_drawn_face(float cx, float cy, float scale) {
  auto at = [&](float x, float y) { return FacePoint{cx + scale * (x - 200.0f), cy + scale * (y - 200.0f)}; };
  std::vector<FacePoint> points(106);
  for (size_t i = 0; i < points.size(); ++i) {
    const float angle = 6.2831853f * static_cast<float>(i) / 106.0f;
    points[i] = at(200.0f + 60.0f * std::cos(angle), 205.0f + 70.0f * std::sin(angle));
  }
  // These overwrite points of the outline, so they must follow the loop. They sit on the two eye
  // centres and midway between the mouth corners used in the five-point landmarks below.
  for (size_t i : {33, 35, 39, 40}) points[i] = at(180, 180);
  for (size_t i : {87, 89, 93, 94}) points[i] = at(220, 180);
  for (size_t i : {52, 61}) points[i] = at(200, 240);
  DetectedFace face;
  // The outline spans x 140 to 260 and y 135 to 275, so this 120 × 150 box encloses it.
  const FacePoint corner = at(140, 130);
  face.box = {corner.x, corner.y, 120 * scale, 150 * scale};
  face.score = 0.9f;
  face.landmarks =
      bridge::FaceLandmark{at(180, 180), at(220, 180), at(200, 210), at(185, 240), at(215, 240), std::move(points)};
  return face;
}

Rgb8Image lp_face_photo(uint32_t width, uint32_t height, float cx, float cy, float scale) {
  Rgb8Image image{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const size_t at = (size_t{y} * width + x) * 3;
      image.pixels[at] = static_cast<uint8_t>(40 + 150 * x / std::max(width, 1u));
      image.pixels[at + 1] = static_cast<uint8_t>(60 + 120 * y / std::max(height, 1u));
      image.pixels[at + 2] = 150;
    }
  }
  // Offsets repeat lp_drawn_face's layout relative to 200. The skin goes first because later
  // ellipses paint over it.
  lp_fill_ellipse(image, cx, cy + 5 * scale, 60 * scale, 70 * scale, {225, 180, 150});
  lp_fill_ellipse(image, cx - 20 * scale, cy - 20 * scale, 7 * scale, 4 * scale, {30, 25, 20});
  lp_fill_ellipse(image, cx + 20 * scale, cy - 20 * scale, 7 * scale, 4 * scale, {30, 25, 20});
  lp_fill_ellipse(image, cx, cy + 40 * scale, 16 * scale, 5 * scale, {170, 50, 60});
  return image;
}

bridge::OgpReplaceOp lp_self_direct_replace(const std::string& photo, const DetectedFace& face) {
  bridge::OgpReplaceOp op;
  op.donor_image_path = photo;
  op.target_face = face;
  op.donor_face = face;
  op.fusion_mode = 1;
  op.expression_weight = 1;
  op.face_sharpen_amount = 0.2f;
  op.crop_scale = 2.3f;
  return op;
}

// The face must have landmarks with points, as both are dereferenced. An anchor 200 wide gives a
// reach of 154; centred at x = 100, left clips to 0 and the width becomes 254. The right and
// bottom edges are not clipped to the image.
PasteRoi lp_near_face_box(const DetectedFace& face) {
  const FaceAnchor anchor = face_anchor_from_landmarks(*face.landmarks->points, 2.3f, kFaceCropVerticalShift);
  const float reach = anchor.width * 0.75f + 4;
  const float left = std::max(0.0f, anchor.centre_x - reach), top = std::max(0.0f, anchor.centre_y - reach);
  return {static_cast<uint32_t>(left), static_cast<uint32_t>(top), static_cast<uint32_t>(anchor.centre_x + reach - left),
          static_cast<uint32_t>(anchor.centre_y + reach - top)};
}

// Counts pixels, not samples. Both images must have the same size, since `a` sets the loops and
// the offsets into `b`.
size_t lp_changes_outside(const Rgb8Image& a, const Rgb8Image& b, PasteRoi roi) {
  size_t count = 0;
  for (uint32_t y = 0; y < a.height; ++y) {
    for (uint32_t x = 0; x < a.width; ++x) {
      // Testing x >= roi.x first keeps the unsigned subtraction from wrapping.
      const bool inside = x >= roi.x && x - roi.x < roi.width && y >= roi.y && y - roi.y < roi.height;
      const size_t at = (size_t{y} * a.width + x) * 3;
      if (!inside && std::memcmp(&a.pixels[at], &b.pixels[at], 3) != 0) ++count;
    }
  }
  return count;
}

}  // namespace engine::testing
