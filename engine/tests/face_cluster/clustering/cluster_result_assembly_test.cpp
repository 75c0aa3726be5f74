// Isolated clusters, statistics and the result records of a finished clustering run.
#include <gtest/gtest.h>

#include <optional>

#include "face_cluster/clustering/cluster_fixtures.h"
#include "face_cluster/clustering/cluster_result_assembly.h"

namespace engine::testing {
namespace {

using Hash = std::optional<std::vector<uint64_t>>;

// A hash whose first word has the lowest `bits` bits set.
Hash hash_with_bits(int bits) {
  // Zero bits need their own branch, because shifting a 64-bit value by 64 is undefined. Five bits
  // give ~0 >> 59 = 0x1f.
  const uint64_t word = bits == 0 ? 0 : (~uint64_t{0} >> (64 - bits));
  // The other three words are the same in each hash, so two hashes differ by exactly the
  // difference of their bit counts: 3 and 6 bits are 3 apart.
  return std::vector<uint64_t>{word, 7, 7, 7};
}

// The number of one-component embeddings sets the number of faces, so zero gives a photo that
// takes up no face indices.
bridge::ImageFaceResult photo(std::string path, size_t faces, Hash hash) {
  bridge::ImageFaceResult image = image_result(std::move(path), std::vector<std::vector<float>>(faces, {1.0f}));
  image.phash = std::move(hash);
  return image;
}

bridge::FaceCluster cluster_of(std::vector<uint64_t> faces) {
  bridge::FaceCluster cluster;
  // The count is read before the list is moved from on the next line.
  cluster.face_count = faces.size();
  cluster.face_indices = std::move(faces);
  return cluster;
}

struct IsolatedCase {
  const char* name;
  std::vector<bridge::ImageFaceResult> photos;  // face i of the cluster is the i-th face overall
  std::vector<uint64_t> cluster;
  bool isolated;
};

class IsolatedClusters : public ::testing::TestWithParam<IsolatedCase> {};

// The cases below fix the rule. Faces from a single distinct photo are isolated even without a
// hash. Two to five photos are isolated only if each has a four-word hash and each pair differs by
// at most 5 bits; six photos are not, even when identical.
TEST_P(IsolatedClusters, OnePhotoOrANearIdenticalBurst) {
  const IsolatedCase& c = GetParam();
  std::vector<bridge::FaceCluster> clusters = {cluster_of(c.cluster)};
  clusters[0].is_isolated = !c.isolated;  // the flag is overwritten either way
  mark_isolated_clusters(clusters, c.photos);
  EXPECT_EQ(clusters[0].is_isolated, c.isolated);
  // Marking changes the flag only and leaves the face list as it was, including indices that match
  // no face.
  EXPECT_EQ(clusters[0].face_indices, c.cluster);
}

// Face indices run through the photos in order, so in repeated_path_later_hash faces 0 and 1
// belong to "a" and "b". The later "a" replaces the 40-bit hash with the 2-bit one, which is 2
// bits from "b" and passes; 40 bits would not. An index past the last face is skipped: {0, 9}
// still leaves photo "a", while {5, 9} leaves no photo and is not isolated.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsolatedClusters,
    ::testing::Values(
        IsolatedCase{"one_photo_without_hash", {photo("a", 3, std::nullopt)}, {0, 2}, true},
        IsolatedCase{"one_photo_with_hash", {photo("a", 2, hash_with_bits(0))}, {0, 1}, true},
        IsolatedCase{"two_photos_5_bits", {photo("a", 1, hash_with_bits(0)), photo("b", 1, hash_with_bits(5))}, {0, 1}, true},
        IsolatedCase{"two_photos_6_bits", {photo("a", 1, hash_with_bits(0)), photo("b", 1, hash_with_bits(6))}, {0, 1}, false},
        IsolatedCase{"one_hash_missing", {photo("a", 1, hash_with_bits(0)), photo("b", 1, std::nullopt)}, {0, 1}, false},
        IsolatedCase{"no_hash_at_all", {photo("a", 1, std::nullopt), photo("b", 1, std::nullopt)}, {0, 1}, false},
        IsolatedCase{"hash_of_three_words", {photo("a", 1, hash_with_bits(0)), photo("b", 1, std::vector<uint64_t>{0, 7, 7})}, {0, 1}, false},
        IsolatedCase{"five_identical_photos",
                     {photo("a", 1, hash_with_bits(1)), photo("b", 1, hash_with_bits(1)), photo("c", 1, hash_with_bits(1)),
                      photo("d", 1, hash_with_bits(1)), photo("e", 1, hash_with_bits(1))},
                     {0, 1, 2, 3, 4}, true},
        IsolatedCase{"six_identical_photos",
                     {photo("a", 1, hash_with_bits(1)), photo("b", 1, hash_with_bits(1)), photo("c", 1, hash_with_bits(1)),
                      photo("d", 1, hash_with_bits(1)), photo("e", 1, hash_with_bits(1)), photo("f", 1, hash_with_bits(1))},
                     {0, 1, 2, 3, 4, 5}, false},
        // A–B and B–C within 5 bits, A–C at 6.
        IsolatedCase{"every_pair_tested",
                     {photo("a", 1, hash_with_bits(0)), photo("b", 1, hash_with_bits(3)), photo("c", 1, hash_with_bits(6))},
                     {0, 1, 2}, false},
        // The same path twice counts as one photo, with the hash of its later occurrence.
        IsolatedCase{"repeated_path_later_hash",
                     {photo("a", 1, hash_with_bits(40)), photo("b", 1, hash_with_bits(0)), photo("a", 1, hash_with_bits(2))},
                     {0, 1}, true},
        IsolatedCase{"repeated_path_is_one_photo", {photo("a", 1, std::nullopt), photo("a", 1, std::nullopt)}, {0, 1}, true},
        IsolatedCase{"index_beyond_faces_ignored", {photo("a", 1, std::nullopt)}, {0, 9}, true},
        IsolatedCase{"no_known_face", {photo("a", 1, std::nullopt)}, {5, 9}, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct StatsCase {
  std::vector<uint64_t> sizes;
  bridge::ClusterStats stats;
};

class ClusterStatistics : public ::testing::TestWithParam<StatsCase> {};

TEST_P(ClusterStatistics, SumsCountsExtremesAndAverage) {
  std::vector<bridge::FaceCluster> clusters;
  for (uint64_t size : GetParam().sizes) {
    bridge::FaceCluster cluster;
    // Only the count is set and the index list stays empty, so the statistics have to come from
    // face_count.
    cluster.face_count = size;
    clusters.push_back(cluster);
  }
  // Exact equality works for the averages because 2.0, 4.0 and 3.5 have exact binary forms.
  EXPECT_EQ(compute_cluster_stats(clusters), GetParam().stats);
}

// The expected values are total faces, number of clusters, largest, smallest and average: sizes 2
// and 5 give 7, 2, 5, 2 and 7 / 2 = 3.5. With no clusters all are zero, the average included.
INSTANTIATE_TEST_SUITE_P(Cases, ClusterStatistics,
                         ::testing::Values(StatsCase{{}, {0, 0, 0, 0, 0.0}}, StatsCase{{3, 1, 2}, {6, 3, 3, 1, 2.0}},
                                           StatsCase{{4}, {4, 1, 4, 4, 4.0}}, StatsCase{{2, 5}, {7, 2, 5, 2, 3.5}}),
                         [](const auto& info) { return "sizes_" + std::to_string(info.index); });

TEST(ClusterResults, FullSummaryAndFailedForms) {
  std::vector<bridge::ImageFaceResult> photos = {photo("a", 2, std::nullopt), photo("b", 0, std::nullopt),
                                                 photo("c", 1, std::nullopt)};
  // Faces 0 and 1 lie in "a" and face 2 in "c", so the first cluster spans two photos.
  std::vector<bridge::FaceCluster> clusters = {cluster_of({0, 2}), cluster_of({1})};
  // Set beforehand so that the clearing has something to undo.
  clusters[1].is_noise = true;
  clear_unclassified_flags(clusters);
  EXPECT_FALSE(clusters[1].is_noise);

  const bridge::ClusterResult full = full_cluster_result(photos, clusters);
  EXPECT_TRUE(full.success);
  EXPECT_FALSE(full.error_message.has_value());
  // The photo without faces still counts as an image, while the faces add up as 2 + 0 + 1.
  EXPECT_EQ(full.total_images, 3u);
  EXPECT_EQ(full.total_faces, 3u);
  EXPECT_EQ(full.total_clusters, 2u);
  EXPECT_EQ(full.image_results, photos);
  EXPECT_EQ(full.clusters, clusters);
  EXPECT_EQ(full.stats, (bridge::ClusterStats{3, 2, 2, 1, 1.5}));

  // Whole records are compared, so fields not set here must keep their defaults: a summary carries
  // the face total in two places but no image results or clusters.
  bridge::ClusterResult summary;
  summary.success = true;
  summary.total_images = 3;
  summary.total_faces = 5;
  summary.stats.total_faces = 5;
  EXPECT_EQ(summary_cluster_result(3, 5), summary);

  // Only the message is set, so a failed result must match a default record in everything else.
  bridge::ClusterResult failed;
  failed.error_message = "已取消";
  EXPECT_EQ(failed_cluster_result("已取消"), failed);
}

}  // namespace
}  // namespace engine::testing
