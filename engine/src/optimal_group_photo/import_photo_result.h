// The result rows of one photo of an import that did not come through its analysis, and the eye output of a
// photo whose eyes were not checked.
#pragma once

#include <string>
#include <utility>

#include "bridge/records/eye.h"
#include "bridge/records/face.h"

namespace engine {

// One photo's place in the batch output.
using ImportPhotoResult = std::pair<bridge::ImageFaceResult, bridge::OgpEyeBatchOutput>;

// The path alone: no closed eyes, no faces, no notice.
bridge::OgpEyeBatchOutput eye_output_for_path(std::string display_path);

// No faces, size or file size; the error text as given.
ImportPhotoResult failed_photo_result(const std::string& display_path, std::string error);

// A failed photo whose error is "任务已取消".
ImportPhotoResult cancelled_photo_result(const std::string& display_path);

}  // namespace engine
