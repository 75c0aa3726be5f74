// Scaling a whole area of the face about a centre inside an ellipse fitted to the landmarks, fading to no
// displacement at the rim.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "portrait_retouching/face_reshaping/warp_point.h"
#include "portrait_retouching/shared/displacement_field.h"

namespace engine {

struct FaceEllipseShape {
  float size_mode = 1.0f;     // 2.0 for the head, 1.0 for the small face
  float strength = 0.0f;      // scale change per slider unit
  float centre_shift = 0.0f;  // downward, in eye-to-chin distances
};

// The fitted ellipse: centre and radii, grown so every contour and brow landmark lies within 0.7 of it.
struct FaceEllipse {
  float cx = 0.0f;
  float cy = 0.0f;
  float rx = 0.0f;
  float ry = 0.0f;
  // The normalised radius of an image point.
  float rho(float x, float y) const;
};

FaceEllipse fit_face_ellipse(std::span<const WarpPoint> landmarks, const FaceEllipseShape& shape);

// None when |slider| < 0.0001 or the region is empty. A positive slider samples farther from the centre,
// so the face shrinks; the scale is 1 / clamp(1 − strength × slider, 0.925, 1.075).
std::optional<DisplacementField> face_ellipse_field(int32_t width, int32_t height, std::span<const WarpPoint> landmarks,
                                                    float slider, const FaceEllipseShape& shape);

}  // namespace engine
