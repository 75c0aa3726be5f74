// Scene groups: default names, display order, counts and covers, and the edits of the scene editor.
#include <gtest/gtest.h>

#include "face_cluster/data/fc_scene_names.h"
#include "face_cluster/data/fc_scene_repository.h"
#include "data/sqlite_database.h"
#include "fc_data_fixture.h"

namespace {

using fc_test::FcDataFixture;

// Zero and negative numbers both give 零. From 1 to 99 a single ten has no leading 一 (15 is 十五, not
// 一十五) and a round ten has no trailing 零 (20 is 二十). From 100 up the number comes back in plain
// digits.
TEST(FcSceneNames, ChineseNumeralsUpToNinetyNineThenDigits) {
  struct Case {
    std::int64_t n;
    const char* text;
  };
  for (const Case& c : {Case{-3, "零"}, Case{0, "零"}, Case{1, "一"}, Case{9, "九"}, Case{10, "十"}, Case{15, "十五"},
                        Case{20, "二十"}, Case{21, "二十一"}, Case{37, "三十七"}, Case{90, "九十"}, Case{99, "九十九"},
                        Case{100, "100"}, Case{101, "101"}}) {
    EXPECT_EQ(fcChineseNumeral(c.n), QString::fromUtf8(c.text)) << c.n;
  }
  EXPECT_EQ(fcSceneDefaultName(1), QStringLiteral("场景一"));
  EXPECT_EQ(fcSceneDefaultName(12), QStringLiteral("场景十二"));
}

// The repository and nowMs() share the fixture's clock, so a stamp can be compared for exact
// equality after advanceBy. The tests take an updated_at of 1 as the mark of a group that nothing
// has touched since addScene made it.
class FcSceneRepositoryTest : public FcDataFixture {
 protected:
  void SetUp() override {
    FcDataFixture::SetUp();
    _scenes = std::make_unique<FcSceneRepository>(database(), clock());
    _project = addProject(QStringLiteral("p"));
  }

  // A group without links has no key in the map, so a missing key is read as an empty set, not as
  // an error.
  std::set<std::int64_t> linkedTo(std::int64_t sceneId) {
    const auto map = await(_scenes->mapSceneClusterIdToImageIds(_project));
    const auto found = map.find(sceneId);
    return found == map.end() ? std::set<std::int64_t>{} : found->second;
  }
  std::int64_t updatedAt(std::int64_t sceneId) {
    return queryInt(QStringLiteral("SELECT updated_at FROM fc_scene_clusters WHERE id = %1").arg(sceneId));
  }
  std::int64_t image(const QString& path, std::int64_t isDeleted = 0) { return addImage(_project, path, 0, isDeleted); }

  std::unique_ptr<FcSceneRepository> _scenes;
  std::int64_t _project = 0;
};

TEST_F(FcSceneRepositoryTest, GroupsComeBySortOrderThenId) {
  // C gets the smallest id but the largest sort order, so listing by id alone would put it first.
  // A and B tie at 0 and fall back to id, which gives a, b, c.
  const std::int64_t c = addScene(_project, QStringLiteral("C"), 2);
  const std::int64_t a = addScene(_project, QStringLiteral("A"), 0);
  const std::int64_t b = addScene(_project, QStringLiteral("B"), 0);
  addScene(addProject(QStringLiteral("other")), QStringLiteral("X"), 0);
  std::vector<std::int64_t> ids;
  for (const FcSceneCluster& scene : await(_scenes->listSceneClusters(_project))) ids.push_back(scene.id);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{a, b, c}));
  ids.clear();
  for (const FcSceneClusterRow& row : await(_scenes->listSceneClusterRows(_project))) ids.push_back(row.scene.id);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{a, b, c}));
}

TEST_F(FcSceneRepositoryTest, RowsCountEveryLinkButCoverAndPhotosSkipDeletedPhotos) {
  const std::int64_t scene = addScene(_project, QStringLiteral("场景一"), 0);
  const std::int64_t onlyDeleted = addScene(_project, QStringLiteral("场景二"), 1);
  const std::int64_t empty = addScene(_project, QStringLiteral("场景三"), 2);
  // The deleted photo is added before both live ones, so a cover chosen by lowest id without
  // regard to the mark would be /gone.jpg.
  const std::int64_t gone = image(QStringLiteral("/gone.jpg"), 1);
  const std::int64_t second = image(QStringLiteral("/second.jpg"));
  const std::int64_t third = image(QStringLiteral("/third.jpg"));
  for (const std::int64_t id : {third, gone, second}) link(id, scene);
  link(gone, onlyDeleted);

  const std::vector<FcSceneClusterRow> rows = await(_scenes->listSceneClusterRows(_project));
  ASSERT_EQ(rows.size(), 3U);
  EXPECT_EQ(rows[0].imageCount, 3);
  EXPECT_EQ(rows[0].coverPath, QStringLiteral("/second.jpg"));
  // A link to a deleted photo still counts, yet it leaves no cover, so a positive imageCount does
  // not promise a coverPath.
  EXPECT_EQ(rows[1].imageCount, 1);
  EXPECT_FALSE(rows[1].coverPath.has_value());
  EXPECT_EQ(rows[2].imageCount, 0);

  std::vector<std::int64_t> photos;
  for (const ImageModel& photo : await(_scenes->listSceneClusterImages(scene))) photos.push_back(photo.id);
  EXPECT_EQ(photos, (std::vector<std::int64_t>{second, third}));
  EXPECT_TRUE(await(_scenes->listSceneClusterImages(onlyDeleted)).empty());
  // The id map keeps links to deleted photos, unlike listSceneClusterImages. A group with no links
  // is absent from the map although it still has a row with a count of 0.
  EXPECT_EQ(linkedTo(onlyDeleted), std::set<std::int64_t>{gone});
  EXPECT_EQ(await(_scenes->mapSceneClusterIdToImageIds(_project)).count(empty), 0U);
}

TEST_F(FcSceneRepositoryTest, NewEmptyGroupFollowsTheLastOneAndIsNamedByTheGroupCount) {
  const std::int64_t first = await(_scenes->insertEmptySceneCluster(_project));
  EXPECT_EQ(queryText(QStringLiteral("SELECT name FROM fc_scene_clusters WHERE id = %1").arg(first)), QStringLiteral("场景一"));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT sort_order FROM fc_scene_clusters WHERE id = %1").arg(first)), 0);

  exec(QStringLiteral("DELETE FROM fc_scene_clusters"));
  // Three groups stand at orders 0, 1 and 5. The new one takes the highest order plus one, 6,
  // while its name comes from the count plus one, 四. The free name 场景二 is not reused, and the gap
  // in the orders plays no part in the name.
  addScene(_project, QStringLiteral("场景一"), 0);
  addScene(_project, QStringLiteral("场景三"), 1);
  addScene(_project, QStringLiteral("其他"), 5);
  const std::int64_t added = await(_scenes->insertEmptySceneCluster(_project));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT sort_order FROM fc_scene_clusters WHERE id = %1").arg(added)), 6);
  EXPECT_EQ(queryText(QStringLiteral("SELECT name FROM fc_scene_clusters WHERE id = %1").arg(added)), QStringLiteral("场景四"));
  EXPECT_EQ(updatedAt(added), nowMs());
}

TEST_F(FcSceneRepositoryTest, MergingMovesOnlyTheSourcePhotosAndKeepsOneLinkPerPhoto) {
  const std::int64_t target = addScene(_project, QStringLiteral("二"), 0);
  const std::int64_t source = addScene(_project, QStringLiteral("三"), 1);
  const std::int64_t bystander = addScene(_project, QStringLiteral("四"), 2);
  const std::int64_t shared = image(QStringLiteral("/shared.jpg"));
  const std::int64_t own = image(QStringLiteral("/own.jpg"));
  const std::int64_t moved = image(QStringLiteral("/moved.jpg"));
  // The shared photo is in both groups, so the merge meets a link the target already has. The
  // moved photo is also in the bystander, whose link must survive.
  link(shared, target);
  link(own, target);
  link(shared, source);
  link(moved, source);
  link(moved, bystander);
  clock()->advanceBy(500);

  // The list names the target itself and names the source twice. The target is kept rather than
  // deleted as a source, and the repeat does no harm.
  await(_scenes->mergeSceneClusters({target, source, source}, target));
  EXPECT_EQ(linkedTo(target), (std::set<std::int64_t>{shared, own, moved}));
  EXPECT_EQ(linkedTo(bystander), std::set<std::int64_t>{moved});
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_scene_clusters WHERE id = %1").arg(source)), 0);
  EXPECT_EQ(updatedAt(target), nowMs());
  EXPECT_EQ(updatedAt(bystander), 1);

  clock()->advanceBy(500);
  // With only the target listed there is no source left, so the target keeps the stamp of the
  // first merge, which is now 500 ms old.
  await(_scenes->mergeSceneClusters({target}, target));
  EXPECT_EQ(updatedAt(target), nowMs() - 500) << "nothing to merge changes nothing";
}

TEST_F(FcSceneRepositoryTest, CopyAddsLinksAndKeepsExistingOnes) {
  const std::int64_t a = addScene(_project, QStringLiteral("A"), 0);
  const std::int64_t b = addScene(_project, QStringLiteral("B"), 1);
  const std::int64_t p1 = image(QStringLiteral("/1.jpg"));
  const std::int64_t p2 = image(QStringLiteral("/2.jpg"));
  link(p1, a);
  clock()->advanceBy(100);
  // p1 is already in a, and both p2 and b are repeated. The copy has to accept all of these
  // overlaps without failing.
  await(_scenes->copyImagesToSceneClusters({p1, p2, p2}, {b, a, b}));
  EXPECT_EQ(linkedTo(a), (std::set<std::int64_t>{p1, p2}));
  EXPECT_EQ(linkedTo(b), (std::set<std::int64_t>{p1, p2}));
  EXPECT_EQ(updatedAt(a), nowMs());
  EXPECT_EQ(updatedAt(b), nowMs());
  const std::int64_t copiedAt = nowMs();
  clock()->advanceBy(100);
  await(_scenes->copyImagesToSceneClusters({}, {a}));
  await(_scenes->copyImagesToSceneClusters({p1}, {}));
  EXPECT_EQ(updatedAt(a), copiedAt) << "an empty list changes nothing";
}

TEST_F(FcSceneRepositoryTest, CopyToAMissingGroupFailsAndChangesNothing) {
  const std::int64_t a = addScene(_project, QStringLiteral("A"), 0);
  const std::int64_t p1 = image(QStringLiteral("/1.jpg"));
  // Group 999 does not exist. Since a stands before it in the list, a copy done group by group
  // would already have linked p1 to a. The empty set and the stamp of 1 show that nothing of the
  // failed call stays.
  EXPECT_THROW(await(_scenes->copyImagesToSceneClusters({p1}, {a, 999})), SqliteError);
  EXPECT_TRUE(linkedTo(a).empty());
  EXPECT_EQ(updatedAt(a), 1);
}

TEST_F(FcSceneRepositoryTest, MoveTakesPhotosFromOneGroupToAnotherOnly) {
  const std::int64_t from = addScene(_project, QStringLiteral("A"), 0);
  const std::int64_t to = addScene(_project, QStringLiteral("B"), 1);
  const std::int64_t elsewhere = addScene(_project, QStringLiteral("C"), 2);
  const std::int64_t p1 = image(QStringLiteral("/1.jpg"));
  const std::int64_t p2 = image(QStringLiteral("/2.jpg"));
  link(p1, from);
  link(p2, from);
  link(p1, elsewhere);
  clock()->advanceBy(100);

  // Source and destination are the same. Adding the link and then removing it would lose p1, so
  // this call must change nothing, not even the stamp.
  await(_scenes->moveImagesFromSceneToScene({p1}, from, from));
  EXPECT_EQ(linkedTo(from), (std::set<std::int64_t>{p1, p2}));
  EXPECT_EQ(updatedAt(from), 1);

  // p1 leaves only the named source and keeps its link to the third group. Both ends of the move
  // get a new stamp, and the third group does not.
  await(_scenes->moveImagesFromSceneToScene({p1}, from, to));
  EXPECT_EQ(linkedTo(from), std::set<std::int64_t>{p2});
  EXPECT_EQ(linkedTo(to), std::set<std::int64_t>{p1});
  EXPECT_EQ(linkedTo(elsewhere), std::set<std::int64_t>{p1});
  EXPECT_EQ(updatedAt(from), nowMs());
  EXPECT_EQ(updatedAt(to), nowMs());
  EXPECT_EQ(updatedAt(elsewhere), 1);
}

TEST_F(FcSceneRepositoryTest, RenamingDeletingGroupsAndDroppingLinks) {
  const std::int64_t a = addScene(_project, QStringLiteral("A"), 0);
  const std::int64_t b = addScene(_project, QStringLiteral("B"), 1);
  const std::int64_t p1 = image(QStringLiteral("/1.jpg"));
  const std::int64_t p2 = image(QStringLiteral("/2.jpg"));
  link(p1, a);
  link(p1, b);
  link(p2, b);
  await(_scenes->updateSceneClusterName(a, QStringLiteral("婚礼")));
  EXPECT_EQ(await(_scenes->listSceneClusters(_project)).front().name, QStringLiteral("婚礼"));

  await(_scenes->deleteImageSceneLinks({p1}));
  EXPECT_TRUE(linkedTo(a).empty());
  EXPECT_EQ(linkedTo(b), std::set<std::int64_t>{p2});

  // The flag is set first so that the last check means something: deleting all the groups leaves
  // is_scene_split at 1. The link still left in b goes with its group, while both photo rows stay.
  exec(QStringLiteral("UPDATE fc_projects SET is_scene_split = 1"));
  await(_scenes->deleteSceneClusters({a, b}));
  EXPECT_TRUE(await(_scenes->listSceneClusters(_project)).empty());
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_image_scenes")), 0);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_images")), 2);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT is_scene_split FROM fc_projects")), 1);
}

}  // namespace
