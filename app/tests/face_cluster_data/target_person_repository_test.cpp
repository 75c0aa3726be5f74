// Target persons: reference photo imports, persons made from an engine grouping with their reference faces,
// the three lists with their match state, and clearing a project's persons.
#include <gtest/gtest.h>

#include "data/face/face_feature.h"
#include "face_cluster/data/target_person_repository.h"
#include "data/sqlite_database.h"
#include "fc_data_fixture.h"

namespace {

using fc_test::FcDataFixture;

// Follows target persons from import to deletion with hand-made engine output. Reference photos
// are stored first, because saving a grouping needs the map from path to photo id that the import
// returns. The helpers here build the detections, the result per photo and the groups, and a group
// points to its face by a number that runs on across all results. `saveTargetPersonClusterResult`
// turns these into persons, and the list queries read them back together with the clusters linked
// to them.
bridge::FaceDetection detection(float x, float score, bool withLandmarks) {
  bridge::FaceDetection face;
  face.box = {x, 2, 30, 40};
  face.score = score;
  if (withLandmarks) {
    bridge::FaceLandmark points;
    points.left_eye = {1, 2};
    points.right_eye = {3, 4};
    points.nose = {5, 6};
    points.left_mouth = {7, 8};
    points.right_mouth = {9, 10};
    face.landmarks = points;
  }
  return face;
}

bridge::ImageFaceResult result(const char* path, std::vector<bridge::FaceDetection> faces) {
  bridge::ImageFaceResult image;
  image.image_path = path;
  // Each face gets its own vector, (0.5, -1) for index 0 and (1.5, -1) for index 1, so a stored
  // feature tells which face it came from.
  for (std::size_t i = 0; i < faces.size(); ++i) image.embeddings.push_back({static_cast<float>(i) + 0.5F, -1.0F});
  // Moved only after the loop, which still needs the size of `faces`.
  image.faces = std::move(faces);
  return image;
}

// Sets nothing but the representative, as the tests tell groups apart by that face alone.
bridge::FaceCluster cluster(std::uint64_t representative) {
  bridge::FaceCluster group;
  group.representative_face_index = representative;
  return group;
}

class TargetPersonRepositoryTest : public FcDataFixture {
 protected:
  void SetUp() override {
    FcDataFixture::SetUp();
    _persons = std::make_unique<TargetPersonRepository>(database(), clock());
    _project = addProject(QStringLiteral("p"));
  }

  QHash<QString, std::int64_t> importPhotos(const QStringList& paths) {
    std::vector<TargetPersonImageInsertData> images;
    for (const QString& path : paths) images.push_back({path, 100, 200, 3000});
    return await(_persons->batchInsertTargetPersonImages(images, _project));
  }

  static std::vector<QString> names(const std::vector<TargetPersonModel>& persons) {
    std::vector<QString> list;
    // A person without a name appears as an empty string, so the list keeps one entry per person.
    for (const TargetPersonModel& person : persons) list.push_back(person.name.value_or(QString()));
    return list;
  }

  std::unique_ptr<TargetPersonRepository> _persons;
  std::int64_t _project = 0;
};

TEST_F(TargetPersonRepositoryTest, ImportedPhotosShareOneTimeAndRepeatedPathsMapToTheLaterRow) {
  const QHash<QString, std::int64_t> ids = importPhotos({"/ref/a.jpg", "/ref/b.jpg", "/ref/a.jpg"});
  EXPECT_EQ(ids.size(), 2);
  // Three rows are inserted with ids 1, 2 and 3. The path a.jpg occurs as the first and third, and
  // the map keeps 3.
  EXPECT_EQ(ids.value("/ref/a.jpg"), 3);
  EXPECT_EQ(ids.value("/ref/b.jpg"), 2);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_target_person_images WHERE created_at = %1").arg(nowMs())), 3);
}

TEST_F(TargetPersonRepositoryTest, EachClusterBecomesANumberedPersonWithItsRepresentativeFaceWhenFound) {
  const auto ids = importPhotos({"/ref/a.jpg", "/ref/b.jpg"});
  // Faces are numbered across the results: 0 and 1 on a.jpg, 2 on b.jpg, 3 on a photo that was not stored.
  const std::vector<bridge::ImageFaceResult> results{
      result("/ref/a.jpg", {detection(10, 0.9F, true), detection(20, 0.8F, false)}),
      result("/ref/b.jpg", {detection(30, 0.7F, false)}),
      result("/ref/unknown.jpg", {detection(40, 0.6F, true)})};
  // Persons are numbered by the position of their group. Group 1 points to face 1 on a.jpg and
  // group 3 to face 0. Group 2 names face 9, though only 0 to 3 exist, and group 4 names face 3,
  // whose photo has no stored id.
  await(_persons->saveTargetPersonClusterResult({cluster(1), cluster(9), cluster(0), cluster(3)}, results, ids, _project));

  // All four groups became persons, but the list below holds two: the ones without a stored face
  // are counted and not listed.
  EXPECT_EQ(await(_persons->getProjectTargetPersonCount(_project)), 4);
  const std::vector<TargetPersonModel> persons = await(_persons->getProjectTargetPersons(_project));
  ASSERT_EQ(names(persons).size(), 2U);
  // Looked up by name, so the checks do not depend on the order of the list.
  QHash<QString, TargetPersonModel> byName;
  for (const TargetPersonModel& person : persons) byName.insert(person.name.value_or(QString()), person);
  ASSERT_TRUE(byName.contains("目标人物1") && byName.contains("目标人物3"));

  const TargetPersonModel first = byName.value("目标人物1");
  ASSERT_TRUE(first.face && first.image);
  EXPECT_EQ(first.face->x, 20.0);
  // The expected value is the float 0.8 widened to double, as the stored one is. The double
  // literal 0.8 would differ by more than this comparison allows.
  EXPECT_DOUBLE_EQ(first.face->confidence.value_or(0), 0.8F);
  // Face 1 has the vector (1 + 0.5, -1), so the feature was taken from the same index as the box.
  EXPECT_EQ(decodeFaceFeature(first.face->feature.value_or(QByteArray())), (std::vector<float>{1.5F, -1.0F}));
  EXPECT_FALSE(first.face->landmarks.leftEyeX().has_value()) << "no landmarks, ten NULL columns";
  EXPECT_EQ(first.image->path, QStringLiteral("/ref/a.jpg"));
  EXPECT_EQ(first.createdAt, nowMs());

  const TargetPersonModel third = byName.value("目标人物3");
  ASSERT_TRUE(third.face);
  // Person 3 comes from the group with face 0, whose box starts at x = 10. The numbering thus did
  // not close up over the group without a face.
  EXPECT_EQ(third.face->x, 10.0);
  EXPECT_EQ(third.face->landmarks.values,
            (std::array<std::optional<double>, 10>{1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0}));
}

TEST_F(TargetPersonRepositoryTest, AFailedSaveStoresNoPerson) {
  const auto ids = importPhotos({"/ref/a.jpg"});
  // Makes the database refuse any reference face, so the save fails partway through its work.
  exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON fc_target_person_faces "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  EXPECT_THROW(await(_persons->saveTargetPersonClusterResult({cluster(0)}, {result("/ref/a.jpg", {detection(1, 1, false)})},
                                                            ids, _project)),
               SqliteError);
  // No person remains without its face: the failed save is undone as a whole.
  EXPECT_EQ(await(_persons->getProjectTargetPersonCount(_project)), 0);
}

TEST_F(TargetPersonRepositoryTest, MatchStateSplitsPersonsAndOrdersByMatchedPhotos) {
  const auto ids = importPhotos({"/ref/a.jpg"});
  const auto faces = result("/ref/a.jpg", {detection(1, 1, false), detection(2, 1, false), detection(3, 1, false)});
  await(_persons->saveTargetPersonClusterResult({cluster(0), cluster(1), cluster(2)}, {faces}, ids, _project));
  exec(QStringLiteral("UPDATE fc_target_persons SET created_at = id"));  // a definite creation order
  const std::int64_t second = queryInt(QStringLiteral("SELECT id FROM fc_target_persons WHERE name = '目标人物2'"));
  const std::int64_t third = queryInt(QStringLiteral("SELECT id FROM fc_target_persons WHERE name = '目标人物3'"));
  // Two clusters are linked to the third person, so its photo count must be their sum, 4 + 6 = 10.
  addCluster(_project, 4, false, third, QStringLiteral("王五"));
  addCluster(_project, 6, false, third, QStringLiteral("王五"));
  // The second person gets 3 photos and the first none, which makes the order by matches the
  // reverse of the order by creation.
  addCluster(_project, 3, false, second);

  const std::vector<QString> byCreation{"目标人物1", "目标人物2", "目标人物3"};
  EXPECT_EQ(names(await(_persons->getProjectTargetPersons(_project))), byCreation);
  // The extra argument switches from creation order to most matched photos first: 10, 3, 0.
  const std::vector<TargetPersonModel> sorted = await(_persons->getProjectTargetPersons(_project, true));
  EXPECT_EQ(names(sorted), (std::vector<QString>{"目标人物3", "目标人物2", "目标人物1"}));
  EXPECT_EQ(sorted[0].matchedImageCount, 10);
  EXPECT_EQ(sorted[0].clusterName, QStringLiteral("王五"));
  EXPECT_EQ(sorted[2].matchedImageCount, 0);
  // A person without a linked cluster stays in the full list, with a count of 0 and no cluster id.
  EXPECT_FALSE(sorted[2].clusterId.has_value());

  // The matched list is ordered by photo count without being asked to.
  EXPECT_EQ(names(await(_persons->getMatchedTargetPersons(_project))), (std::vector<QString>{"目标人物3", "目标人物2"}));
  const std::vector<TargetPersonModel> unmatched = await(_persons->getUnmatchedTargetPersons(_project));
  EXPECT_EQ(names(unmatched), std::vector<QString>{"目标人物1"});
}

TEST_F(TargetPersonRepositoryTest, DeletingAllRemovesPersonsFacesAndPhotosAndUnlinksClusters) {
  const auto ids = importPhotos({"/ref/a.jpg"});
  await(_persons->saveTargetPersonClusterResult({cluster(0)}, {result("/ref/a.jpg", {detection(1, 1, false)})}, ids, _project));
  const std::int64_t other = addProject(QStringLiteral("other"));
  // Has neither face nor photo, so the face and photo tables can be expected to be completely
  // empty after the deletion.
  exec(QStringLiteral("INSERT INTO fc_target_persons (project_id, name, created_at, updated_at) VALUES (%1, 'keep', 1, 1)").arg(other));
  // The filter is needed now that the other project has a person as well.
  const std::int64_t person = queryInt(QStringLiteral("SELECT id FROM fc_target_persons WHERE project_id = %1").arg(_project));
  const std::int64_t linked = addCluster(_project, 1, false, person);

  await(_persons->deleteAllTargetPersons(_project));
  EXPECT_EQ(await(_persons->getProjectTargetPersonCount(_project)), 0);
  EXPECT_EQ(await(_persons->getProjectTargetPersonCount(other)), 1);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_target_person_faces")), 0);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_target_person_images")), 0);
  // Both conditions matter: the cluster itself must survive, and only its link to the deleted
  // person is cleared.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_clusters WHERE id = %1 AND target_person_id IS NULL").arg(linked)), 1);
}

}  // namespace
