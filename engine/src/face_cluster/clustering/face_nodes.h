// The per-face lists that clustering reads, indexed by global face index. They refer to data the caller
// owns (embeddings, detections and paths stay where they are), so they must not outlive it.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "bridge/records/face.h"

namespace engine {

// What the representative choice and the same-photo rule read of each face. An index beyond a list
// reads as score 0, area 0 or the empty photo key.
struct FaceNodeDetails {
  std::vector<float> scores;                             // detection score
  std::vector<const bridge::FaceDetection*> detections;  // only the box size is read
  std::vector<std::string_view> photo_keys;              // equal keys: the same photo

  float score(size_t face) const { return face < scores.size() ? scores[face] : 0.0f; }
  float area(size_t face) const;
  std::string_view photo_key(size_t face) const { return face < photo_keys.size() ? photo_keys[face] : std::string_view{}; }
};

struct FaceNodes {
  std::vector<std::span<const float>> features;  // embedding vectors; lengths may differ
  FaceNodeDetails details;
};

// The faces of the image results in photo order, and within a photo in face order: the global numbering
// the clusters' face indices use. Photos with fewer embeddings than faces give shorter feature lists.
FaceNodes collect_face_nodes(std::span<const bridge::ImageFaceResult> image_results);

// Appends one face node.
void add_face_node(FaceNodes& nodes, std::span<const float> feature, const bridge::FaceDetection& detection,
                   std::string_view photo_key);

}  // namespace engine
