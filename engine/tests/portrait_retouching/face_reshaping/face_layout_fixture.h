// A generated frontal face for the face-reshaping tests: 106 landmarks, 478 mesh points and parsing
// classes drawn as 512 × 512 masks in face space, all carried into the image through one affine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "portrait_retouching/face_reshaping/face_class_map.h"
#include "portrait_retouching/face_reshaping/face_shape_values.h"
#include "portrait_retouching/face_reshaping/warp_point.h"
#include "portrait_retouching/orchestration/retouch_face.h"
#include "portrait_retouching/shared/displacement_field.h"

namespace engine::testing {

struct FaceLayout {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<WarpPoint> landmarks;  // 106
  std::vector<WarpPoint> mesh;       // 478
  FaceClassMap classes;              // 1 face skin, 2 and 3 brows, 4 and 5 eyes, 6 nose
};

// Face-space placement: image = scale × (u, v) + (tx, ty). The first eye (landmarks 33 … 42, brow
// 43 … 51) lies on the image's left; its class is 5 unless `firstEyeClass` says 4.
struct FacePlacement {
  uint32_t width = 400;
  uint32_t height = 400;
  float scale = 0.7f;
  float tx = 20.0f;
  float ty = 10.0f;
  uint64_t firstEyeClass = 5;
};

FaceLayout frontal_face(const FacePlacement& placement = {});

// The same face as the inference cache holds it: its box, landmarks and face-space parsing masks with the
// placement's affine.
RetouchFace frontal_retouch_face(const FacePlacement& placement = {});

// The face of the default placement, built once per test program.
const FaceLayout& standard_face();

// The image point of a face-space point under the placement.
WarpPoint face_space_to_image(const FacePlacement& placement, WarpPoint p);

struct FieldSample {
  float dx = 0.0f;
  float dy = 0.0f;
};

// The field at the pixel (x, y) of the image; zero outside its region.
inline FieldSample field_sample(const DisplacementField& f, int32_t x, int32_t y) {
  if (x < f.x0 || y < f.y0 || x >= f.x0 + static_cast<int32_t>(f.width) || y >= f.y0 + static_cast<int32_t>(f.height))
    return {};
  const std::size_t k = static_cast<std::size_t>(y - f.y0) * f.width + static_cast<std::size_t>(x - f.x0);
  return {f.dx[k], f.dy[k]};
}

// Face values with only the listed sliders set.
inline FaceShapeValues face_values_with(std::initializer_list<std::pair<std::size_t, float>> set) {
  FaceShapeValues values{};
  for (const auto& [index, value] : set) values[index] = value;
  return values;
}

}  // namespace engine::testing
