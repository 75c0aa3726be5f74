// The engine's face record is the bridge record itself, so a detection crosses the bridge unchanged.
#pragma once

#include "bridge/records/face.h"

namespace engine {

using DetectedFace = bridge::FaceDetection;
using FaceBox = bridge::FaceBox;
using FaceLandmark = bridge::FaceLandmark;
using FacePoint = bridge::Point2F;

}  // namespace engine
