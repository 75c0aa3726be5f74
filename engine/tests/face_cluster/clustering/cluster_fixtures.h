// Faces for clustering tests: owned embeddings, detections and photo paths, and the node lists over them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "bridge/records/cluster.h"
#include "bridge/records/face.h"
#include "face_cluster/clustering/face_nodes.h"

namespace engine::testing {

bridge::FaceDetection detection(float width, float height, float score);

struct FaceTable {
  std::vector<std::vector<float>> features;
  std::vector<bridge::FaceDetection> detections;
  std::vector<std::string> photos;

  // A face with a 10 × 10 box and score 0.9 unless given.
  void add(std::vector<float> feature, std::string photo, float width = 10, float height = 10, float score = 0.9f);
  size_t size() const { return features.size(); }
  FaceNodes nodes() const;
};

// Unit vector along axis `axis` of `dim`, tilted by `tilt` towards axis (axis + 1) % dim.
std::vector<float> axis_vector(size_t dim, size_t axis, float tilt = 0.0f);

// `count` unit vectors in `dim` dimensions: `clusters` random centres, each member its centre plus noise of
// the given spread, normalised. Members of one centre are consecutive. Deterministic for a seed.
std::vector<std::vector<float>> planted_embeddings(size_t clusters, size_t per_cluster, size_t dim, float spread,
                                                   uint32_t seed);

// The face index lists of the clusters, for comparing partitions.
std::vector<std::vector<uint64_t>> members_of(const std::vector<bridge::FaceCluster>& clusters);

// An image result with `faces` faces (boxes 10 × 10 score 0.9) and one embedding per face.
bridge::ImageFaceResult image_result(std::string path, std::vector<std::vector<float>> embeddings);

}  // namespace engine::testing
