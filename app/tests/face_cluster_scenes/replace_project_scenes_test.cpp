// Storing a scene split: groups named and ordered by the sorted labels (-1 last as "其他"), one link per
// photo, the project marked split, earlier groups and links replaced, and bad input refused untouched.
#include <gtest/gtest.h>

#include <stdexcept>

#include "face_cluster/data/fc_scene_repository.h"
#include "face_cluster_data/fc_data_fixture.h"

namespace {

// The defaulted equality compares the photos element by element, so expected positions must be
// listed in ascending order, which is how groups() collects them.
struct Group {
  QString name;
  std::int64_t sortOrder;
  std::vector<int> photos;  // positions in the input
  bool operator==(const Group&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison shows readable
// groups: order 0 with photos 1 and 3 prints as the name followed by "#0[1 3 ]".
void PrintTo(const Group& group, std::ostream* out) {
  *out << group.name.toStdString() << "#" << group.sortOrder << "[";
  for (const int photo : group.photos) *out << photo << " ";
  *out << "]";
}

// labels[i] belongs to the i-th photo added, and the expected groups stand in listing order
// because the vectors are compared in sequence.
struct LabelCase {
  const char* name;
  std::vector<int> labels;
  std::vector<Group> groups;
};

void PrintTo(const LabelCase& c, std::ostream* out) { *out << c.name; }

class ReplaceProjectScenesTest : public fc_test::FcDataFixture, public testing::WithParamInterface<LabelCase> {
 protected:
  void SetUp() override {
    FcDataFixture::SetUp();
    projectId = addProject(QStringLiteral("展会"));
    // A second project lets a test notice a replacement that reaches beyond the project it was
    // given.
    otherProject = addProject(QStringLiteral("别的"));
  }

  // Ids come back in insertion order, so position i here matches label i in the call under test.
  std::vector<std::int64_t> addPhotos(std::size_t count) {
    std::vector<std::int64_t> ids;
    for (std::size_t i = 0; i < count; ++i) ids.push_back(addImage(projectId, QStringLiteral("/s/%1.jpg").arg(i)));
    return ids;
  }

  // The project's groups with their photos as positions in `ids`.
  std::vector<Group> groups(const std::vector<std::int64_t>& ids) {
    std::vector<Group> found;
    for (const FcSceneClusterRow& row : await(repository().listSceneClusterRows(projectId))) {
      Group group{row.scene.name, row.scene.sortOrder, {}};
      for (std::size_t i = 0; i < ids.size(); ++i) {
        // The count must be exactly 1, so a duplicated link drops the photo from the result and
        // fails the comparison. Photos missing from `ids` are not seen here, and their links need
        // a query of their own.
        if (queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_image_scenes WHERE image_id = %1 AND scene_cluster_id = %2")
                         .arg(ids[i])
                         .arg(row.scene.id)) == 1) {
          group.photos.push_back(static_cast<int>(i));
        }
      }
      found.push_back(group);
    }
    return found;
  }

  // Each call builds a new repository over the same database and clock, so what a test reads back
  // has passed through the database and not through a shared repository object.
  FcSceneRepository repository() { return FcSceneRepository(database(), clock()); }
  std::int64_t projectId = 0;
  std::int64_t otherProject = 0;
};

TEST_P(ReplaceProjectScenesTest, GroupsFollowTheSortedLabels) {
  const LabelCase& c = GetParam();
  const std::vector<std::int64_t> ids = addPhotos(c.labels.size());
  await(repository().replaceProjectScenes(ids, c.labels, projectId));
  EXPECT_EQ(groups(ids), c.groups);
  // The count covers the whole table, which works because this test links nothing else. It catches
  // a link to a group that the listing does not return, which groups() would miss.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_image_scenes")), static_cast<std::int64_t>(c.labels.size()))
      << "one link per photo";
  EXPECT_EQ(queryInt(QStringLiteral("SELECT is_scene_split FROM fc_projects WHERE id = %1").arg(projectId)), 1);
}

// Photo i carries label 110 - 10 * i, so the ascending rank is the reverse of the position: label
// 0 at position 11 becomes 场景一 with order 0, and label 110 at position 0 becomes 场景十二 with order
// 11.
std::vector<Group> twelveGroups() {
  const QStringList names{QStringLiteral("场景一"), QStringLiteral("场景二"), QStringLiteral("场景三"), QStringLiteral("场景四"),
                          QStringLiteral("场景五"), QStringLiteral("场景六"), QStringLiteral("场景七"), QStringLiteral("场景八"),
                          QStringLiteral("场景九"), QStringLiteral("场景十"), QStringLiteral("场景十一"), QStringLiteral("场景十二")};
  std::vector<Group> groups;
  for (int i = 0; i < 12; ++i) groups.push_back({names[i], i, {11 - i}});
  // Label -1 is the smallest number but still takes the last order, 12, after the twelve numbered
  // groups.
  groups.push_back({QStringLiteral("其他"), 12, {12}});
  return groups;
}

// In the mixed case the distinct labels 0 and 2 become 场景一 (photos 1 and 3) and 场景二 (photos 0 and
// 4). The missing label 1 leaves no gap in the numbering, and -1 takes the next order, 2.
INSTANTIATE_TEST_SUITE_P(
    Labels, ReplaceProjectScenesTest,
    testing::Values(LabelCase{"MixedWithNoScene",
                              {2, 0, -1, 0, 2},
                              {{QStringLiteral("场景一"), 0, {1, 3}}, {QStringLiteral("场景二"), 1, {0, 4}}, {QStringLiteral("其他"), 2, {2}}}},
                    LabelCase{"AllWithoutScene", {-1, -1, -1}, {{QStringLiteral("其他"), 0, {0, 1, 2}}}},
                    // Labels 110 down to 0 in steps of 10, then -1: numbered in ascending label order.
                    LabelCase{"TwelveScenesAndTheRestLast", {110, 100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 0, -1}, twelveGroups()}),
    [](const testing::TestParamInfo<LabelCase>& info) { return std::string(info.param.name); });

// TEST_F reuses the parameterised fixture without a parameter, so GetParam() must not be called in
// this test or the ones below.
TEST_F(ReplaceProjectScenesTest, ASplitReplacesEveryEarlierGroupAndLinkOfTheProjectOnly) {
  const std::vector<std::int64_t> ids = addPhotos(2);
  const std::int64_t removed = addImage(projectId, QStringLiteral("/s/removed.jpg"), 0, 1);
  const std::int64_t old = addScene(projectId, QStringLiteral("旧"), 0);
  link(ids[0], old);
  // This photo is not among the ids passed to the split, so its link can only go because the old
  // group's links are cleared as a whole.
  link(removed, old);
  const std::int64_t foreignPhoto = addImage(otherProject, QStringLiteral("/o/1.jpg"));
  const std::int64_t foreign = addScene(otherProject, QStringLiteral("别处"), 0);
  link(foreignPhoto, foreign);

  // The label's value does not reach the name or the order: a lone label 4 still gives 场景一 at
  // order 0.
  await(repository().replaceProjectScenes(ids, {4, 4}, projectId));
  EXPECT_EQ(groups(ids), (std::vector<Group>{{QStringLiteral("场景一"), 0, {0, 1}}}));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_image_scenes WHERE image_id = %1").arg(removed)), 0)
      << "links of removed photos go too";
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_image_scenes WHERE scene_cluster_id = %1").arg(foreign)), 1);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_scene_clusters WHERE project_id = %1").arg(otherProject)), 1);
}

TEST_F(ReplaceProjectScenesTest, BadOrEmptyInputChangesNothing) {
  const std::vector<std::int64_t> ids = addPhotos(2);
  const std::int64_t old = addScene(projectId, QStringLiteral("旧"), 0);
  link(ids[0], old);
  // A try block is used so that the message can be checked along with the type. ADD_FAILURE
  // records the failure without throwing, so the checks below still run.
  try {
    await(repository().replaceProjectScenes(ids, {0}, projectId));
    ADD_FAILURE() << "a length mismatch must fail";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "imageIds 与 labels 长度不一致");
  }
  // Two empty lists have equal lengths and pass the length check, so this is a separate case: it
  // must neither remove the old group nor mark the project as split.
  await(repository().replaceProjectScenes({}, {}, projectId));
  EXPECT_EQ(groups(ids), (std::vector<Group>{{QStringLiteral("旧"), 0, {0}}}));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT is_scene_split FROM fc_projects WHERE id = %1").arg(projectId)), 0);
}

TEST_F(ReplaceProjectScenesTest, AFailedWriteRollsBackAndKeepsTheEarlierGroups) {
  const std::vector<std::int64_t> ids = addPhotos(1);
  const std::int64_t old = addScene(projectId, QStringLiteral("旧"), 0);
  link(ids[0], old);
  // A photo id that does not exist breaks the link's foreign key after the groups were replaced.
  EXPECT_ANY_THROW(await(repository().replaceProjectScenes({ids[0], 999999}, {0, 1}, projectId)));
  // ids[0] is valid and could have been linked to a new group before the bad id failed, so a
  // partial commit would show up here as 场景一 in place of the old group.
  EXPECT_EQ(groups(ids), (std::vector<Group>{{QStringLiteral("旧"), 0, {0}}}));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT is_scene_split FROM fc_projects WHERE id = %1").arg(projectId)), 0);
}

}  // namespace
