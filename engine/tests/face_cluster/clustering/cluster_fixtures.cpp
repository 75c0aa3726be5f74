/*
 * Builds small synthetic face data so that clustering tests can run without images or a model.
 * Faces are either added row by row to a table, which then yields node lists in the same order, or
 * generated as noisy groups around random centres. Other helpers wrap embeddings into an image
 * record and reduce clusters to plain index lists for comparison.
 */
#include "face_cluster/clustering/cluster_fixtures.h"

#include <cmath>
#include <random>

namespace engine::testing {
namespace {

// Scales to length 1 in place. The vector must not be all zero, since the norm is the divisor.
void normalise(std::vector<float>& v) {
  double sum = 0;
  for (float x : v) sum += static_cast<double>(x) * x;
  const auto norm = static_cast<float>(std::sqrt(sum));
  for (float& x : v) x /= norm;
}

}  // namespace

bridge::FaceDetection detection(float width, float height, float score) {
  bridge::FaceDetection face;
  face.box = {1, 2, width, height};
  face.score = score;
  return face;
}

// The three vectors grow together, so index i names the same face in each of them.
void FaceTable::add(std::vector<float> feature, std::string photo, float width, float height, float score) {
  features.push_back(std::move(feature));
  detections.push_back(detection(width, height, score));
  photos.push_back(std::move(photo));
}

FaceNodes FaceTable::nodes() const {
  FaceNodes nodes;
  for (size_t i = 0; i < size(); ++i) add_face_node(nodes, features[i], detections[i], photos[i]);
  return nodes;
}

std::vector<float> axis_vector(size_t dim, size_t axis, float tilt) {
  std::vector<float> v(dim, 0.0f);
  v[axis] = 1.0f;
  // The axis wraps round: with dim 4, axis 3 tilts towards axis 0.
  v[(axis + 1) % dim] += tilt;
  return v;
}

std::vector<std::vector<float>> planted_embeddings(size_t clusters, size_t per_cluster, size_t dim, float spread,
                                                   uint32_t seed) {
  std::mt19937 random(seed);
  std::normal_distribution<float> gauss(0.0f, 1.0f);
  std::vector<std::vector<float>> out;
  for (size_t c = 0; c < clusters; ++c) {
    std::vector<float> centre(dim);
    for (float& x : centre) x = gauss(random);
    normalise(centre);
    for (size_t m = 0; m < per_cluster; ++m) {
      std::vector<float> v = centre;
      // Dividing by sqrt(dim) keeps the length of the whole noise vector near spread whatever the
      // dimension: at dim 100 and spread 0.5 each component varies by about 0.05.
      for (float& x : v) x += spread * gauss(random) / std::sqrt(static_cast<float>(dim));
      normalise(v);
      out.push_back(std::move(v));
    }
  }
  return out;
}

std::vector<std::vector<uint64_t>> members_of(const std::vector<bridge::FaceCluster>& clusters) {
  std::vector<std::vector<uint64_t>> members;
  for (const auto& cluster : clusters) members.push_back(cluster.face_indices);
  return members;
}

bridge::ImageFaceResult image_result(std::string path, std::vector<std::vector<float>> embeddings) {
  bridge::ImageFaceResult image;
  image.image_path = std::move(path);
  // Runs before the embeddings are moved away below, as their count sets the number of faces.
  for (size_t i = 0; i < embeddings.size(); ++i) image.faces.push_back(detection(10, 10, 0.9f));
  image.embeddings = std::move(embeddings);
  return image;
}

}  // namespace engine::testing
