// Faces and clusters of best-group projects: the stored forms of a face, similar-face search, clustering
// results, resets, face deletion and eye states.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "data/face/face_feature.h"
#include "ogp_data_fixture.h"
#include "optimal_group_photo/data/ogp_cluster_repository.h"
#include "optimal_group_photo/data/ogp_face_similarity.h"
#include "optimal_group_photo/data/ogp_landmarks106.h"

namespace {

using ogp_test::OgpDataFixture;

// Builds count entries in all: count - 1 pairs of the form [i, 2i], then last. A count of 106
// therefore runs i from 0 to 104 and closes with [1.5, 2], which lets a case spoil exactly one
// entry.
QString ogpTestPointsJson(int count, const char* last = "[1.5, 2]") {
  QString json = QStringLiteral("[");
  for (int i = 0; i + 1 < count; ++i) json += QStringLiteral("[%1, %2],").arg(i).arg(i * 2);
  return json + QLatin1String(last) + u']';
}

TEST(OgpLandmarks106Test, DecodesOnlyExactly106PairsOfNumbers) {
  struct Case {
    const char* label;
    std::optional<QString> text;
    bool decoded;
  };
  // Most rows spoil one property while the rest stays valid. The flat list holds the right 212
  // numbers without the pairs. The row with a number among the pairs first ends in 7, then has
  // another pair put behind it, so the stray value sits inside the array rather than at its end.
  const std::vector<Case> cases{
      {"106 pairs", ogpTestPointsJson(106), true},
      {"105 pairs", ogpTestPointsJson(105), false},
      {"a null y", ogpTestPointsJson(106, "[1.5, null]"), false},
      {"a triple", ogpTestPointsJson(106, "[1, 2, 3]"), false},
      {"a single", ogpTestPointsJson(106, "[1]"), false},
      {"a pair nested deeper", ogpTestPointsJson(106, "[[1, 2]]"), false},
      {"a number as text", ogpTestPointsJson(106, "[1, \"2\"]"), false},
      {"a number among the pairs", ogpTestPointsJson(107, "7").replace(QStringLiteral(",7]"), QStringLiteral(",7,[1,2]]")), false},
      {"text after the array", ogpTestPointsJson(106) + QStringLiteral(" x"), false},
      {"a flat list of 212 numbers", u'[' + QStringList(212, QStringLiteral("1")).join(u',') + u']', false},
      {"broken JSON", QStringLiteral("[[1, 2],"), false},
      {"an object", QStringLiteral("{\"a\": 1}"), false},
      {"empty text", QString(), false},
      {"NULL", std::nullopt, false},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeOgpLandmarks106(c.text).has_value(), c.decoded) << c.label;
  const auto points = decodeOgpLandmarks106(ogpTestPointsJson(106));
  EXPECT_EQ(points->back(), QPointF(1.5, 2));
  // Decoding what was encoded must give equal points, so repeated saving does not change them.
  EXPECT_EQ(decodeOgpLandmarks106(encodeOgpLandmarks106(points)), points);
  QStringList pairs;
  for (int i = 0; i < 106; ++i) pairs << QStringLiteral("[1.5,-2.0]");
  // Fixes the written text itself: no spaces, and a whole number keeps its decimal, so -2 is
  // written as -2.0.
  EXPECT_EQ(encodeOgpLandmarks106(std::vector<QPointF>(106, QPointF(1.5, -2))), u'[' + pairs.join(u',') + u']');
  // A list of any other length is not written at all, matching the decoder, which would refuse it.
  EXPECT_EQ(encodeOgpLandmarks106(std::vector<QPointF>(105)), std::nullopt);
  EXPECT_EQ(encodeOgpLandmarks106(std::nullopt), std::nullopt);
}

TEST(OgpFaceSimilarityTest, DotProductOfUnusableFeaturesIsZero) {
  const QByteArray two = encodeFaceFeature(std::vector<float>{1.0F, 2.0F});
  const QByteArray three = encodeFaceFeature(std::vector<float>{1.0F, 2.0F, 3.0F});
  EXPECT_EQ(OgpClusterRepository::faceFeatureDotProduct(two, three), 0.0);
  // Six bytes are not a whole number of four-byte floats, so the feature is unusable although both
  // sides have the same length.
  EXPECT_EQ(OgpClusterRepository::faceFeatureDotProduct(three.left(6), three.left(6)), 0.0);
  EXPECT_EQ(OgpClusterRepository::faceFeatureDotProduct(QByteArray(), QByteArray()), 0.0);
  // The usable case: 1 * 3 + 2 * -0.5 = 2, exact in floating point.
  EXPECT_EQ(OgpClusterRepository::faceFeatureDotProduct(two, encodeFaceFeature(std::vector<float>{3.0F, -0.5F})), 2.0);
}

// Sets just the id, the photo and the feature, which is what the similarity search is tested on
// here.
OgpFaceModel ogpTestFace(std::int64_t id, std::int64_t imageId, std::vector<float> feature) {
  OgpFaceModel face;
  face.id = id;
  face.imageId = imageId;
  face.feature = encodeFaceFeature(feature);
  return face;
}

TEST(OgpFaceSimilarityTest, ComparesCosinesAtTheThresholdAndLeavesOutThePhotoAndTheFace) {
  // The lengths of the vectors must not matter: against (10, 0), the vector (3, 4) gives 30 / (10
  // * 5) = 0.6. A plain dot product of 30 would say nothing about similarity.
  const OgpFaceModel query = ogpTestFace(1, 10, {10.0F, 0.0F});  // not normalised
  const std::vector<OgpFaceModel> candidates{
      query,
      ogpTestFace(2, 11, {3.0F, 4.0F}),     // cosine exactly 0.6
      ogpTestFace(3, 11, {0.0F, 7.0F}),     // 0
      ogpTestFace(4, 10, {5.0F, 0.0F}),     // on the excluded photo
      ogpTestFace(5, 12, {20.0F, 1.0F}),    // nearly 1, long vector
      ogpTestFace(6, 12, {1.0F, 0.0F, 0.0F}),  // another length
      ogpTestFace(7, 12, {0.0F, 0.0F}),     // no direction
  };
  std::vector<std::int64_t> ids;
  // The last argument is the photo to leave out. It is the query's own photo, so face 4 is dropped
  // in spite of a cosine of 1.
  for (const OgpFaceModel& face : ogpMostSimilarFaces(candidates, query, 10)) ids.push_back(face.id);
  // Face 5 comes first with 20 / sqrt(401), about 0.999, and face 2 still counts at exactly 0.6.
  // The feature of another length and the zero vector are passed over without an error.
  EXPECT_EQ(ids, (std::vector<std::int64_t>{5, 2}));
}

TEST(OgpFaceSimilarityTest, KeepsThe80MostSimilarBestFirst) {
  const OgpFaceModel query = ogpTestFace(0, 1, {1.0F, 0.0F});
  std::vector<OgpFaceModel> candidates;
  for (int i = 1; i <= 100; ++i) {
    // The angles reach 0.2 radians at most, where the cosine is still about 0.98. No candidate
    // fails on similarity, so the limit of 80 is what cuts the list.
    const double angle = 0.002 * i;  // cosines fall from about 1 as i grows
    candidates.push_back(ogpTestFace(i, 2, {static_cast<float>(std::cos(angle)) * 9, static_cast<float>(std::sin(angle)) * 9}));
  }
  // No candidate lies on photo 99, so the exclusion takes nothing away.
  const std::vector<OgpFaceModel> best = ogpMostSimilarFaces(candidates, query, 99);
  ASSERT_EQ(best.size(), 80U);
  for (std::size_t i = 0; i < best.size(); ++i) EXPECT_EQ(best[i].id, static_cast<std::int64_t>(i + 1));
}

class OgpClusterRepositoryTest : public OgpDataFixture {
 protected:
  void SetUp() override {
    OgpDataFixture::SetUp();
    _clusters = std::make_unique<OgpClusterRepository>(database(), clock());
    _project = addProject(QStringLiteral("p"));
  }

  // The clustering functions take a connection and leave the transaction to the caller; this opens
  // one, runs the action and commits. Actions that capture by reference depend on write()
  // finishing before the test goes on.
  template <class F>
  void inTransaction(F action) {
    write([action](SqliteConnection& db) {
      SqliteTransaction transaction(db);
      action(db);
      transaction.commit();
      return std::int64_t{0};
    });
  }

  // The path ties the faces to a photo row of the project, so it must equal the path given to
  // addImage(). Each face gets one embedding.
  static bridge::ImageFaceResult result(const std::string& path, std::size_t faces) {
    bridge::ImageFaceResult image;
    image.image_path = path;
    for (std::size_t i = 0; i < faces; ++i) {
      bridge::FaceDetection face;
      face.box = {float(i), 2, 30, 40};
      face.score = 0.9F;
      image.faces.push_back(face);
      image.embeddings.push_back({1.0F, float(i)});
    }
    return image;
  }
  static bridge::FaceCluster cluster(std::uint64_t key, std::vector<std::uint64_t> faces, bool isolated = false,
                                     bool noise = false) {
    bridge::FaceCluster c;
    c.cluster_id = key;
    // Takes the last listed face as the representative, or 0 for an empty list. It must be read
    // before the next line moves the list away.
    c.representative_face_index = faces.empty() ? 0 : faces.back();
    c.face_indices = std::move(faces);
    c.is_isolated = isolated;
    c.is_noise = noise;
    return c;
  }

  std::unique_ptr<OgpClusterRepository> _clusters;
  std::int64_t _project = 0;
};

TEST_F(OgpClusterRepositoryTest, FacesReadTheirColumnsAndTheirPhoto) {
  const std::int64_t image = addImage(_project, QStringLiteral("/a.jpg"), 7);
  const std::int64_t face = addFace(image, std::nullopt, {0.25F, 4.0F});
  // The values lie outside the usual range on purpose of the reading rules: a star rating of 9
  // reads as 5, and an eye flag of 2 reads as true.
  exec(QStringLiteral("UPDATE ogp_images SET star_rating = 9, source_path = '/a.CR2'; UPDATE ogp_faces SET "
                      "has_closed_eye = 2, min_eye_open_prob = 0.1, head_yaw_deg = 3.5, landmarks_106_json = '%1'")
           .arg(ogpTestPointsJson(106)));
  addImage(_project, QStringLiteral("/gone.jpg"), 0, true);
  // The argument is a photo id. In this fresh database the project has id 1 and the photos 1 and
  // 2, so the face lands on the deleted photo and must be missing from the project's faces.
  addFace(_project + 1);

  const std::vector<OgpFaceModel> faces = await(_clusters->getFacesForProject(_project));
  ASSERT_EQ(faces.size(), 1U);
  const OgpFaceModel& read = faces.front();
  EXPECT_EQ(read.id, face);
  EXPECT_EQ(read.width, 30);
  // 0.25 and 4 are exact in binary, so the stored feature can be compared without a tolerance.
  EXPECT_EQ(decodeFaceFeature(*read.feature), (std::vector<float>{0.25F, 4.0F}));
  EXPECT_TRUE(read.hasClosedEye);
  EXPECT_EQ(read.minEyeOpenProb, 0.1);
  EXPECT_EQ(read.headYawDeg, 3.5);
  // The column was not set, and an absent angle must stay distinct from an angle of 0.
  EXPECT_EQ(read.headPitchDeg, std::nullopt);
  EXPECT_EQ(read.landmarks106->size(), 106U);
  EXPECT_FALSE(read.isBaked);
  ASSERT_TRUE(read.image.has_value());
  EXPECT_EQ(read.image->path, QStringLiteral("/a.jpg"));
  EXPECT_EQ(read.image->sourcePath, QStringLiteral("/a.CR2"));
  EXPECT_EQ(read.image->createdAt, 7);
  EXPECT_EQ(read.image->starRating, 5);
  // Reading by photo leaves the photo out of each face, unlike reading by project; code that needs
  // the path cannot rely on it here.
  EXPECT_FALSE(await(_clusters->getFacesForImage(image)).front().image.has_value());

  const FaceModel shown = ogpFaceToFcFace(read);
  EXPECT_EQ(shown.id, face);
  EXPECT_EQ(shown.image->path, QStringLiteral("/a.jpg"));
}

TEST_F(OgpClusterRepositoryTest, ClusterResultNamesByOrderingKeyAndLeavesTheNoPersonGroupWithoutRow) {
  addImage(_project, QStringLiteral("/a.jpg"));
  addImage(_project, QStringLiteral("/b.jpg"));
  // Moves the clock past the creation of the rows, so the updated_at check at the end can succeed
  // only if the save wrote it.
  clock()->advanceBy(1000);
  // Faces 0-1 on a.jpg, 2 on a photo the project does not hold, 3-4 on b.jpg.
  const std::vector<bridge::ImageFaceResult> results{result("/a.jpg", 2), result("/missing.jpg", 1), result("/b.jpg", 2)};
  // Face numbers count through all results in order. Names follow the rank of the cluster key
  // without the no-person group: keys 2, 4 and 9 become 人物1, 人物2 and 人物3. The rows keep the order
  // given here, so key 9 is row 1 and still carries the name 人物3.
  const std::vector<bridge::FaceCluster> clusters{
      cluster(9, {0, 3}), cluster(2, {4}, true), cluster(5, {1, 2}, false, true), cluster(4, {2})};
  inTransaction([&](SqliteConnection& db) {
    OgpClusterRepository::saveClusterResult(db, clusters, results, _project, nowMs());
  });

  // Five faces came in, and the one on the unknown photo has no row to belong to.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM ogp_faces")), 4);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM ogp_clusters")), 3);
  struct Expected {
    const char* name;
    std::int64_t faces;
    std::int64_t images;
    std::int64_t isolated;
  };
  // Listed by row id. The last cluster keeps its row with no faces and no photos, because its one
  // member was the face on the unknown photo.
  const std::vector<Expected> expected{{"人物3", 2, 2, 0}, {"人物1", 1, 1, 1}, {"人物2", 0, 0, 0}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const QString row = QStringLiteral(" FROM ogp_clusters WHERE id = %1").arg(i + 1);
    EXPECT_EQ(queryText(QStringLiteral("SELECT name") + row), QString::fromUtf8(expected[i].name)) << i;
    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM ogp_faces WHERE cluster_id = %1").arg(i + 1)), expected[i].faces) << i;
    EXPECT_EQ(queryInt(QStringLiteral("SELECT image_count") + row), expected[i].images) << i;
    EXPECT_EQ(queryInt(QStringLiteral("SELECT is_isolated") + row), expected[i].isolated) << i;
  }
  // Face 3 (the first face of b.jpg, id 3) represents the first cluster; face 1 of the no-person group has none.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT representative_face_id FROM ogp_clusters WHERE id = 1")), 3);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT cluster_id FROM ogp_faces WHERE id = 2")), -1);
  // Two persons against three cluster rows: the two counters follow different rules and must not
  // be set from one another.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT person_count FROM ogp_projects")), 2);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT cluster_count FROM ogp_projects")), 3);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT is_clustered FROM ogp_projects")), 1);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT updated_at FROM ogp_projects")), nowMs());
}

TEST_F(OgpClusterRepositoryTest, ResetKeepsTheFacesOfDeletedPhotosWithoutCluster) {
  // One face of the same person on each photo, so the outcome depends on the photo's deleted mark
  // alone.
  const std::int64_t kept = addImage(_project, QStringLiteral("/a.jpg"));
  const std::int64_t deleted = addImage(_project, QStringLiteral("/b.jpg"), 0, true);
  const std::int64_t person = addCluster(_project);
  addFace(kept, person);
  const std::int64_t survivor = addFace(deleted, person);
  // Sets every field the reset has to clear, so none of the checks below passes on an untouched
  // default.
  exec(QStringLiteral("UPDATE ogp_projects SET is_clustered = 1, person_count = 1, cluster_count = 1, primary_image_id = %1")
           .arg(kept));
  inTransaction([&](SqliteConnection& db) { OgpClusterRepository::resetClustering(db, _project, 77); });
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM ogp_clusters")), 0);
  // Reads the first row without a condition; the count that follows confirms it is the only one.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT id FROM ogp_faces")), survivor);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM ogp_faces")), 1);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT cluster_id FROM ogp_faces")), -1);
  // Adds the three columns in one query; each was 1 before, so a flag or counter left behind would
  // lift the sum above 0.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT is_clustered + person_count + cluster_count FROM ogp_projects")), 0);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT primary_image_id FROM ogp_projects")), -1);
  // The time is the caller's argument, 77, and not the repository's clock.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT updated_at FROM ogp_projects")), 77);
}

TEST_F(OgpClusterRepositoryTest, DeletingTheRepresentativeHandsTheRoleToTheSmallestRemainingFace) {
  const std::int64_t a = addImage(_project, QStringLiteral("/a.jpg"));
  const std::int64_t b = addImage(_project, QStringLiteral("/b.jpg"));
  const std::int64_t person = addCluster(_project);
  const std::int64_t first = addFace(a, person);
  const std::int64_t second = addFace(b, person);
  const std::int64_t third = addFace(b, person);
  // Brings the row into the state a finished clustering leaves: faces on two photos, with the
  // first as representative. No WHERE clause is needed for a single cluster.
  exec(QStringLiteral("UPDATE ogp_clusters SET representative_face_id = %1, image_count = 2").arg(first));
  const QString representative = QStringLiteral("SELECT representative_face_id FROM ogp_clusters");
  const QString photos = QStringLiteral("SELECT image_count FROM ogp_clusters");

  // The photo count is worked out again as well: the remaining two faces are both on b.jpg, so 2
  // becomes 1.
  await(_clusters->deleteFaceById(first));
  EXPECT_EQ(queryInt(representative), second);
  EXPECT_EQ(queryInt(photos), 1);
  await(_clusters->deleteFaceById(third));  // not the representative
  EXPECT_EQ(queryInt(representative), second);
  // With its last face gone the cluster has no representative and no photos, yet its row remains.
  await(_clusters->deleteFaceById(second));
  EXPECT_EQ(queryInt(representative), -1);
  EXPECT_EQ(queryInt(photos), 0);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM ogp_clusters")), 1);
  await(_clusters->deleteFaceById(second));  // gone already: nothing happens
}

TEST_F(OgpClusterRepositoryTest, EyeStateFollowsFacesByPositionOnlyWhereTheCountIsUnchanged) {
  const std::int64_t same = addImage(_project, QStringLiteral("/a.jpg"));
  const std::int64_t changed = addImage(_project, QStringLiteral("/b.jpg"));
  const std::int64_t skipped = addImage(_project, QStringLiteral("/c.jpg"));
  // Stands for a face as it was before the photo was saved again; the old ids no longer exist in
  // the table, so position is the one link to the new faces.
  const auto former = [](std::int64_t id, bool closed, std::optional<double> prob) {
    OgpFaceModel face;
    face.id = id;
    face.hasClosedEye = closed;
    face.minEyeOpenProb = prob;
    return face;
  };
  const std::int64_t sameFirst = addFace(same);
  const std::int64_t sameSecond = addFace(same);
  addFace(changed);
  addFace(skipped);
  // The first list is deliberately out of id order. Sorted by id it is 80, 90, so the first new
  // face takes the open eye of 80 and the second the closed eye of 90. The second photo had two
  // faces and now has one. The third has matching counts and is held back just by the skip set.
  const std::map<std::int64_t, std::vector<OgpFaceModel>> before{
      {same, {former(90, true, 0.05), former(80, false, std::nullopt)}},
      {changed, {former(70, true, 0.1), former(71, true, 0.1)}},
      {skipped, {former(60, true, 0.2)}}};
  inTransaction([&](SqliteConnection& db) {
    OgpClusterRepository::syncEyeStateAfterResave(db, QSet<std::int64_t>{skipped}, before, _project);
  });
  const auto closed = [this](std::int64_t face) {
    return queryInt(QStringLiteral("SELECT has_closed_eye FROM ogp_faces WHERE id = %1").arg(face));
  };
  EXPECT_EQ(closed(sameFirst), 0);  // takes face 80, the first by id
  EXPECT_EQ(closed(sameSecond), 1);
  EXPECT_EQ(queryReal(QStringLiteral("SELECT min_eye_open_prob FROM ogp_faces WHERE id = %1").arg(sameSecond)), 0.05);
  // Neither the photo with a changed count nor the skipped one may receive a closed eye.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT SUM(has_closed_eye) FROM ogp_faces WHERE image_id IN (%1, %2)").arg(changed).arg(skipped)), 0);

  await(_clusters->updateFacesEyeStatusBatch({OgpEyeStateUpdate{sameFirst, true, 0.3}}));
  EXPECT_EQ(closed(sameFirst), 1);
  // An empty batch must pass without touching a row.
  await(_clusters->updateFacesEyeStatusBatch({}));
}

TEST_F(OgpClusterRepositoryTest, ClusterNamesAreTrimmedAndBlankNamesAreNone) {
  const std::int64_t image = addImage(_project, QStringLiteral("/a.jpg"));
  const std::int64_t named = addFace(image, addCluster(_project, false, QStringLiteral("  小王 ")));
  const std::int64_t blank = addFace(image, addCluster(_project, false, QStringLiteral("   ")));
  // Belongs to no cluster, so it shares the answer of the blank name: callers see one kind of "no
  // name".
  const std::int64_t none = addFace(image);
  EXPECT_EQ(await(_clusters->clusterNameForFaceId(named)), QStringLiteral("小王"));
  EXPECT_EQ(await(_clusters->clusterNameForFaceId(blank)), std::nullopt);
  EXPECT_EQ(await(_clusters->clusterNameForFaceId(none)), std::nullopt);
}

TEST_F(OgpClusterRepositoryTest, UnclusteredInsertNeedsOneFeatureListPerFace) {
  addImage(_project, QStringLiteral("/a.jpg"));
  // Three faces and two feature lists. The whole photo is refused, not just the face without a
  // feature, since positions could no longer be trusted to match.
  bridge::ImageFaceResult uneven = result("/a.jpg", 3);
  uneven.embeddings.pop_back();
  await(_clusters->insertOgpFacesFromImageResultUnclustered(QStringLiteral("/a.jpg"), uneven, _project));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM ogp_faces")), 0);

  bridge::ImageFaceResult even = result("/a.jpg", 2);
  // The five named points are usable while the contour has 105 points instead of 106, so the row
  // keeps the former and stores NULL for the latter.
  even.faces[1].landmarks = bridge::FaceLandmark{{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, std::vector<bridge::Point2F>(105)};
  even.faces[1].pitch_deg = 12.5F;
  await(_clusters->insertOgpFacesFromImageResultUnclustered(QStringLiteral("/a.jpg"), even, _project));
  // Unclustered faces carry NULL, which is how they are told apart from faces given to a cluster.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM ogp_faces WHERE cluster_id IS NULL")), 2);
  // The refused call used up no ids, so the second face of this call is row 2.
  EXPECT_EQ(queryReal(QStringLiteral("SELECT right_mouth_y FROM ogp_faces WHERE id = 2")), 10.0);
  EXPECT_EQ(queryReal(QStringLiteral("SELECT head_pitch_deg FROM ogp_faces WHERE id = 2")), 12.5);
  EXPECT_EQ(queryText(QStringLiteral("SELECT landmarks_106_json FROM ogp_faces WHERE id = 2")), std::nullopt);
  // No photo of the project has this path, so the call ends without a row and without an error.
  await(_clusters->insertOgpFacesFromImageResultUnclustered(QStringLiteral("/other.jpg"), result("/other.jpg", 1), _project));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM ogp_faces")), 2);
}

TEST_F(OgpClusterRepositoryTest, CandidatesAndRepresentativesComeFromPhotosThatAreNotDeleted) {
  const std::int64_t a = addImage(_project, QStringLiteral("/a.jpg"));
  const std::int64_t b = addImage(_project, QStringLiteral("/b.jpg"));
  const std::int64_t gone = addImage(_project, QStringLiteral("/c.jpg"), 0, true);
  const std::int64_t person = addCluster(_project);
  addFace(a, person);
  const std::int64_t onB = addFace(b, person);
  addFace(gone, person);
  std::vector<std::int64_t> ids;
  // The person has a face on each of three photos. The one on photo a is the photo being replaced,
  // and the one on the deleted photo is no candidate, so one remains.
  for (const OgpFaceModel& face : await(_clusters->getReplacementCandidates(person, a, _project))) ids.push_back(face.id);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{onB}));

  // Cluster number i gets a photo count of i. Number 0 is represented by a face on the deleted
  // photo, which leaves ten of these that could be shown.
  for (int i = 0; i < 11; ++i) {
    const std::int64_t c = addCluster(_project);
    const std::int64_t face = addFace(i == 0 ? gone : a, c);
    exec(QStringLiteral("UPDATE ogp_clusters SET representative_face_id = %1, image_count = %2 WHERE id = %3").arg(face).arg(i).arg(c));
  }
  const std::vector<OgpFaceModel> covers = await(_clusters->getProjectClustersRepresentativeFaces(_project));
  // The list stops at nine even though more clusters qualify.
  ASSERT_EQ(covers.size(), 9U);
  // The loop's last cluster has the highest count, 10, and its id is eleven after the first
  // cluster's.
  EXPECT_EQ(covers.front().clusterId, person + 11);  // the most photos first
  for (const OgpFaceModel& face : covers) EXPECT_NE(face.imageId, gone);
}

// A large photo's false faces (hair, a torso) are one-photo groups with weak scores; stored before the persons
// of the same photo count, they still come after them on the card.
TEST_F(OgpClusterRepositoryTest, AmongEqualPhotoCountsPersonsAndConfidentFacesCoverFirst) {
  const std::int64_t photo = addImage(_project, QStringLiteral("/large.jpg"));
  // The weak groups are listed, and therefore stored, first, so an order by id would give the
  // wrong result. A confidence of -1 is turned into NULL below.
  const struct {
    const char* name;
    bool isolated;
    double confidence;
  } groups[] = {{"torso", true, 0.52}, {"hair", true, 0.60}, {"passer-by", true, 0.88}, {"person", false, 0.55},
                {"unscored", false, -1}, {"front face", false, 0.91}};
  std::map<std::int64_t, std::string> names;
  for (const auto& group : groups) {
    const std::int64_t cluster = addCluster(_project, group.isolated);
    const std::int64_t face = addFace(photo, cluster);
    const QString confidence = group.confidence < 0 ? QStringLiteral("NULL") : QString::number(group.confidence);
    exec(QStringLiteral("UPDATE ogp_faces SET confidence = %1 WHERE id = %2").arg(confidence).arg(face));
    // Every group gets one photo, which makes the photo count a tie and leaves the order to the
    // later criteria.
    exec(QStringLiteral("UPDATE ogp_clusters SET representative_face_id = %1, image_count = 1 WHERE id = %2").arg(face).arg(cluster));
    names[cluster] = group.name;
  }
  std::vector<std::string> order;
  for (const OgpFaceModel& face : await(_clusters->getProjectClustersRepresentativeFaces(_project))) {
    // A face without a cluster would look up 0, and at() throws for a key that is not in the map,
    // so it cannot slip through unnoticed.
    order.push_back(names.at(face.clusterId.value_or(0)));
  }
  // Being isolated weighs more than confidence: "person" at 0.55 comes before "passer-by" at 0.88.
  // Within each half the higher confidence leads, and the unscored face closes the persons' half
  // instead of dropping behind the isolated groups.
  EXPECT_EQ(order, (std::vector<std::string>{"front face", "person", "unscored", "passer-by", "hair", "torso"}));
}

}  // namespace
