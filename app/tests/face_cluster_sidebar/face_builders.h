// Faces written in a line for the tests of the sidebar rules and the face frames.
#pragma once

#include <QRectF>

#include <cstdint>
#include <optional>
#include <vector>

#include "data/face/face_model.h"

namespace fc_test {

// A detected face (with a confidence) of the person, boxed in recorded photo pixels.
inline FaceModel detectedFace(std::int64_t id, std::optional<std::int64_t> clusterId, QRectF box = {1, 2, 30, 40}) {
  FaceModel face;
  face.id = id;
  face.clusterId = clusterId;
  face.x = box.x();
  face.y = box.y();
  face.width = box.width();
  face.height = box.height();
  face.confidence = 0.9;
  return face;
}

inline std::vector<std::int64_t> faceIdsOf(const std::vector<FaceModel>& faces) {
  std::vector<std::int64_t> ids;
  for (const FaceModel& face : faces) ids.push_back(face.id);
  return ids;
}

}  // namespace fc_test
