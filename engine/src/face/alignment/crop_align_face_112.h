// The aligned 112 × 112 face cut straight from an 8-bit RGB photo, as the decoder gives it.
#pragma once

#include <expected>
#include <optional>

#include "face/detection/detected_face.h"
#include "image/decoded_image.h"
#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

// The same face as crop_face_box of the photo read as byte / 255 with alpha 1, without a float copy of
// the photo: the key-point path reads only the 112 × 112 source pixels it copies, the box path converts
// only the box. Errors: "图片尺寸非法: {}x{}" for an empty photo, the alignment's.
std::expected<DecodedImage, EngineError> crop_align_face_112(const Rgb8Image& photo, const FaceBox& box,
                                                             const std::optional<FaceLandmark>& landmark);

}  // namespace engine
