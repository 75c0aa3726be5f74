// One detected face as the retouch pipeline sees it: the detector's box and five points, and what the
// inference cache adds to it.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "face/detection/detected_face.h"
#include "portrait_retouching/shared/face_parsing_entry.h"

namespace engine {

struct RetouchFace {
  FaceBox box;  // image pixels
  // Eyes, nose, mouth corners in the detector's order; faces without them get no landmarks or parsing.
  std::optional<std::array<FacePoint, 5>> keypoints;
  std::optional<std::vector<FacePoint>> landmarks;  // 106 points, image pixels
  std::optional<FaceParsingEntry> parsing;
  std::optional<FaceParsingEntry> hair_parsing;  // class 17 only
  bool operator==(const RetouchFace&) const = default;
};

// The box and the five points of a detection; nothing of the cache's yet.
RetouchFace retouch_face_from_detection(const DetectedFace& face);

// The box and five points back in the detector's record, for the alignment steps.
DetectedFace detection_from_retouch_face(const RetouchFace& face);

}  // namespace engine
