// detect_faces_once_as_rgba_f32 in two steps, so that the detector's input can be made away from the
// model's slot: the letterboxed [1,3,640,640] input of an image as RGBA floats, and the detections in it.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <vector>

#include "face/detection/detected_face.h"
#include "face/detection/scrfd_geometry.h"
#include "image/rgb8_image.h"
#include "models/registry/model_records.h"
#include "runtime/engine_error.h"

namespace engine {

struct LetterboxedInput {
  std::shared_ptr<const float[]> tensor;  // kLetterboxTensorSize values, shared so that records holding it copy
  LetterboxGeometry geometry;
  uint32_t width = 0;   // the size the detections are mapped to
  uint32_t height = 0;
};

std::expected<LetterboxedInput, EngineError> letterbox_as_rgba_f32(const Rgb8Image& image);

// Results in descending score after overlap suppression, as detect_faces_once_as_rgba_f32 gives them.
std::expected<std::vector<DetectedFace>, EngineError> detect_in_letterboxed(const SlotModel& model,
                                                                            const LetterboxedInput& input,
                                                                            float threshold);

// detect_in_letterboxed for a square cut about a face already found, which fills about half of it (the second
// looks), run as DetectorLook::face_square.
std::expected<std::vector<DetectedFace>, EngineError> detect_in_face_square(const SlotModel& model,
                                                                            const LetterboxedInput& input,
                                                                            float threshold);

}  // namespace engine
