// The one-to-one matching of single photos to group faces on hand-made embeddings: contested photos,
// the 0.5 threshold exactly and just below, empty and malformed stored embeddings, and the face that
// stands for a photo of several people.
#include <gtest/gtest.h>

#include <vector>

#include "group_photo_roster/data/gpr_blobs.h"
#include "group_photo_roster/service/gpr_id_matching.h"

namespace gpr_id_matching_test {
namespace {

using Faces = std::vector<std::vector<float>>;
using Photos = std::vector<std::vector<double>>;

GprFaceAssignment to(std::size_t photo, double similarity) { return {photo, similarity}; }
const GprFaceAssignment kUnbound{};

TEST(GprIdMatching, EachPhotoGoesToTheFaceItResemblesMostAndNoFaceTakesTwo) {
  struct Case {
    const char* name;
    Faces faces;
    Photos photos;
    std::vector<GprFaceAssignment> expected;
  };
  // Face 0 resembles photo 0 more than face 1 does; face 1 then takes its next photo, when it is close enough.
  const Case cases[] = {
      {"the contested photo to the closer face, the other face to its next",
       {{1, 0, 0, 0}, {1, 1, 0, 0}},
       {{1, 0.1, 0, 0}, {0, 1, 0, 0}},
       {to(0, gprCosineSimilarity({1, 0, 0, 0}, {1, 0.1, 0, 0})), to(1, gprCosineSimilarity({1, 1, 0, 0}, {0, 1, 0, 0}))}},
      {"the other face unbound when its next photo is too far",
       {{1, 0.1, 0, 0}, {1, 0.3, 0, 0}},
       {{1, 0.1, 0, 0}, {0, 0, 1, 0}},
       {to(0, gprCosineSimilarity({1, 0.1, 0, 0}, {1, 0.1, 0, 0})), kUnbound}},
      {"exactly 0.5 binds", {{1, 1, 1, 1}}, {{1, 0, 0, 0}}, {to(0, 0.5)}},
      {"just below 0.5 never binds", {{1, 1, 1, 1}}, {{1, -0.001, 0, 0}}, {kUnbound}},
      {"an empty face embedding never binds", {{}, {0, 0, 1, 0}}, {{0, 0, 1, 0}}, {kUnbound, to(0, 1)}},
      {"embeddings of another length never bind", {{1, 0, 0}}, {{1, 0, 0, 0}}, {kUnbound}},
      {"a zero embedding never binds", {{0, 0, 0, 0}}, {{1, 0, 0, 0}}, {kUnbound}},
      {"no photos", {{1, 0, 0, 0}}, {}, {kUnbound}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(gprUniquePhotoPerFace(c.faces, c.photos), c.expected);
  }
}

TEST(GprIdMatching, TheSimilarityCountsEveryValueWhateverTheLength) {
  struct Case {
    const char* name;
    std::vector<float> face;
    std::vector<double> photo;
    double expected;
  };
  const Case cases[] = {
      {"seven values, reversed: 84 / 140", {1, 2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3, 2, 1}, 0.6},
      {"only the last of nine values set", {0, 0, 0, 0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 2}, 1},
      {"the last of nine opposed", {0, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0, 0, 1, 0, 0, 0, -1}, 0},
      {"three values", {3, 0, 4}, {3, 0, 4}, 1},
      {"one value each, opposed", {2}, {-5}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(gprCosineSimilarity(c.face, c.photo), c.expected, 1e-12);
  }
  // The matching uses the same measure: the only photo at 0.6 binds with that similarity.
  const std::vector<GprFaceAssignment> assigned = gprUniquePhotoPerFace({cases[0].face}, {cases[0].photo});
  ASSERT_EQ(assigned.size(), 1u);
  EXPECT_EQ(assigned[0].photo, 0u);
  EXPECT_NEAR(assigned[0].similarity, 0.6, 1e-12);
}

TEST(GprIdMatching, EqualPairsAreTakenFaceByFaceThenPhotoByPhotoInAWholeRoster) {
  // Sixty faces and sixty photos that all look alike: every pair is equal, so the listing order decides,
  // and face i takes photo i.
  const Faces faces(60, std::vector<float>{0.5F, 0.25F, 1, 0, 2});
  const Photos photos(60, std::vector<double>{0.5, 0.25, 1, 0, 2});
  const std::vector<GprFaceAssignment> assigned = gprUniquePhotoPerFace(faces, photos);
  ASSERT_EQ(assigned.size(), faces.size());
  for (std::size_t i = 0; i < assigned.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(assigned[i].photo, i);
    EXPECT_NEAR(assigned[i].similarity, 1, 1e-12);
  }
}

TEST(GprIdMatching, AStoredEmbeddingThatIsNoWholeNumberOfValuesIsEmpty) {
  const QByteArray whole = gprEncodeEmbedding({0.25F, -1});
  EXPECT_EQ(gprFaceEmbeddingFromFeature(whole), (std::vector<float>{0.25F, -1}));
  EXPECT_TRUE(gprFaceEmbeddingFromFeature(QByteArray(3, '\1')).empty());
  EXPECT_TRUE(gprFaceEmbeddingFromFeature(whole + QByteArray(2, '\0')).empty());
  EXPECT_TRUE(gprFaceEmbeddingFromFeature(QByteArray()).empty());
}

TEST(GprIdMatching, APhotoOfSeveralPeopleIsItsBestScoredOrItsLargestFace) {
  const auto face = [](float side, float score) {
    bridge::FaceDetection detection;
    detection.box = {0, 0, side, side};
    detection.score = score;
    return detection;
  };
  struct Case {
    const char* name;
    std::vector<bridge::FaceDetection> faces;
    bool largest;
    std::optional<std::size_t> expected;
  };
  const Case cases[] = {
      {"highest score", {face(50, 0.6F), face(90, 0.9F), face(120, 0.7F)}, false, 1},
      {"first of equal scores", {face(50, 0.9F), face(90, 0.9F)}, false, 0},
      {"largest box", {face(50, 0.99F), face(120, 0.5F), face(90, 0.7F)}, true, 1},
      {"equal areas by score", {face(90, 0.5F), face(90, 0.8F)}, true, 1},
      {"equal areas and scores: the first", {face(90, 0.8F), face(90, 0.8F)}, true, 0},
      {"no face", {}, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bridge::ImageFaceResult image;
    image.faces = c.faces;
    EXPECT_EQ(gprBestIdFaceIndex(image, c.largest), c.expected);
  }
}

}  // namespace
}  // namespace gpr_id_matching_test
