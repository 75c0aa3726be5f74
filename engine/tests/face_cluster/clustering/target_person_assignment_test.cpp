// Target persons: mixed clustering of references and faces, one cluster per person at most, the rest
// unclassified.
#include <gtest/gtest.h>

#include <chrono>

#include "face_cluster/clustering/cluster_fixtures.h"
#include "face_cluster/clustering/target_person_assignment.h"

namespace engine::testing {
namespace {

constexpr size_t kDim = 8;
constexpr double kThreshold = 0.9;

std::vector<float> person(size_t axis, float tilt = 0.0f) { return axis_vector(kDim, axis, tilt); }

TargetPersonAssignment assign(const std::vector<std::vector<float>>& targets,
                              std::vector<bridge::ImageFaceResult> photos) {
  auto result = assign_faces_to_target_persons(targets, std::move(photos), kThreshold, std::chrono::steady_clock::now());
  if (!result) throw std::runtime_error(result.error().text());
  return std::move(*result);
}

uint64_t face_total(const TargetPersonAssignment& result) {
  uint64_t total = 0;
  for (const auto& cluster : result.clusters) total += cluster.face_count;
  return total;
}

TEST(TargetPersonAssignment, OneTargetOneMatchingFace) {
  const auto result = assign({person(0)}, {image_result("a.jpg", {person(0, 0.05f)})});
  ASSERT_EQ(result.clusters.size(), 1u);
  EXPECT_EQ(result.target_cluster_count, 1u);
  const auto& cluster = result.clusters[0];
  EXPECT_EQ(cluster.cluster_id, 0u);
  EXPECT_EQ(cluster.face_indices, std::vector<uint64_t>{0});
  EXPECT_EQ(cluster.representative_face_index, 0u);
  EXPECT_EQ(cluster.face_count, 1u);
  EXPECT_EQ(cluster.target_person_index, std::optional<uint64_t>{0});
  EXPECT_FALSE(cluster.is_isolated);
  EXPECT_FALSE(cluster.is_noise);
}

TEST(TargetPersonAssignment, UnmatchedTargetsGetNoClusterAndUnmatchedFacesGoUnclassified) {
  // Target 0 matches nothing; target 1 matches faces 1 and 3; faces 0 and 2 are a person of their own.
  const auto result = assign({person(0), person(2)},
                             {image_result("a.jpg", {person(4), person(2, 0.05f)}), image_result("b.jpg", {}),
                              image_result("c.jpg", {person(4, 0.05f), person(2, 0.1f)})});
  ASSERT_EQ(result.clusters.size(), 2u);
  EXPECT_EQ(result.target_cluster_count, 1u);
  EXPECT_EQ(result.clusters[0].face_indices, (std::vector<uint64_t>{1, 3}));
  EXPECT_EQ(result.clusters[0].target_person_index, std::optional<uint64_t>{1});
  const auto& unclassified = result.clusters[1];
  EXPECT_EQ(unclassified.cluster_id, 1u);
  EXPECT_EQ(unclassified.face_indices, (std::vector<uint64_t>{0, 2}));
  EXPECT_TRUE(unclassified.is_isolated);
  EXPECT_TRUE(unclassified.is_noise);
  EXPECT_FALSE(unclassified.target_person_index.has_value());
  // The photo without faces is left out; the numbering of the faces is unchanged.
  ASSERT_EQ(result.kept_image_results.size(), 2u);
  EXPECT_EQ(result.kept_image_results[0].image_path, "a.jpg");
  EXPECT_EQ(result.kept_image_results[1].image_path, "c.jpg");
  EXPECT_EQ(face_total(result), 4u);
}

TEST(TargetPersonAssignment, NoTargetMatchesAnyFace) {
  const auto result = assign({person(0)}, {image_result("a.jpg", {person(3), person(5)})});
  EXPECT_EQ(result.target_cluster_count, 0u);
  ASSERT_EQ(result.clusters.size(), 1u);
  EXPECT_EQ(result.clusters[0].face_indices, (std::vector<uint64_t>{0, 1}));
  EXPECT_EQ(result.clusters[0].cluster_id, 0u);
  EXPECT_TRUE(result.clusters[0].is_noise);
}

TEST(TargetPersonAssignment, TwoSimilarTargetsShareOneClusterThatGoesToTheFirst) {
  const auto result = assign({person(1, 0.02f), person(1)}, {image_result("a.jpg", {person(1, 0.04f)})});
  ASSERT_EQ(result.clusters.size(), 1u);
  EXPECT_EQ(result.target_cluster_count, 1u);
  EXPECT_EQ(result.clusters[0].target_person_index, std::optional<uint64_t>{0});
}

TEST(TargetPersonAssignment, TwoFacesOfOnePhotoNeverBothJoinTheTarget) {
  // Both faces of a.jpg resemble the target; the split keeps them apart and one goes unclassified.
  const auto result = assign({person(0)}, {image_result("a.jpg", {person(0, 0.01f), person(0, 0.02f)}),
                                           image_result("b.jpg", {person(0, 0.03f)})});
  ASSERT_EQ(result.clusters.size(), 2u);
  EXPECT_EQ(result.target_cluster_count, 1u);
  const auto& target = result.clusters[0].face_indices;
  EXPECT_EQ(target.size(), 2u);
  EXPECT_TRUE(std::find(target.begin(), target.end(), 2) != target.end());
  EXPECT_EQ(result.clusters[1].face_count, 1u);
  EXPECT_TRUE(result.clusters[1].is_noise);
  EXPECT_EQ(face_total(result), 3u);
}

TEST(TargetPersonAssignment, EveryTargetWithItsOwnPersonAndNoUnclassified) {
  const auto result = assign({person(0), person(3), person(6)},
                             {image_result("a.jpg", {person(6, 0.05f), person(0, 0.05f)}),
                              image_result("b.jpg", {person(3, 0.05f), person(0, 0.1f)})});
  EXPECT_EQ(result.target_cluster_count, 3u);
  ASSERT_EQ(result.clusters.size(), 3u);
  std::map<uint64_t, std::vector<uint64_t>> by_target;
  for (size_t i = 0; i < result.clusters.size(); ++i) {
    EXPECT_EQ(result.clusters[i].cluster_id, i);
    by_target[result.clusters[i].target_person_index.value()] = result.clusters[i].face_indices;
  }
  EXPECT_EQ(by_target, (std::map<uint64_t, std::vector<uint64_t>>{{0, {1, 3}}, {1, {2}}, {2, {0}}}));
  EXPECT_EQ(face_total(result), 4u);
}

TEST(TargetPersonAssignment, EmptyFirstTargetEmbeddingFails) {
  const auto result = assign_faces_to_target_persons(std::vector<std::vector<float>>{{}, person(0)},
                                                     {image_result("a.jpg", {person(0)})}, kThreshold,
                                                     std::chrono::steady_clock::now());
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().text(), "特征向量为空");
}

}  // namespace
}  // namespace engine::testing
