// The database reads of the person export over the test database.
#include <gtest/gtest.h>

#include <set>

#include "face_cluster/data/cluster_repository.h"
#include "face_cluster/data/fc_scene_repository.h"
#include "face_cluster_data/fc_data_fixture.h"

namespace fc_test {
namespace {

// Inserts rows through the inherited fixture helpers, awaits one repository read and compares the
// result with the ids kept from the inserts. Both repositories under test read the same test
// database, so rows have to be stored before the read starts. gtest builds a new fixture object
// for each test, which makes the photo counter, and with it the paths, start again at /p/1.jpg.
class FcExportQueriesTest : public FcDataFixture {
 protected:
  // Each list entry becomes one stored face: {bert, bert} gives a photo two faces of one person,
  // std::nullopt a face without a cluster, and an empty list a photo without faces.
  std::int64_t photoWithFaces(std::int64_t projectId, const std::vector<std::optional<std::int64_t>>& faces,
                              std::int64_t isDeleted = 0) {
    const std::int64_t id = addImage(projectId, QStringLiteral("/p/%1.jpg").arg(++_photoCount), 0, isDeleted);
    for (const auto& clusterId : faces) addFace(id, clusterId);
    return id;
  }

 private:
  int _photoCount = 0;
};

TEST_F(FcExportQueriesTest, ImagesByIdsLeaveOutRemovedPhotos) {
  ClusterRepository clusters(database(), clock());
  const std::int64_t project = addProject(QStringLiteral("p"));
  const std::int64_t kept = photoWithFaces(project, {});
  const std::int64_t removed = photoWithFaces(project, {}, 1);
  EXPECT_TRUE(await(clusters.getImagesByIds({})).empty());
  // 999 belongs to no inserted photo, so an unknown id is skipped just like a removed one instead
  // of failing the read.
  const std::vector<ImageModel> images = await(clusters.getImagesByIds({removed, kept, 999}));
  ASSERT_EQ(images.size(), 1U);
  EXPECT_EQ(images[0].id, kept);
}

TEST_F(FcExportQueriesTest, GroupPhotosCountEveryFaceButNeedAChosenConfirmedPerson) {
  ClusterRepository clusters(database(), clock());
  const std::int64_t project = addProject(QStringLiteral("p"));
  const std::int64_t other = addProject(QStringLiteral("o"));
  const std::int64_t anna = addCluster(project);
  const std::int64_t bert = addCluster(project);
  const std::int64_t suspected = addCluster(project, 0, true);
  const std::int64_t stranger = addCluster(other);

  // All three faces count towards the minimum, yet only Anna is a confirmed person. That is why
  // this photo still qualifies at a minimum of 3.
  const std::int64_t annaWithTwoOthers = photoWithFaces(project, {anna, std::nullopt, suspected});
  const std::int64_t bertPair = photoWithFaces(project, {bert, bert});
  photoWithFaces(project, {anna});
  photoWithFaces(project, {suspected, suspected, std::nullopt});
  // With three faces this would pass the 2 and 3 minimums if removed photos were not left out.
  photoWithFaces(project, {anna, bert, bert}, 1);
  photoWithFaces(other, {stranger, stranger, stranger});

  struct Case {
    std::int64_t minGroupFaces;
    std::vector<std::int64_t> chosen;
    std::set<std::int64_t> expected;
  };
  // An empty choice admits any confirmed person of the project, while choosing only the suspected
  // cluster matches nothing.
  const std::vector<Case> cases{
      {2, {}, {annaWithTwoOthers, bertPair}},
      {3, {}, {annaWithTwoOthers}},
      {2, {bert}, {bertPair}},
      {2, {suspected}, {}},
      {4, {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(await(clusters.getGroupPhotoImageIdsByClusterIds(project, c.minGroupFaces, c.chosen)), c.expected)
        << c.minGroupFaces << " faces, " << c.chosen.size() << " chosen";
  }
  EXPECT_EQ(await(clusters.getMaxFaceCountByClusterIds(project, {})), 3);
  EXPECT_EQ(await(clusters.getMaxFaceCountByClusterIds(project, {bert})), 2);
  EXPECT_EQ(await(clusters.getMaxFaceCountByClusterIds(project, {suspected})), 1) << "no photo of a chosen person";
}

TEST_F(FcExportQueriesTest, SceneFoldersOfPhotosFollowTheSceneOrder) {
  FcSceneRepository scenes(database(), clock());
  const std::int64_t project = addProject(QStringLiteral("p"));
  const std::int64_t other = addProject(QStringLiteral("o"));
  const FcExportSceneFolders none = await(scenes.mapImageIdToExportSceneFolderNames(project));
  EXPECT_TRUE(none.byImageId.empty());
  EXPECT_EQ(none.unassignedFolderName, QStringLiteral("未分场景"));

  const std::int64_t late = addScene(project, QStringLiteral("海边"), 5);
  // Added after the other scene but with the lower order value, and named like the default folder
  // for photos without a scene. The default therefore has to move on to the suffix _2.
  const std::int64_t early = addScene(project, QStringLiteral("未分场景"), 1);
  const std::int64_t foreign = addScene(other, QStringLiteral("外"), 0);
  const std::int64_t both = photoWithFaces(project, {});
  const std::int64_t lone = photoWithFaces(project, {});
  const std::int64_t without = photoWithFaces(project, {});
  link(both, late);
  link(both, early);
  link(lone, late);
  link(photoWithFaces(other, {}), foreign);

  const FcExportSceneFolders folders = await(scenes.mapImageIdToExportSceneFolderNames(project));
  EXPECT_EQ(folders.unassignedFolderName, QStringLiteral("未分场景_2"));
  EXPECT_EQ(folders.byImageId.size(), 2U);
  EXPECT_EQ(folders.foldersOf(both), (QStringList{QStringLiteral("未分场景"), QStringLiteral("海边")}));
  EXPECT_EQ(folders.foldersOf(lone), QStringList{QStringLiteral("海边")});
  // This photo has no entry in byImageId, so foldersOf falls back to the unassigned folder name.
  EXPECT_EQ(folders.foldersOf(without), QStringList{QStringLiteral("未分场景_2")});
}

}  // namespace
}  // namespace fc_test
