// Which detected faces a photo restores, and the grey test that decides the colour handling of every face.
#pragma once

#include <cstdint>
#include <expected>
#include <vector>

#include "face/detection/detected_face.h"
#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr float kMinEyeDistance = 5.0f;

// With centre_face_only and several faces, the one whose box centre lies nearest the image centre (the
// first in detection order on a tie); then only faces with key points whose eyes are at least 5 pixels
// apart. Errors: "未检测到人脸" for no face, "未检测到符合眼距阈值的人脸" when none is left.
std::expected<std::vector<DetectedFace>, EngineError> select_faces(std::vector<DetectedFace> faces, uint32_t width,
                                                                   uint32_t height, bool centre_face_only);

// Greyscale when the mean population variance of R − G, G − B and B − R is at most 10.
bool is_greyscale_photo(const Rgb8Image& image);

}  // namespace engine
