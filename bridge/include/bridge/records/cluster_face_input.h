// One face handed to the engine for clustering without reading its photo.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "bridge/codec.h"
#include "bridge/records/face.h"

namespace bridge {

struct ClusterFaceInput {
  std::string image_path;  // equal paths: the same photo
  int64_t face_id = 0;     // the caller's own identifier; the clustering carries it and never reads it
  std::vector<float> feature;
  FaceDetection detection;  // its score and box size are used

  static auto fields(auto& self) { return std::tie(self.image_path, self.face_id, self.feature, self.detection); }
  bool operator==(const ClusterFaceInput&) const = default;
};

}  // namespace bridge
