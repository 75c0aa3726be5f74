// Face detection for restoration: on a copy scaled to a shorter side of 640, results mapped back.
#pragma once

#include <expected>
#include <vector>

#include "face/detection/detected_face.h"
#include "image/rgb8_image.h"
#include "models/registry/model_records.h"
#include "runtime/engine_error.h"

namespace engine {

// The faces of the working image in its pixels, threshold 0.5, in detection order.
std::expected<std::vector<DetectedFace>, EngineError> detect_restoration_faces(const SlotModel& detector,
                                                                               const Rgb8Image& working);

// Every box value, key point and landmark point divided by `scale`.
DetectedFace face_scaled_down(DetectedFace face, float scale);

}  // namespace engine
