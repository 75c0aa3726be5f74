// The face rows the photo edits write: the four batches, placeholder faces and a photo's faces.
#include <gtest/gtest.h>

#include <functional>

#include "face_cluster/data/face_repository.h"
#include "data/face/face_feature.h"
#include "fc_edits_fixture.h"

namespace fc_test {
namespace {

// Runs the batches against a small fixed layout of faces and reads the owners back in the order of
// that layout, so that one string or list shows both what changed and what had to stay.
class FaceRepositoryTest : public FcEditsFixture {
 protected:
  FaceRepository repository() { return FaceRepository(database()); }
  // Photo p1: two faces of A and one without a person; p2: a face of A and one of B; p3: a face of A.
  void arrange() {
    // Makes new rows on each call and overwrites the ids, so it can run once per case. Read in the
    // order of faces, the owners start as "aa-aba"; C starts with no faces, so what it holds later
    // came from a batch.
    a = addCluster(projectId);
    b = addCluster(projectId);
    c = addCluster(projectId);
    p1 = addImage(projectId, QStringLiteral("/p/1.jpg"));
    p2 = addImage(projectId, QStringLiteral("/p/2.jpg"));
    p3 = addImage(projectId, QStringLiteral("/p/3.jpg"));
    faces = {addFace(p1, a), addFace(p1, a), addFace(p1), addFace(p2, a), addFace(p2, b), addFace(p3, a)};
  }
  // Looks up only the faces made by arrange(), with -1 for one without a person; rows added later
  // by a copy do not show up here.
  std::vector<std::int64_t> clustersOfFaces() {
    std::vector<std::int64_t> clusters;
    for (const std::int64_t face : faces) clusters.push_back(faceCluster(face));
    return clusters;
  }

  std::int64_t a = 0, b = 0, c = 0, p1 = 0, p2 = 0, p3 = 0;
  std::vector<std::int64_t> faces;
};

// Each batch is bounded by photo and by current owner. Moving A to B on p1 and p2 turns "aa-aba"
// into "bb-bba": the unowned face on p1 and A's face on p3 stay.
TEST_F(FaceRepositoryTest, BatchesChangeOnlyTheFacesOfTheGivenPhotosAndPerson) {
  struct Case {
    const char* label;
    std::function<QCoro::Task<>(FaceRepository&)> run;
    // Per face of arrange(), as names: 'a', 'b', 'c' or '-' for none.
    const char* expected;
  };
  // Compares with the ids current at the call, since arrange() replaces them for every case. Any
  // other id, -1 included, becomes '-'.
  const auto name = [this](std::int64_t cluster) {
    return cluster == a ? 'a' : cluster == b ? 'b' : cluster == c ? 'c' : '-';
  };
  // The table is built while the ids are still 0. The lambdas capture this and read the fields
  // only when run, after arrange(); capturing the ids by value would pass zeros.
  const std::vector<Case> cases = {
      {"move A's faces on p1 and p2 to B",
       [this](FaceRepository& r) { return r.batchUpdateFacesClusterIdByImageAndCluster({p1, p2}, b, a); }, "bb-bba"},
      {"give p1's and p3's faces without a person to C",
       [this](FaceRepository& r) { return r.batchSetUnclassifiedFacesClusterId(c, {p1, p3}); }, "aacaba"},
      {"take A off p1 and p3", [this](FaceRepository& r) { return r.batchClearFacesClusterIdByImageAndCluster(a, {p1, p3}); },
       "---ab-"},
      {"an empty list changes nothing",
       [this](FaceRepository& r) { return r.batchUpdateFacesClusterIdByImageAndCluster({}, b, a); }, "aa-aba"},
  };
  for (const Case& testCase : cases) {
    arrange();
    // A named object, because the case receives it by reference and its task runs until the await
    // ends.
    FaceRepository faceRepository = repository();
    await(testCase.run(faceRepository));
    QString actual;
    for (const std::int64_t cluster : clustersOfFaces()) actual += QLatin1Char(name(cluster));
    EXPECT_EQ(actual, QLatin1String(testCase.expected)) << testCase.label;
  }
}

// A has two faces on p1 and one on p3, so three rows are added. A's face on p2 lies outside the
// given photos and is not copied.
TEST_F(FaceRepositoryTest, CopyAddsRowsForTheTargetWithEveryColumnOfTheSourcesFaces) {
  arrange();
  // The box and landmark values differ within each group, so two swapped columns would show up in
  // the comparison.
  exec(QStringLiteral("UPDATE fc_faces SET x = 11, y = 12, width = 13, height = 14, confidence = 0.75, left_eye_x = 1, "
                      "left_eye_y = 2, right_eye_x = 3, right_eye_y = 4, nose_x = 5, nose_y = 6, left_mouth_x = 7, "
                      "left_mouth_y = 8, right_mouth_x = 9, right_mouth_y = 10 WHERE id = %1")
           .arg(faces[0]));
  const std::int64_t rowsBefore = queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_faces"));

  await(repository().batchCopyFacesByImageAndCluster({p1, p3}, a, c));

  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_faces")), rowsBefore + 3);
  EXPECT_EQ(clustersOfFaces(), (std::vector<std::int64_t>{a, a, -1, a, b, a}));  // the source keeps its faces
  const std::vector<FaceModel> copied = await(FaceRepository(database()).getImageFaces(p1));
  ASSERT_EQ(copied.size(), 5U);
  // The photo's three original faces come first by id, then the two copies: index 3 is the copy of
  // index 0, the face with the values set above.
  const FaceModel& source = copied[0];
  const FaceModel& copy = copied[3];
  EXPECT_NE(copy.id, source.id);
  EXPECT_EQ(copy.clusterId, c);
  EXPECT_EQ(copy.imageId, p1);
  EXPECT_EQ(std::tie(copy.x, copy.y, copy.width, copy.height), std::tie(source.x, source.y, source.width, source.height));
  EXPECT_EQ(copy.confidence, 0.75);
  EXPECT_EQ(copy.landmarks, source.landmarks);
  // Pins the last landmark to its written value; comparing the two rows alone would also pass if
  // both had been read back empty.
  EXPECT_EQ(copy.landmarks.rightMouthY(), 10.0);
  EXPECT_EQ(copy.feature, source.feature);
  EXPECT_EQ(copied[4].clusterId, c);
  EXPECT_EQ(facesOf(c), 3);
}

// The box starts at 0, 0 and takes the given size. The feature is 2048 zero bytes, which decode to
// 512 values of 4 bytes each, the length being kept so that it still decodes. The confidence is
// unset rather than 0.
TEST_F(FaceRepositoryTest, PlaceholderCoversTheWholePhotoWithAZeroFeatureAndNothingElse) {
  const std::int64_t person = addCluster(projectId);
  const std::int64_t photo = addImage(projectId, QStringLiteral("/p/empty.jpg"));
  const std::int64_t id = await(repository().createPlaceholderFace(person, photo, 640, 480));

  const std::vector<FaceModel> found = await(repository().getImageFaces(photo));
  ASSERT_EQ(found.size(), 1U);
  const FaceModel& face = found[0];
  EXPECT_EQ(face.id, id);
  EXPECT_EQ(face.clusterId, person);
  EXPECT_EQ(std::tie(face.x, face.y, face.width, face.height), std::make_tuple(0.0, 0.0, 640.0, 480.0));
  EXPECT_EQ(face.feature, QByteArray(2048, '\0'));
  EXPECT_EQ(decodeFaceFeature(face.feature).size(), 512U);
  EXPECT_FALSE(face.confidence.has_value());
  EXPECT_EQ(face.landmarks, FaceLandmarks{});
}

// All three faces of p1 are returned, the one without a person included, each carrying the photo's
// row. Once the photo is marked deleted the result is empty, although the face rows still exist.
TEST_F(FaceRepositoryTest, FacesOfAPhotoComeByIdWithThePhotoAndNotForADeletedPhoto) {
  arrange();
  // A width set here and found again on each face shows that the photo's own row was read.
  exec(QStringLiteral("UPDATE fc_images SET width = 800, height = 600 WHERE id = %1").arg(p1));
  const std::vector<FaceModel> found = await(repository().getImageFaces(p1));
  std::vector<std::int64_t> faceIds;
  for (const FaceModel& face : found) {
    faceIds.push_back(face.id);
    ASSERT_TRUE(face.image.has_value());
    EXPECT_EQ(face.image->id, p1);
    EXPECT_EQ(face.image->width, 800);
  }
  EXPECT_EQ(faceIds, (std::vector<std::int64_t>{faces[0], faces[1], faces[2]}));
  exec(QStringLiteral("UPDATE fc_images SET is_deleted = 1 WHERE id = %1").arg(p1));
  EXPECT_TRUE(await(repository().getImageFaces(p1)).empty());
}

}  // namespace
}  // namespace fc_test
