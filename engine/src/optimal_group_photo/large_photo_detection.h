// Face detection of the photos of a group-photo import: which photos are searched window by window, the
// scale their faces are seen at, and the windowed search itself for very large elongated photos and for photos
// whose smallest faces would shrink below what the detector finds in one 640-pixel pass.
#pragma once

#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "face/detection/detected_face.h"
#include "face/detection/detection_window_plan.h"
#include "face/detection/large_photo_windows.h"
#include "image/decoded_image.h"
#include "image/rgb8_image.h"
#include "models/registry/model_records.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr std::string_view kLargePhotoLogModule = "vexilo_ai_native::face_cluster::service";
inline constexpr float kLargePhotoScoreThreshold = 0.4f;
// 640 / 2048: a window's long side as the detector sees it.
inline constexpr float kTiledDetectionScale = 0.3125f;

struct ImportDetectionChoice {
  bool tiled = false;
  float scale = 0;  // detector input side ÷ the long side it looked at
  bool operator==(const ImportDetectionChoice&) const = default;
};

// Tiled when the plan has windows; the scale is then 640 ÷ the window side (0.3125 for the 2048-pixel
// windows), else 640 ÷ max(width, height, 1).
ImportDetectionChoice import_detection_choice(const DetectionWindowPlan& plan, uint32_t width, uint32_t height);
// For a detector that states no smallest face: tiled when the long side is at least 6001 pixels and
// long ÷ max(short, 1), in single precision, is above 16:9.
ImportDetectionChoice import_detection_choice(uint32_t width, uint32_t height);

// Every window of `grid` detected with the score threshold 0.4 and `on_window` called after each; the
// detections in photo pixels, merged (descending score). The windows run side by side on `sessions` when it
// holds any, else one after another on `detector`, with the same result. The caller decides beforehand that the
// photo is tiled. The first detector error is returned as it is, and nothing found before it.
std::expected<std::vector<DetectedFace>, EngineError> detect_faces_large_photo(const Rgb8Image& photo,
                                                                               const SlotModel& detector,
                                                                               const WindowDone& on_window,
                                                                               const WindowGrid& grid = {},
                                                                               const DetectorSessionPool& sessions = {});
std::expected<std::vector<DetectedFace>, EngineError> detect_faces_large_photo(const DecodedImage& photo,
                                                                               const SlotModel& detector,
                                                                               const WindowDone& on_window,
                                                                               const WindowGrid& grid = {},
                                                                               const DetectorSessionPool& sessions = {});

}  // namespace engine
