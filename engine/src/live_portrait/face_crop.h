// The square, rotated crop of a face: its anchor from landmark points, and the transform between the photo
// and a dsize × dsize crop.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>

#include "face/detection/detected_face.h"
#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr uint32_t kFaceCropSide = 512;
inline constexpr float kFaceCropVerticalShift = -0.125f;

struct FaceAnchor {
  float centre_x = 0;
  float centre_y = 0;
  float width = 0;  // the crop square's side in photo pixels; width == height
  float height = 0;
  float angle = 0;  // radians; negative when the mouth lies right of the eye centre
};

// 3 × 3, row-major.
using Matrix3 = std::array<float, 9>;
inline constexpr Matrix3 kIdentityMatrix3{1, 0, 0, 0, 1, 0, 0, 0, 1};

struct CropTransform {
  Rgb8Image crop;    // dsize × dsize
  Matrix3 to_crop;   // photo point to crop point
  Matrix3 to_photo;  // its inverse, or the identity when to_crop is singular
};

// (X, Y, W) = M·(x, y, 1), divided by W when |W| > 1e-8.
FacePoint map_point_projective(const Matrix3& m, FacePoint p);

// 203 points take the eyes and mouth of the crop-point layout, any other count those of the 106 landmarks.
FaceAnchor face_anchor_from_landmarks(std::span<const FacePoint> points, float crop_scale, float vertical_shift);

// The photo-to-crop matrix of a crop of side `dsize` around `centre`, `size` photo pixels wide, rotated by
// `angle`; and its inverse (the identity when |det| < 1e-12).
Matrix3 crop_to_matrix(FacePoint centre, float size, uint32_t dsize, float angle);
Matrix3 invert_matrix3_or_identity(const Matrix3& m);

// The crop cut with the engine's affine warp (black outside) and both matrices; the warp's error unchanged.
std::expected<CropTransform, EngineError> lp_crop_matrix(const Rgb8Image& photo, FacePoint centre, float size,
                                                         uint32_t dsize, float angle);

// A replace op's range: not finite 2.3, above 10 a legacy percentage, then within [1.5, 2.8].
float crop_scale_from_replace_range(float replace_range);
// A plain crop scale: not finite 2.3, else within [1.5, 2.8].
float clamp_crop_scale(float crop_scale);

}  // namespace engine
