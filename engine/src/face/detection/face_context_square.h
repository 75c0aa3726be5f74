// The square of context around a detected face, scaled to 1024 × 1024, in which a face is detected again
// and from which its crop is cut.
#pragma once

#include <cstdint>
#include <expected>

#include "face/alignment/square_crop.h"
#include "face/detection/detected_face.h"
#include "image/decoded_image.h"
#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

struct FaceRoiCrop {
  Rgb8Image image;  // 1024 × 1024
  uint32_t left = 0;
  uint32_t top = 0;
  uint32_t side = 0;  // in photo pixels; one ROI pixel is side / 1024 photo pixels
};

// Twice the larger box side for faces of 32 pixels and more (larger side + 32 below), at least 48, at
// most the photo's shorter side; centred on the box and pushed inside the photo.
SquareRegion face_context_square(uint32_t image_width, uint32_t image_height, const FaceBox& box);

// Errors: those of crop_square_to_1024 ("ROI 裁剪参数无效").
std::expected<FaceRoiCrop, EngineError> crop_face_context_square(const DecodedImage& image, const DetectedFace& face);
std::expected<FaceRoiCrop, EngineError> crop_face_context_square(const Rgb8Image& image, const DetectedFace& face);

}  // namespace engine
