// Rows to records and back: required and optional keys, flag readings, the photo attached to a face, the
// nested face and photo of a target person, and the stored layout of face features.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "face_cluster/data/fc_cluster_model.h"
#include "data/face/face_feature.h"
#include "data/face/face_model.h"
#include "face_cluster/data/fc_project.h"
#include "data/record_row.h"
#include "face_cluster/data/fc_scene_cluster.h"
#include "face_cluster/data/fc_target_person_models.h"

namespace {

QVariant n(qlonglong value) { return QVariant::fromValue(value); }

QVariantMap projectRow() {
  return {{"id", n(7)}, {"name", "婚礼"}, {"path", "/p/fc_7"}, {"created_at", n(10)}, {"updated_at", n(20)}};
}

QVariantMap imageRow() {
  return {{"id", n(3)}, {"project_id", n(7)}, {"path", "/photos/a.jpg"}, {"created_at", n(5)}};
}

QVariantMap faceRow() {
  return {{"id", n(11)}, {"image_id", n(3)}, {"x", 1.5}, {"y", 2.5}, {"width", 30.0}, {"height", 40.0},
          {"feature", QByteArray(8, '\0')}};
}

QVariantMap with(QVariantMap map, std::initializer_list<std::pair<const char*, QVariant>> changes) {
  for (const auto& [key, value] : changes) map.insert(QString::fromLatin1(key), value);
  return map;
}

QVariantMap without(QVariantMap map, const char* key) {
  map.remove(QString::fromLatin1(key));
  return map;
}

TEST(FcRecords, ProjectFlagsAreTrueOnlyForOneAndCountsDefaultToZero) {
  struct Case {
    QVariant stored;
    bool clustered;
  };
  for (const Case& c : {Case{n(1), true}, Case{n(0), false}, Case{n(2), false}, Case{QVariant(), false},
                        Case{QStringLiteral("1"), false}}) {
    const Project project = Project::fromMap(with(projectRow(), {{"is_clustered", c.stored}, {"image_count", QVariant()}}));
    EXPECT_EQ(project.isClustered, c.clustered) << c.stored.toString().toStdString();
    EXPECT_EQ(project.imageCount, 0);
    EXPECT_FALSE(project.description.has_value());
  }
}

TEST(FcRecords, MissingOrMistypedRequiredKeysFailTheRecord) {
  struct Case {
    const char* label;
    std::function<void()> read;
  };
  const std::vector<Case> cases{
      {"project without name", [] { Project::fromMap(without(projectRow(), "name")); }},
      {"project with text id", [] { Project::fromMap(with(projectRow(), {{"id", "7"}})); }},
      {"project with text count", [] { Project::fromMap(with(projectRow(), {{"image_count", "3"}})); }},
      {"image without created_at", [] { ImageModel::fromMap(without(imageRow(), "created_at")); }},
      {"image with NULL path", [] { ImageModel::fromMap(with(imageRow(), {{"path", QVariant()}})); }},
      {"face without feature", [] { FaceModel::fromMap(without(faceRow(), "feature")); }},
      {"face with text x", [] { FaceModel::fromMap(with(faceRow(), {{"x", "1"}})); }},
      {"cluster without image_count",
       [] { ClusterModel::fromMap(QVariantMap{{"id", n(1)}, {"project_id", n(1)}, {"created_at", n(1)}, {"updated_at", n(1)}}); }},
      {"scene without name",
       [] { FcSceneCluster::fromMap(QVariantMap{{"id", n(1)}, {"project_id", n(1)}, {"created_at", n(1)}, {"updated_at", n(1)}}); }},
  };
  for (const Case& c : cases) EXPECT_THROW(c.read(), RecordError) << c.label;
}

TEST(FcRecords, ProjectRoundTripsThroughItsMapAndCopyChangesOnlyWhatIsGiven) {
  Project project = Project::fromMap(with(projectRow(), {{"description", "客户"}, {"is_scene_split", n(1)}, {"person_count", n(4)}}));
  const QVariantMap map = project.toMap();
  EXPECT_EQ(map.size(), 12);
  EXPECT_EQ(map.value("is_scene_split").toLongLong(), 1);
  EXPECT_EQ(map.value("is_clustered").toLongLong(), 0);
  EXPECT_EQ(Project::fromMap(map), project);

  FcProjectChanges changes;
  changes.name = QStringLiteral("新名");
  changes.isFileNameAutoNamed = true;
  const Project copy = project.copyWith(changes);
  EXPECT_EQ(copy.name, QStringLiteral("新名"));
  EXPECT_TRUE(copy.isFileNameAutoNamed);
  EXPECT_EQ(copy.path, project.path);
  EXPECT_EQ(copy.updatedAt, project.updatedAt);
  EXPECT_EQ(copy.personCount, 4);
}

TEST(FcRecords, DeletedAndIsolatedFlagsAreTrueForAnythingButZero) {
  struct Case {
    QVariant stored;
    bool set;
  };
  for (const Case& c : {Case{n(2), true}, Case{n(1), true}, Case{n(0), false}, Case{QVariant(), false}}) {
    EXPECT_EQ(ImageModel::fromMap(with(imageRow(), {{"is_deleted", c.stored}})).isDeleted, c.set);
    const QVariantMap cluster{{"id", n(1)},         {"project_id", n(1)}, {"image_count", n(0)},
                              {"created_at", n(1)}, {"updated_at", n(1)}, {"is_isolated", c.stored}};
    EXPECT_EQ(ClusterModel::fromMap(cluster).isIsolated, c.set);
  }
}

TEST(FcRecords, FaceAttachesItsPhotoOnlyWhenTheRowCarriesIt) {
  const QVariantMap photo{{"project_id", n(7)}, {"image_path", "/photos/b.jpg"}, {"image_width", n(600)},
                          {"image_created_at", n(9)}};
  struct Case {
    const char* label;
    QVariantMap row;
    std::optional<std::int64_t> photoId;
  };
  QVariantMap joined = faceRow();
  joined.insert(photo);
  const std::vector<Case> cases{
      {"face alone", faceRow(), std::nullopt},
      {"photo under img_id", with(joined, {{"img_id", n(42)}}), 42},
      {"img_id NULL falls back to image_id", with(joined, {{"img_id", QVariant()}}), 3},
      {"no image_path", without(with(joined, {{"img_id", n(42)}}), "image_path"), std::nullopt},
  };
  for (const Case& c : cases) {
    const FaceModel face = FaceModel::fromMap(c.row);
    ASSERT_EQ(face.image.has_value(), c.photoId.has_value()) << c.label;
    if (!face.image) continue;
    EXPECT_EQ(face.image->id, *c.photoId) << c.label;
    EXPECT_EQ(face.image->path, QStringLiteral("/photos/b.jpg"));
    EXPECT_EQ(face.image->width, 600);
    EXPECT_EQ(face.width, 30.0) << "the face keeps its own box";
  }
}

TEST(FcRecords, FaceReadsLandmarksAndNumbersOfEitherKind) {
  const FaceModel face = FaceModel::fromMap(with(faceRow(), {{"confidence", n(1)}, {"left_eye_x", 5.5}, {"right_mouth_y", n(9)}}));
  EXPECT_EQ(face.confidence, 1.0);
  EXPECT_EQ(face.landmarks.leftEyeX(), 5.5);
  EXPECT_EQ(face.landmarks.rightMouthY(), 9.0);
  EXPECT_FALSE(face.landmarks.noseX().has_value());
  EXPECT_FALSE(face.clusterId.has_value());
}

TEST(FcRecords, TargetPersonBuildsItsFaceAndPhotoFromTheJoinedRow) {
  const QVariantMap person{{"id", n(5)}, {"project_id", n(7)}, {"name", QVariant()}, {"created_at", n(1)}, {"updated_at", n(2)}};
  const QVariantMap joined = with(person, {{"face_id", n(30)},
                                           {"image_id", n(40)},
                                           {"feature", QByteArray(4, '\0')},
                                           {"x", 1.0},
                                           {"y", 2.0},
                                           {"width", 3.0},
                                           {"height", 4.0},
                                           {"face_created_at", n(3)},
                                           {"image_path", "/ref/a.jpg"},
                                           {"image_width", n(100)},
                                           {"image_created_at", n(3)},
                                           {"matched_image_count", n(10)},
                                           {"cluster_name", "张三"}});
  const TargetPersonModel full = TargetPersonModel::fromMap(joined);
  ASSERT_TRUE(full.face && full.image);
  EXPECT_EQ(full.face->id, 30);
  EXPECT_EQ(full.face->width, 3.0);
  EXPECT_EQ(full.image->id, 40);
  EXPECT_EQ(full.image->width, 100);
  EXPECT_EQ(full.matchedImageCount, 10);
  EXPECT_EQ(full.clusterName, QStringLiteral("张三"));

  const TargetPersonModel bare = TargetPersonModel::fromMap(person);
  EXPECT_FALSE(bare.face || bare.image);
  EXPECT_EQ(bare.matchedImageCount, 0);
  EXPECT_THROW(TargetPersonModel::fromMap(without(joined, "face_created_at")), RecordError);
}

TEST(FcFaceFeature, StoresLittleEndianFloatsWithoutHeader) {
  const std::vector<float> values{1.0F, -2.5F, 0.0F};
  const QByteArray blob = encodeFaceFeature(values);
  ASSERT_EQ(blob.size(), 12);
  // 1.0f is 0x3F800000: little-endian puts 0x00 0x00 0x80 0x3F first.
  EXPECT_EQ(blob.left(4), QByteArray::fromHex("0000803f"));
  EXPECT_EQ(blob.mid(4, 4), QByteArray::fromHex("000020c0"));
  EXPECT_EQ(decodeFaceFeature(blob), values);
}

TEST(FcFaceFeature, DecodesTheWholeValuesOfAnyLength) {
  struct Case {
    qsizetype bytes;
    std::size_t values;
  };
  for (const Case& c : {Case{0, 0}, Case{3, 0}, Case{4, 1}, Case{2048, 512}, Case{2049, 512}, Case{2051, 512}}) {
    EXPECT_EQ(decodeFaceFeature(QByteArray(c.bytes, '\x01')).size(), c.values) << c.bytes;
  }
}

}  // namespace
