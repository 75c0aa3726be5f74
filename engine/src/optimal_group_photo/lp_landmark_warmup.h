// The preview-size base of a photo with a face moved onto it, as the face re-animation edits load it, and
// the warm-up that fills the crop-point cache ahead of their first preview.
#pragma once

#include <expected>
#include <string>

#include "face/detection/detected_face.h"
#include "image/rgb8_image.h"
#include "runtime/engine_error.h"

namespace engine {

struct PreviewFaceBase {
  Rgb8Image image;    // the photo at preview size
  DetectedFace face;  // in the preview's pixels
};

// The preview base keeps its size and its own pair of scales, by which the face is moved onto it.
std::expected<PreviewFaceBase, EngineError> load_preview_face_base(const std::string& path, const DetectedFace& face);

// "ok" once the crop points are cached: on the preview base for a target, on the full photo for a donor.
// "图像不存在: {path}" when no file is there.
std::expected<std::string, EngineError> warm_lp_landmarks(const std::string& path, const DetectedFace& face,
                                                          bool is_target);

}  // namespace engine
