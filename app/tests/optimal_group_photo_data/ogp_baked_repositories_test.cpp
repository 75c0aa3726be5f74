// Baked bases and the faces found again on them: one base per photo, deleted photos left out, faces
// replaced by detection index with their anchors, clusters and eye states.
#include <gtest/gtest.h>

#include "ogp_data_fixture.h"
#include "optimal_group_photo/data/ogp_baked_repositories.h"

namespace {

using ogp_test::OgpDataFixture;

class OgpBakedRepositoriesTest : public OgpDataFixture {
 protected:
  void SetUp() override {
    OgpDataFixture::SetUp();
    _bakedImages = std::make_unique<OgpBakedImageRepository>(database(), clock());
    _bakedFaces = std::make_unique<OgpBakedFaceRepository>(database());
    _project = addProject(QStringLiteral("p"));
    _image = addImage(_project, QStringLiteral("/a.jpg"));
  }

  // Makes one embedding per face, as replaceForImage() requires. The box's left edge is ten times
  // the index, so a stored face can be traced back to its detection: index 2 gives x 20.
  static bridge::ImageFaceResult detections(std::size_t count) {
    bridge::ImageFaceResult result;
    for (std::size_t i = 0; i < count; ++i) {
      bridge::FaceDetection face;
      face.box = {float(10 * i), 1, 5, 6};
      face.score = 0.5F;
      result.faces.push_back(face);
      result.embeddings.push_back({1.0F});
    }
    return result;
  }
  // The repository's function works on a connection given to it, so the transaction is opened and
  // committed here. The zero is just the value the write callback has to return.
  void replace(std::int64_t bakedImage, const bridge::ImageFaceResult& result,
               const std::optional<bridge::OgpEyeBatchOutput>& eyes, const std::map<std::size_t, std::int64_t>& anchors,
               const std::map<std::size_t, std::int64_t>& clusters = {}) {
    write([&](SqliteConnection& db) {
      SqliteTransaction transaction(db);
      OgpBakedFaceRepository::replaceForImage(db, bakedImage, clusters, eyes, _image, result, anchors);
      transaction.commit();
      return std::int64_t{0};
    });
  }

  std::unique_ptr<OgpBakedImageRepository> _bakedImages;
  std::unique_ptr<OgpBakedFaceRepository> _bakedFaces;
  std::int64_t _project = 0;
  std::int64_t _image = 0;
};

TEST_F(OgpBakedRepositoriesTest, OneBaseRowPerPhotoWithANormalisedPath) {
  // The last two numbers are the file size, 300, and the baking time, 55, which are read back
  // below.
  const auto upsert = [this](const QString& path) {
    write([&](SqliteConnection& db) {
      OgpBakedImageRepository::upsert(db, _image, path, 10, 20, 300, 55);
      return std::int64_t{0};
    });
  };
  // Two writes for the same photo: the second replaces the first instead of adding a row. Its path
  // is stored cleaned, with "x/.." folded away.
  upsert(QStringLiteral("/p/.ogp_preview/./old.jpg"));
  upsert(QStringLiteral("/p/x/../.ogp_preview/baked_1.jpg"));
  const std::optional<OgpBakedImageModel> baked = await(_bakedImages->getByImageId(_image));
  ASSERT_TRUE(baked.has_value());
  EXPECT_EQ(baked->path, QStringLiteral("/p/.ogp_preview/baked_1.jpg"));
  EXPECT_EQ(baked->bakedAt, 55);
  EXPECT_EQ(baked->fileSize, 300);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM ogp_baked_images")), 1);

  // This photo has a baked row too, so its absence from the set comes from its deleted mark and
  // not from a missing base.
  const std::int64_t deleted = addImage(_project, QStringLiteral("/b.jpg"), 0, true);
  addBakedImage(deleted);
  EXPECT_EQ(await(_bakedImages->imageIdsWithBakedInProject(_project)), (QSet<std::int64_t>{_image}));
}

TEST_F(OgpBakedRepositoriesTest, AnchorLookupStaysOnThePhoto) {
  const std::int64_t other = addImage(_project, QStringLiteral("/b.jpg"));
  const std::int64_t original = addFace(other);
  const std::int64_t bakedImage = addBakedImage(_image);
  // The baked face lies on _image while its anchor belongs to another photo. The lookup must go by
  // the photo of the baked face, so asking with the anchor's photo finds nothing.
  const std::int64_t baked = addBakedFace(bakedImage, _image, original);
  EXPECT_FALSE(await(_bakedFaces->getByOriginalFaceId(other, original)).has_value());
  const std::optional<OgpFaceModel> found = await(_bakedFaces->getByOriginalFaceId(_image, original));
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->id, baked);
  EXPECT_TRUE(found->isBaked);
  EXPECT_EQ(found->originalFaceId, original);
  EXPECT_EQ(found->image->path, QStringLiteral("/a.jpg"));

  const std::int64_t anchor = addFace(_image);
  await(_bakedFaces->updateOriginalFaceId(baked, anchor));
  EXPECT_EQ(await(_bakedFaces->getById(baked))->originalFaceId, anchor);
}

TEST_F(OgpBakedRepositoriesTest, StoredPointsDecodeOnlyAsExactly106Pairs) {
  const std::int64_t face = addBakedFace(addBakedImage(_image), _image, std::nullopt);
  QStringList integers;
  // Point i is (i, i+1), which makes the last one (105, 106). Whole numbers are used on purpose of
  // the check that they decode like decimals.
  for (int i = 0; i < 106; ++i) integers << QStringLiteral("[%1,%2]").arg(i).arg(i + 1);
  QStringList shortPoint = integers;
  // Index 49 is the 50th point. The array still has 106 entries, so the count alone would not
  // reject it.
  shortPoint[49] = QStringLiteral("[1.0]");
  struct Case {
    const char* label;
    QString json;
    bool decoded;
  };
  const std::vector<Case> cases{{"integers", u'[' + integers.join(u',') + u']', true},
                                {"105 points", u'[' + integers.mid(1).join(u',') + u']', false},
                                {"a 50th point of one number", u'[' + shortPoint.join(u',') + u']', false}};
  for (const Case& c : cases) {
    // Needs no WHERE clause because the table holds a single baked face here.
    exec(QStringLiteral("UPDATE ogp_baked_faces SET landmarks_106_json = '%1'").arg(c.json));
    const OgpFaceModel read = *await(_bakedFaces->getById(face));
    EXPECT_EQ(read.landmarks106.has_value(), c.decoded) << c.label;
    if (read.landmarks106) {
      EXPECT_EQ(read.landmarks106->at(105), QPointF(105.0, 106.0)) << c.label;
    }
  }
}

TEST_F(OgpBakedRepositoriesTest, ReplacingFacesFollowsTheDetectionIndex) {
  const std::int64_t bakedImage = addBakedImage(_image);
  // A face from an earlier detection; the replacement has to remove it, which the row count and
  // the larger new ids show.
  const std::int64_t stale = addBakedFace(bakedImage, _image, std::nullopt);
  const std::int64_t anchor = addFace(_image);
  const std::int64_t person = addCluster(_project);
  // The three faces cover the landmark cases in turn: none, 68 points and 106 points.
  bridge::ImageFaceResult result = detections(3);
  result.faces[1].landmarks = bridge::FaceLandmark{{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, std::vector<bridge::Point2F>(68)};
  result.faces[2].landmarks = bridge::FaceLandmark{{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, std::vector<bridge::Point2F>(106)};
  result.faces[2].roll_deg = -4.0F;
  bridge::OgpEyeBatchOutput eyes;
  // The eye lists are shorter than the face list. Faces past their end count as not closed and
  // have no probability, instead of reading beyond the list.
  eyes.closed_per_face = {true};
  eyes.min_open_per_face = {0.125F};
  // Both maps are keyed by detection index: face 0 gets the anchor and face 2 the person.
  replace(bakedImage, result, eyes, {{0, anchor}}, {{2, person}});

  const std::vector<OgpFaceModel> faces = await(_bakedFaces->getFacesForImage(_image));
  ASSERT_EQ(faces.size(), 3U);
  EXPECT_GT(faces[0].id, stale);
  EXPECT_EQ(faces[0].originalFaceId, anchor);
  EXPECT_TRUE(faces[0].hasClosedEye);
  // 0.125 is exact in both float and double, so the widening does not disturb the equality.
  EXPECT_EQ(faces[0].minEyeOpenProb, 0.125);
  EXPECT_FALSE(faces[1].hasClosedEye);  // beyond the eye lists
  EXPECT_EQ(faces[1].minEyeOpenProb, std::nullopt);
  EXPECT_EQ(faces[0].landmarks.leftEyeX(), std::nullopt);  // no landmarks
  // The mouth corner comes from the last of the five named points, {9, 10}; these are stored even
  // though the 68 contour points are not.
  EXPECT_EQ(faces[1].landmarks.rightMouthY(), 10.0);
  EXPECT_EQ(faces[1].landmarks106, std::nullopt);  // 68 points are not stored
  EXPECT_EQ(faces[2].landmarks106->size(), 106U);
  EXPECT_EQ(faces[2].clusterId, person);
  EXPECT_EQ(faces[2].headRollDeg, -4.0);
  EXPECT_EQ(faces[2].x, 20.0);

  // Two faces but one embedding. The whole replacement is turned down before anything is deleted,
  // so the three earlier rows stay.
  bridge::ImageFaceResult uneven = detections(2);
  uneven.embeddings.pop_back();
  replace(bakedImage, uneven, std::nullopt, {});
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM ogp_baked_faces")), 3);

  await(_bakedFaces->updateFacesEyeStatusBatch({OgpEyeStateUpdate{faces[1].id, true, std::nullopt}}));
  EXPECT_TRUE(await(_bakedFaces->getById(faces[1].id))->hasClosedEye);
  // An empty batch has to be accepted as nothing to do.
  await(_bakedFaces->updateFacesEyeStatusBatch({}));
}

}  // namespace
