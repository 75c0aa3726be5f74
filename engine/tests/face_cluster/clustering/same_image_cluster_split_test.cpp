// The same-photo split: clusters holding two faces of one photo become photo-exclusive groups.
#include <gtest/gtest.h>

#include <cmath>

#include "face_cluster/clustering/cluster_fixtures.h"
#include "face_cluster/clustering/same_image_cluster_split.h"
#include "support/log_capture.h"

namespace engine::testing {
namespace {

bridge::FaceCluster input_cluster(std::vector<uint64_t> faces, uint64_t representative, bool noise = false) {
  bridge::FaceCluster cluster;
  cluster.cluster_id = 77;
  cluster.representative_face_index = representative;
  cluster.face_count = faces.size();
  cluster.face_indices = std::move(faces);
  cluster.is_isolated = true;
  cluster.is_noise = noise;
  cluster.target_person_index = 4;
  return cluster;
}

// Output cluster: id, faces, representative, and whether it kept its input fields (flags, target).
struct Expected {
  uint64_t id;
  std::vector<uint64_t> faces;
  uint64_t representative;
  bool kept;
};

struct SplitCase {
  const char* name;
  std::vector<std::string> photos;  // per face index
  std::vector<float> areas;         // per face index (square boxes of that area)
  std::vector<float> scores;
  std::vector<bridge::FaceCluster> clusters;
  std::vector<Expected> expected;
};

class SameImageSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SameImageSplit, SplitsRepeatedPhotosSortsAndNumbers) {
  const SplitCase& c = GetParam();
  FaceTable table;
  for (size_t i = 0; i < c.photos.size(); ++i) {
    const float side = std::sqrt(c.areas[i]);
    table.add({1}, c.photos[i], side, side, c.scores[i]);
  }
  const auto out = split_same_image_clusters(c.clusters, table.nodes().details);
  ASSERT_EQ(out.size(), c.expected.size());
  uint64_t faces_in = 0;
  uint64_t faces_out = 0;
  for (const auto& cluster : c.clusters) faces_in += cluster.face_count;
  for (size_t i = 0; i < out.size(); ++i) {
    const Expected& e = c.expected[i];
    EXPECT_EQ(out[i].cluster_id, e.id);
    EXPECT_EQ(out[i].face_indices, e.faces) << i;
    EXPECT_EQ(out[i].representative_face_index, e.representative) << i;
    EXPECT_EQ(out[i].face_count, e.faces.size());
    EXPECT_EQ(out[i].is_isolated, e.kept);
    EXPECT_EQ(out[i].target_person_index.has_value(), e.kept);
    if (!e.kept) {
      EXPECT_FALSE(out[i].is_noise);
    }
    faces_out += out[i].face_count;
  }
  EXPECT_EQ(faces_out, faces_in);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SameImageSplit,
    ::testing::Values(
        SplitCase{"a_b_c_with_a_c_on_one_photo",
                  {"P", "Q", "P"}, {100, 100, 100}, {0.9f, 0.9f, 0.9f},
                  {input_cluster({0, 1, 2}, 0)},
                  {{0, {0, 1}, 1, false}, {1, {2}, 2, false}}},
        SplitCase{"four_faces_of_one_photo",
                  {"P", "P", "P", "P"}, {1, 2, 3, 4}, {0.9f, 0.9f, 0.9f, 0.9f},
                  {input_cluster({0, 1, 2, 3}, 3)},
                  {{0, {0}, 0, false}, {1, {1}, 1, false}, {2, {2}, 2, false}, {3, {3}, 3, false}}},
        SplitCase{"unsplit_clusters_keep_fields_and_sort",
                  {"A", "B", "C"}, {1, 1, 1}, {0.9f, 0.9f, 0.9f},
                  {input_cluster({0}, 0), input_cluster({1, 2}, 2)},
                  {{0, {1, 2}, 2, true}, {1, {0}, 0, true}}},
        // Groups [x, y] of equal area and score pick y; the stable sort keeps equal sizes in place.
        SplitCase{"tie_goes_to_later_face",
                  {"P", "Q", "P", "Q"}, {9, 9, 9, 9}, {0.5f, 0.5f, 0.5f, 0.5f},
                  {input_cluster({0, 1, 2, 3}, 0)},
                  {{0, {0, 1}, 1, false}, {1, {2, 3}, 3, false}}},
        SplitCase{"faces_join_the_first_free_group",
                  {"P", "Q", "Q", "P", "R"}, {1, 50, 40, 2, 30}, {0.9f, 0.9f, 0.9f, 0.9f, 0.9f},
                  {input_cluster({0, 1, 2, 3, 4}, 0)},
                  {{0, {0, 1, 4}, 1, false}, {1, {2, 3}, 2, false}}},
        SplitCase{"noise_cluster_split_like_any",
                  {"P", "P"}, {1, 1}, {0.9f, 0.9f},
                  {input_cluster({0, 1}, 0, true)},
                  {{0, {0}, 0, false}, {1, {1}, 1, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SameImageSplitEdges, FacesWithoutPhotoKeyShareTheEmptyKey) {
  FaceTable table;
  table.add({1}, "P");
  const auto out = split_same_image_clusters({input_cluster({0, 5, 6}, 0)}, table.nodes().details);
  EXPECT_EQ(members_of(out), (std::vector<std::vector<uint64_t>>{{0, 5}, {6}}));
}

TEST(SameImageSplitEdges, LogsOnlyWhenTheCountChanges) {
  FaceTable table;
  table.add({1}, "P");
  table.add({1}, "P");
  table.add({1}, "Q");
  LogCapture log;
  EXPECT_TRUE(split_same_image_clusters({}, table.nodes().details).empty());
  const auto single = split_same_image_clusters({input_cluster({2}, 2)}, table.nodes().details);
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0].cluster_id, 0u);
  EXPECT_TRUE(log.lines_containing("同图互斥拆簇").empty());

  split_same_image_clusters({input_cluster({0, 1}, 0), input_cluster({2}, 2)}, table.nodes().details);
  EXPECT_EQ(log.lines_containing("同图互斥拆簇"),
            std::vector<std::string>{"[INFO] vexilo_ai_native::optimal_group_photo::ogp_clustering - [ogp_cluster] 同图互斥拆簇: 2 -> 3 簇"});
}

}  // namespace
}  // namespace engine::testing
