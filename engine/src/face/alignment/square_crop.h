// Square crops scaled to 1024 × 1024 and the mapping of a face into such a crop.
#pragma once

#include <cstdint>
#include <expected>

#include "face/detection/detected_face.h"
#include "image/decoded_image.h"
#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr uint32_t kRoiSide = 1024;

struct SquareRegion {
  uint32_t x = 0;
  uint32_t y = 0;
  uint32_t side = 0;
  bool operator==(const SquareRegion&) const = default;
};

// The largest square of at most `side` from (x, y) that fits, resized to 1024 × 1024 with the triangle
// filter; the layout is kept. Error "ROI 裁剪参数无效" when side is 0 or (x, y) lies outside the image.
std::expected<DecodedImage, EngineError> crop_square_to_1024(const DecodedImage& image, SquareRegion square);
std::expected<Rgb8Image, EngineError> crop_square_to_1024_rgb8(const Rgb8Image& image, SquareRegion square);

// The face with every point p of its box, key points and dense points moved to (p - from) × scale + to, and
// its box sides scaled; parsing masks dropped (they stay in the space they were made in), other fields copied.
DetectedFace face_in_other_space(const DetectedFace& face, FacePoint from, float scale, FacePoint to);

// The face in the coordinates of the 1024 × 1024 crop of `square`: box, key points and dense points
// shifted by the origin and scaled by 1024 / side; other fields copied.
DetectedFace face_into_roi_1024(const DetectedFace& face, SquareRegion square);

}  // namespace engine
