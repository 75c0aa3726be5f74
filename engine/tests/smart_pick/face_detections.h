// Face detections as the blur tests hand them over: a box and a score.
#pragma once

#include "bridge/records/face.h"

namespace engine::testing {

inline bridge::FaceDetection face(float x, float y, float width, float height, float score = 0.9f) {
  bridge::FaceDetection detection;
  detection.box = {x, y, width, height};
  detection.score = score;
  return detection;
}

}  // namespace engine::testing
