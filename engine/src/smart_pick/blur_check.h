// The blur verdict of one photo: its faces, largest first, each judged on a region around it with a centre
// veto; the whole photo when no face can be judged.
#pragma once

#include <span>
#include <string>

#include "bridge/records/face.h"
#include "bridge/records/smart_pick.h"
#include "image/decoded_image.h"

namespace engine {

// Never fails: a photo that cannot be measured is not blurred. The path only names the photo in log lines.
bool smart_pick_blur_check(const DecodedImage& photo, const std::string& path,
                           std::span<const bridge::FaceDetection> faces, const bridge::SpSmartPickAnalysisParams& params);

}  // namespace engine
