// Label-propagation clustering: input checks, the similarity graph (blocked and plain paths agree with a
// reference), the vote, planted persons, ordering, determinism and the representative face.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <set>

#include "face_cluster/clustering/cluster_fixtures.h"
#include "face_cluster/clustering/label_propagation.h"
#include "face_cluster/clustering/representative_face.h"

namespace engine::testing {
namespace {

// The graph as the rules define it, one pair at a time.
AdjacencyLists reference_graph(const std::vector<std::vector<float>>& features, double threshold) {
  const size_t n = features.size();
  std::vector<float> norms;
  for (const auto& f : features) {
    float sum = 0;
    for (float x : f) sum += x * x;
    norms.push_back(std::sqrt(sum));
  }
  AdjacencyLists graph(n);
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      if (norms[i] == 0 || norms[j] == 0) continue;
      float dot = 0;
      for (size_t k = 0; k < std::min(features[i].size(), features[j].size()); ++k) dot += features[j][k] * features[i][k];
      const float similarity = dot / (norms[j] * norms[i]);
      if (static_cast<double>(similarity) >= threshold) {
        graph[i].push_back(j);
        graph[j].push_back(i);
      }
    }
  }
  for (auto& list : graph) std::sort(list.begin(), list.end());
  return graph;
}

std::vector<std::span<const float>> spans_of(const std::vector<std::vector<float>>& features) {
  return {features.begin(), features.end()};
}

struct InputCase {
  const char* name;
  size_t scores;
  size_t detections;
  size_t keys;
  std::string error;
};

class ClusterInputChecks : public ::testing::TestWithParam<InputCase> {};

TEST_P(ClusterInputChecks, RefusesListsOfUnequalLengthBeforeAnyWork) {
  const InputCase& c = GetParam();
  FaceTable table;
  for (int i = 0; i < 3; ++i) table.add({1, 0}, "p" + std::to_string(i));
  FaceNodes nodes = table.nodes();
  nodes.details.scores.resize(c.scores);
  nodes.details.detections.resize(c.detections);
  nodes.details.photo_keys.resize(c.keys);
  const auto result = cluster_face_features(nodes, 0.5);
  if (c.error.empty()) {
    ASSERT_TRUE(result.has_value());
  } else {
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().text(), c.error);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, ClusterInputChecks,
    ::testing::Values(InputCase{"equal", 3, 3, 3, ""},
                      InputCase{"scores", 2, 3, 3,
                                "数据长度不一致: features=3, confidences=2, detections=3, face_index_to_image=3"},
                      InputCase{"all", 4, 1, 0,
                                "数据长度不一致: features=3, confidences=4, detections=1, face_index_to_image=0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClusterFaceFeatures, EmptyAndSingleInputs) {
  EXPECT_TRUE(cluster_face_features(FaceNodes{}, 0.5).value().empty());

  FaceTable one;
  one.add({0.3f, 0.4f}, "a");
  const auto single = cluster_face_features(one.nodes(), 0.5).value();
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0].face_indices, std::vector<uint64_t>{0});
  EXPECT_EQ(single[0].representative_face_index, 0u);
  EXPECT_EQ(single[0].face_count, 1u);
  EXPECT_EQ(single[0].cluster_id, 0u);
  EXPECT_FALSE(single[0].target_person_index.has_value());
}

TEST(ClusterFaceFeatures, EmptyFirstVectorFailsButALaterOneStaysAlone) {
  FaceTable first;
  first.add({}, "a");
  first.add({1, 0}, "b");
  EXPECT_EQ(cluster_face_features(first.nodes(), 0.5).error().text(), "特征向量为空");

  FaceTable later;
  later.add({1, 0}, "a");
  later.add({1, 0.01f}, "b");
  later.add({}, "c");
  const auto clusters = cluster_face_features(later.nodes(), 0.5).value();
  EXPECT_EQ(members_of(clusters), (std::vector<std::vector<uint64_t>>{{0, 1}, {2}}));
}

TEST(SimilarityGraph, ThresholdEqualToTheSimilarityLinks) {
  const std::vector<std::vector<float>> features = {{1, 0}, {1, 1}};
  const float exact = 1.0f / (std::sqrt(2.0f) * 1.0f);
  const double at = static_cast<double>(exact);
  EXPECT_EQ(build_similarity_graph(spans_of(features), at), (AdjacencyLists{{1}, {0}}));
  EXPECT_EQ(build_similarity_graph(spans_of(features), std::nextafter(at, 2.0)), (AdjacencyLists{{}, {}}));
}

TEST(SimilarityGraph, ZeroNotANumberAndShorterVectors) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<std::vector<float>> features = {
      {1, 0, 0},    // 0
      {0, 0, 0},    // 1: zero norm, never linked
      {1, 0},       // 2: compared over its two components, identical to 0
      {nan, 1, 0},  // 3: every similarity is NaN
      {1, 0, 0.1f}, // 4: its norm counts every component, the dot product the shared ones
      {1, 0, 5},    // 5: similar to 2 over the shared components, but not by its norm
  };
  const AdjacencyLists expected = {{2, 4}, {}, {0, 4}, {}, {0, 2}, {}};
  EXPECT_EQ(build_similarity_graph(spans_of(features), 0.9), expected);
  EXPECT_EQ(build_similarity_graph(spans_of(features), 0.9), reference_graph(features, 0.9));
}

TEST(SimilarityGraph, BlockedPathMatchesThePairwiseRuleExactly) {
  // 203 faces (not a multiple of the tile sizes) in 37 dimensions; thresholds where many similarities lie
  // close by, so a dot product summed in another order would flip links.
  auto features = planted_embeddings(29, 7, 37, 1.2f, 7);
  features[5].assign(37, 0.0f);
  for (double threshold : {0.3, 0.55, 0.8, 0.95}) {
    EXPECT_EQ(build_similarity_graph(spans_of(features), threshold), reference_graph(features, threshold)) << threshold;
  }
  features[11].resize(30);  // unequal lengths take the plain path
  EXPECT_EQ(build_similarity_graph(spans_of(features), 0.55), reference_graph(features, 0.55));
}

struct VoteCase {
  std::vector<size_t> neighbour_labels;
  size_t winner;
};

class LabelVote : public ::testing::TestWithParam<VoteCase> {};

TEST_P(LabelVote, MostFrequentLabelThenSmallest) {
  const VoteCase& c = GetParam();
  // Neighbour k carries label neighbour_labels[k]; the counters are reused by a second vote.
  std::vector<size_t> labels(20, 0);
  std::vector<size_t> neighbours;
  for (size_t k = 0; k < c.neighbour_labels.size(); ++k) {
    labels[10 + k] = c.neighbour_labels[k];
    neighbours.push_back(10 + k);
  }
  LabelVotes votes(20);
  EXPECT_EQ(vote_label(neighbours, labels, votes), c.winner);
  EXPECT_EQ(vote_label(neighbours, labels, votes), c.winner);
}

INSTANTIATE_TEST_SUITE_P(Votes, LabelVote,
                         ::testing::Values(VoteCase{{7, 3}, 3}, VoteCase{{7, 7, 3}, 7}, VoteCase{{5}, 5},
                                           VoteCase{{2, 9, 9, 2, 4}, 2}, VoteCase{{9, 4, 9, 4, 4}, 4}),
                         [](const auto& info) { return "case_" + std::to_string(info.index); });

TEST(PropagateLabels, LinkedPairsJoinAndUnlinkedFacesKeepTheirOwnLabel) {
  const AdjacencyLists graph = {{1}, {0}, {}, {4}, {3}};
  const std::vector<size_t> labels = propagate_labels(graph);
  EXPECT_EQ(labels[0], labels[1]);
  EXPECT_EQ(labels[2], 2u);
  EXPECT_EQ(labels[3], labels[4]);
  EXPECT_NE(labels[0], labels[3]);
  for (size_t i : {0, 1}) EXPECT_TRUE(labels[i] == 0 || labels[i] == 1);
}

TEST(PropagateLabels, AFaceBetweenTwoEqualGroupsTakesTheSmallerLabel) {
  // Cliques {0,1,2,3} and {5,6,7,8}; face 4 is linked to 3 and 5 once each.
  AdjacencyLists graph(9);
  auto link = [&](size_t a, size_t b) {
    graph[a].push_back(b);
    graph[b].push_back(a);
  };
  for (size_t a : {0, 1, 2, 3})
    for (size_t b : {0, 1, 2, 3})
      if (a < b) link(a, b);
  for (size_t a : {5, 6, 7, 8})
    for (size_t b : {5, 6, 7, 8})
      if (a < b) link(a, b);
  link(3, 4);
  link(4, 5);
  for (auto& list : graph) std::sort(list.begin(), list.end());
  const std::vector<size_t> labels = propagate_labels(graph);
  EXPECT_EQ(labels[0], labels[3]);
  EXPECT_EQ(labels[5], labels[8]);
  EXPECT_NE(labels[0], labels[5]);
  EXPECT_EQ(labels[4], std::min(labels[3], labels[5]));
}

TEST(ClusterFaceFeatures, FindsPlantedPersonsSortedBySizeAndIsDeterministic) {
  // Persons of sizes 6, 4, 4, 1 (as consecutive faces) in 64 dimensions, far apart.
  FaceTable table;
  const std::vector<size_t> sizes = {4, 6, 1, 4};
  const auto centres = planted_embeddings(sizes.size(), 1, 64, 0.0f, 3);
  std::mt19937 random(5);
  std::normal_distribution<float> noise(0.0f, 0.02f);
  for (size_t p = 0; p < sizes.size(); ++p) {
    for (size_t m = 0; m < sizes[p]; ++m) {
      std::vector<float> v = centres[p];
      for (float& x : v) x += noise(random);
      table.add(v, "photo" + std::to_string(table.size()));
    }
  }
  const auto first = cluster_face_features(table.nodes(), 0.8).value();
  // Size order; the two clusters of 4 by their smallest face (0 before 11).
  EXPECT_EQ(members_of(first), (std::vector<std::vector<uint64_t>>{
                                   {4, 5, 6, 7, 8, 9}, {0, 1, 2, 3}, {11, 12, 13, 14}, {10}}));
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].cluster_id, i);
    EXPECT_EQ(first[i].face_count, first[i].face_indices.size());
    EXPECT_FALSE(first[i].is_isolated);
    EXPECT_FALSE(first[i].is_noise);
  }
  EXPECT_EQ(cluster_face_features(table.nodes(), 0.8).value(), first);
}

TEST(ClusterFaceFeatures, RepeatedCallsOnOverlappingGroupsGiveIdenticalResults) {
  // Loose, overlapping groups make the outcome depend on the visiting order: it must still repeat.
  FaceTable table;
  const auto features = planted_embeddings(40, 8, 24, 2.5f, 11);
  for (size_t i = 0; i < features.size(); ++i) table.add(features[i], "p" + std::to_string(i % 37));
  const auto first = cluster_face_features(table.nodes(), 0.35).value();
  std::set<uint64_t> seen;
  uint64_t total = 0;
  for (const auto& cluster : first) {
    total += cluster.face_count;
    seen.insert(cluster.face_indices.begin(), cluster.face_indices.end());
    EXPECT_TRUE(std::is_sorted(cluster.face_indices.begin(), cluster.face_indices.end()));
  }
  EXPECT_EQ(total, features.size());
  EXPECT_EQ(seen.size(), features.size());
  for (int run = 0; run < 3; ++run) EXPECT_EQ(cluster_face_features(table.nodes(), 0.35).value(), first);
}

struct RepresentativeCase {
  const char* name;
  // Per member: photo, width, height, score.
  std::vector<std::tuple<std::string, float, float, float>> faces;
  uint64_t representative;
};

class RepresentativeFace : public ::testing::TestWithParam<RepresentativeCase> {};

TEST_P(RepresentativeFace, AloneThenAreaThenScoreThenLater) {
  const RepresentativeCase& c = GetParam();
  FaceTable table;
  for (const auto& [photo, w, h, score] : c.faces) table.add({1, 0}, photo, w, h, score);
  const auto clusters = cluster_face_features(table.nodes(), 0.5).value();
  ASSERT_EQ(clusters.size(), 1u);
  EXPECT_EQ(clusters[0].representative_face_index, c.representative);
}

const float kNan = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Rules, RepresentativeFace,
    ::testing::Values(
        RepresentativeCase{"alone_beats_larger", {{"A", 20, 20, 0.9f}, {"A", 30, 30, 0.9f}, {"B", 5, 5, 0.1f}}, 2},
        RepresentativeCase{"larger_box", {{"A", 10, 10, 0.99f}, {"B", 11, 10, 0.5f}, {"C", 10, 10, 0.9f}}, 1},
        RepresentativeCase{"higher_score", {{"A", 10, 10, 0.7f}, {"B", 10, 10, 0.8f}, {"C", 10, 10, 0.6f}}, 1},
        RepresentativeCase{"full_tie_later", {{"A", 10, 10, 0.8f}, {"B", 10, 10, 0.8f}}, 1},
        RepresentativeCase{"nan_area_keeps_higher_score", {{"A", kNan, 10, 0.6f}, {"B", 10, 10, 0.5f}}, 0},
        RepresentativeCase{"nan_area_yields_to_higher_score", {{"A", kNan, 10, 0.5f}, {"B", 10, 10, 0.6f}}, 1},
        RepresentativeCase{"none_alone", {{"A", 10, 10, 0.5f}, {"A", 12, 10, 0.5f}}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine::testing
