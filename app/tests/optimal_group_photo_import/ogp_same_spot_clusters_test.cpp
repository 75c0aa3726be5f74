// Persons of a burst joined by the place their faces take on shots of one framing.
#include <gtest/gtest.h>

#include "ogp_shut_eye_burst.h"
#include "optimal_group_photo/service/import/ogp_same_spot_clusters.h"

namespace ogp_import_test {
namespace {

using Faces = std::vector<std::uint64_t>;

std::vector<Faces> facesOfPersons(const bridge::ClusterResult& result) {
  std::vector<Faces> persons;
  for (const bridge::FaceCluster& cluster : result.clusters) persons.push_back(cluster.face_indices);
  return persons;
}

struct SameSpotCase {
  const char* name;
  OgpShutEyeBurstOptions burst;
  bool joined;
};

void PrintTo(const SameSpotCase& c, std::ostream* out) { *out << c.name; }

class SameSpotJoinTest : public testing::TestWithParam<SameSpotCase> {};

TEST_P(SameSpotJoinTest, AShutEyedFaceJoinsThePersonInItsPlaceOnlyWhenAlikeAndOnTheSameFraming) {
  bridge::ClusterResult result = shutEyeBurstClusters(shutEyeBurstShots(QStringLiteral("/shots"), GetParam().burst));
  const bridge::ClusterResult before = result;

  ogpJoinSameSpotClusters(result);

  if (!GetParam().joined) {
    EXPECT_EQ(result, before);
    return;
  }
  EXPECT_EQ(facesOfPersons(result), (std::vector<Faces>{{0, 2, 4, 6}, {1, 3, 5, 7}}));
  EXPECT_EQ(result.total_clusters, 2u);
  EXPECT_EQ(result.total_faces, 8u);
  EXPECT_EQ(result.stats, (bridge::ClusterStats{8, 2, 4, 4, 4.0}));
  // The joined person keeps the id and representative of her open-eyed faces, and is no longer seen on
  // one photo only.
  EXPECT_EQ(result.clusters[0].cluster_id, 0u);
  EXPECT_EQ(result.clusters[0].representative_face_index, 2u);
  EXPECT_EQ(result.clusters[0].face_count, 4u);
  EXPECT_FALSE(result.clusters[0].is_isolated);
}

INSTANTIATE_TEST_SUITE_P(
    Burst, SameSpotJoinTest,
    testing::Values(SameSpotCase{"shut_eyes_under_the_threshold", {}, true},
                    SameSpotCase{"a_weak_likeness_still_alike", {0.41, 0, 4000, 3000}, true},
                    SameSpotCase{"the_same_framing_at_half_the_size", {kShutEyeLikeness, 0, 2000, 1500}, true},
                    SameSpotCase{"a_stranger_in_her_place", {0.3, 0, 4000, 3000}, false},
                    SameSpotCase{"alike_but_a_box_width_aside", {kShutEyeLikeness, 400, 4000, 3000}, false},
                    SameSpotCase{"alike_on_a_shot_of_another_shape", {kShutEyeLikeness, 0, 4000, 4000}, false}),
    [](const testing::TestParamInfo<SameSpotCase>& info) { return info.param.name; });

TEST(SameSpotJoin, PersonsSharingAPhotoTheGroupOfUnplacedFacesAndPhotosWithoutSizeStayApart) {
  // Clustering took B's first face for A's: A's person then holds a face of the first shot, so neither the
  // shut-eyed A there nor B's person on the other shots can join it.
  bridge::ClusterResult shared = shutEyeBurstClusters(shutEyeBurstShots(QStringLiteral("/shots")));
  shared.clusters[0].face_indices = {1, 2, 4, 6};  // B's first face taken for A's
  shared.clusters[1].face_indices = {3, 5, 7};
  const bridge::ClusterResult sharedBefore = shared;
  ogpJoinSameSpotClusters(shared);
  EXPECT_EQ(shared, sharedBefore);

  bridge::ClusterResult noise = shutEyeBurstClusters(shutEyeBurstShots(QStringLiteral("/shots")));
  noise.clusters[2].is_noise = true;
  const bridge::ClusterResult noiseBefore = noise;
  ogpJoinSameSpotClusters(noise);
  EXPECT_EQ(noise, noiseBefore);

  bridge::ClusterResult unsized = shutEyeBurstClusters(shutEyeBurstShots(QStringLiteral("/shots")));
  unsized.image_results[0].width.reset();
  const bridge::ClusterResult unsizedBefore = unsized;
  ogpJoinSameSpotClusters(unsized);
  EXPECT_EQ(unsized, unsizedBefore);
}

TEST(SameSpotJoin, AJoinedPersonOnNearIdenticalShotsStaysIsolated) {
  // Four shots whose hashes differ in a bit or two: the joined person is still seen on near-identical shots only.
  bridge::ClusterResult result = shutEyeBurstClusters(shutEyeBurstShots(QStringLiteral("/shots")));
  for (std::size_t s = 0; s < result.image_results.size(); ++s) {
    result.image_results[s].phash = std::vector<std::uint64_t>{s, 0, 0, 0};
  }
  ogpJoinSameSpotClusters(result);
  ASSERT_EQ(result.clusters.size(), 2u);
  EXPECT_TRUE(result.clusters[0].is_isolated);
  // B's untouched person keeps the engine's mark.
  EXPECT_FALSE(result.clusters[1].is_isolated);
}

}  // namespace
}  // namespace ogp_import_test
