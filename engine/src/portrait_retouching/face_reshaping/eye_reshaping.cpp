/*
 * Turns the eye sliders into one displacement field over a padded box around both eyes. The line
 * between the eye centres sets the axes and the scale, so the motion follows a tilted head and
 * grows with the face. Each eye gets two Gaussian windows and its own shift, size and tilt terms;
 * every pixel adds the terms of both eyes. The sum is faded towards the region's border and stored
 * negated, as a sampling offset.
 */
#include "portrait_retouching/face_reshaping/eye_reshaping.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "portrait_retouching/face_reshaping/displacement_field_ops.h"
#include "portrait_retouching/face_reshaping/eye_centres.h"
#include "portrait_retouching/shared/saturating_cast.h"

namespace engine {
namespace {

// The floors on width and height keep the Gaussian windows from collapsing when the landmarks
// coincide.
struct EyeBox : WarpBounds {
  float width() const { return std::max(maxX - minX, 4.0f); }
  float height() const { return std::max(maxY - minY, 2.0f); }
  WarpPoint centre() const { return {(minX + maxX) / 2.0f, (minY + maxY) / 2.0f}; }
};

EyeBox eye_box(std::span<const WarpPoint> lm, std::size_t first) {
  EyeBox box;
  for (std::size_t k = first; k < first + 10; ++k) box.fold(lm[k]);
  return box;
}

// One eye's windows and slider terms.
struct EyeMotion {
  WarpPoint centre;
  WarpPoint boxCentre;
  FloatGrid wide;    // G: translation window
  FloatGrid narrow;  // K: size and rotation window
  WarpPoint translation;
  float size = 0.0f;
  float theta = 0.0f;
};

// The argument reaches 1 at 8% of the region's extent, which is 16 columns in for a region 200
// wide.
float eye_edge_fade(float v) { return warp_smoothstep(v / 0.08f); }

// The shift follows the wide window, while size and rotation follow the narrow one. Size works
// outward from the landmark box's centre, but rotation turns about the eye centre, which may come
// from the parsing classes.
WarpPoint eye_term(const EyeMotion& eye, std::size_t i, std::size_t j, WarpPoint p) {
  const float g = std::min(eye.wide.at(i, j), 1.0f);
  const float kRaw = eye.narrow.at(i, j);
  // A NaN weight counts as full weight here.
  const float k = std::isnan(kRaw) ? 1.0f : std::min(kRaw, 1.0f);
  return eye.translation * g + (p - eye.boxCentre) * (eye.size * k) + rotation_offset(p - eye.centre, eye.theta) * k;
}

}  // namespace

FloatGrid gaussian_weight_map(std::size_t rows, std::size_t cols, int32_t x0, int32_t y0, WarpPoint centre, float sx,
                              float sy) {
  FloatGrid out(rows, cols);
  const float sa = std::max(sx, 1.0f);
  const float sb = std::max(sy, 1.0f);
  for (std::size_t i = 0; i < rows; ++i)
    for (std::size_t j = 0; j < cols; ++j) {
      const float a = (static_cast<float>(x0 + static_cast<int32_t>(j)) + 0.5f - centre.x) / sa;
      const float b = (static_cast<float>(y0 + static_cast<int32_t>(i)) + 0.5f - centre.y) / sb;
      out.at(i, j) = std::exp(-0.5f * (a * a + b * b));
    }
  return out;
}

std::optional<DisplacementField> face_eye_field(std::span<const WarpPoint> landmarks, const FaceClassMap* classes,
                                                const FaceShapeValues& values, uint32_t width, uint32_t height) {
  if (face_sliders_inactive(values, kEyeSizeLeft, kEyePositionRight)) return std::nullopt;
  const EyeCentres centres = face_eye_centres(classes, landmarks, width, height);
  // The floor keeps the division finite. If the centres coincide, u and n are zero vectors, and
  // the distance and position sliders have no effect.
  const float ed = std::max(length(centres.second - centres.first), 4.0f);
  const WarpPoint u = (centres.second - centres.first) / ed;
  // For level eyes u = (1, 0) gives n = (0, -1), which is up in the image, so a positive position
  // value raises the eye.
  const WarpPoint n{u.y, -u.x};
  const EyeBox first = eye_box(landmarks, 33);
  const EyeBox second = eye_box(landmarks, 87);
  EyeBox both = first;
  for (std::size_t k = 87; k < 97; ++k) both.fold(landmarks[k]);
  // Between 34 and 56 pixels of padding: ed = 100 gives 24 + round(16) = 40.
  const int32_t m = 24 + static_cast<int32_t>(std::round(std::clamp(0.1f * ed + 6.0f, 10.0f, 32.0f)));
  const int32_t x0 = std::max(saturating_i32(both.minX) - m, 0);
  const int32_t y0 = std::max(saturating_i32(both.minY) - m, 0);
  const int32_t x1 = std::min(saturating_i32(both.maxX) + m, static_cast<int32_t>(width) - 1);
  const int32_t y1 = std::min(saturating_i32(both.maxY) + m, static_cast<int32_t>(height) - 1);
  // A box wholly off the image would give a negative extent; the floor at 0 makes it an empty
  // field.
  DisplacementField field = zero_field(
      {x0, y0, static_cast<std::size_t>(std::max(x1 - x0 + 1, 0)), static_cast<std::size_t>(std::max(y1 - y0 + 1, 0))});
  const std::size_t rw = field.width;
  const std::size_t rh = field.height;
  const auto motion = [&](WarpPoint centre, const EyeBox& box, WarpPoint translation, float size, float theta) {
    return EyeMotion{centre,
                     box.centre(),
                     gaussian_weight_map(rh, rw, x0, y0, centre, 0.5f * box.width(), 1.2f * box.height()),
                     gaussian_weight_map(rh, rw, x0, y0, centre, 0.38f * box.width(), box.height()),
                     translation,
                     size,
                     theta};
  };
  // The distance term runs against u here and along u for the second eye, so positive values move
  // the eyes apart: at ed = 100 a value of 1 shifts an eye by 6 pixels. The tilt signs are
  // opposite too, which mirrors the rotation.
  const EyeMotion a = motion(centres.first, first,
                             n * (0.05f * ed * values[kEyePositionLeft]) - u * (0.06f * ed * values[kEyeDistanceLeft]),
                             0.18f * values[kEyeSizeLeft], 0.15f * values[kEyeTiltLeft]);
  const EyeMotion b = motion(centres.second, second,
                             n * (0.05f * ed * values[kEyePositionRight]) + u * (0.06f * ed * values[kEyeDistanceRight]),
                             0.18f * values[kEyeSizeRight], -0.15f * values[kEyeTiltRight]);
  for (std::size_t i = 0; i < rh; ++i)
    for (std::size_t j = 0; j < rw; ++j) {
      // Testing the wide windows is enough, because the narrow ones share their centres and have
      // smaller sigmas. Skipped pixels keep the zeros of zero_field.
      if (std::min(a.wide.at(i, j), 1.0f) < 1e-5f && std::min(b.wide.at(i, j), 1.0f) < 1e-5f) continue;
      const WarpPoint p{static_cast<float>(x0 + static_cast<int32_t>(j)) + 0.5f,
                        static_cast<float>(y0 + static_cast<int32_t>(i)) + 0.5f};
      const float fx = (static_cast<float>(j) + 0.5f) / static_cast<float>(rw);
      const float fy = (static_cast<float>(i) + 0.5f) / static_cast<float>(rh);
      const float fade = eye_edge_fade(fx) * eye_edge_fade(1.0f - fx) * eye_edge_fade(fy) * eye_edge_fade(1.0f - fy);
      const WarpPoint v = eye_term(a, i, j, p) + eye_term(b, i, j, p);
      // Negated because a field gives the place to sample from: to move content 5 pixels right, a
      // pixel must read 5 pixels to its left.
      field.dx[i * rw + j] = -fade * v.x;
      field.dy[i * rw + j] = -fade * v.y;
    }
  return field;
}

}  // namespace engine
