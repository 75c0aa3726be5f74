/*
 * Builds the parallel per-face lists that clustering reads, either one face at a time or from
 * whole image results. Nothing heavy is copied: embeddings and paths are held as views and
 * detections as pointers, so the source records must stay in place while the nodes are used.
 */
#include "face_cluster/clustering/face_nodes.h"

namespace engine {

float FaceNodeDetails::area(size_t face) const {
  if (face >= detections.size()) return 0.0f;
  const bridge::FaceBox& box = detections[face]->box;
  return box.width * box.height;
}

void add_face_node(FaceNodes& nodes, std::span<const float> feature, const bridge::FaceDetection& detection,
                   std::string_view photo_key) {
  nodes.features.push_back(feature);
  nodes.details.scores.push_back(detection.score);
  nodes.details.detections.push_back(&detection);
  nodes.details.photo_keys.push_back(photo_key);
}

FaceNodes collect_face_nodes(std::span<const bridge::ImageFaceResult> image_results) {
  FaceNodes nodes;
  for (const bridge::ImageFaceResult& image : image_results) {
    // Embeddings and detections are walked separately, so a photo with two faces and one embedding
    // adds one feature but two detail entries. cluster_face_features compares the list lengths
    // before it uses them.
    for (const auto& embedding : image.embeddings) nodes.features.emplace_back(embedding);
    for (const bridge::FaceDetection& face : image.faces) {
      nodes.details.scores.push_back(face.score);
      nodes.details.detections.push_back(&face);
      nodes.details.photo_keys.emplace_back(image.image_path);
    }
  }
  return nodes;
}

}  // namespace engine
