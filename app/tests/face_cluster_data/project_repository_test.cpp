// Projects and their folders: creation in id-based folders, folders found again and rows rewritten, renames
// of both layouts, deletion that keeps folders other projects use, and recounting.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "face_cluster/data/image_repository.h"
#include "face_cluster/data/project_repository.h"
#include "fc_data_fixture.h"

namespace {

using fc_test::FcDataFixture;

// Runs `ProjectRepository` on the fixture's database and on real folders below its projects root.
// `createProject` makes row and folder together, while `addProject` with `makeFolder` sets up
// states it would not produce, such as folders named after the project or a recorded path that is
// wrong. Most checks read back through `project()`, and that read can itself correct the stored
// path, so a test that looks at the raw row does so afterwards. Times are compared with the
// fixture's clock, which stands still until a test advances it.
class ProjectRepositoryTest : public FcDataFixture {
 protected:
  void SetUp() override {
    FcDataFixture::SetUp();
    _projects = std::make_unique<ProjectRepository>(database(), clock());
  }

  // The name may include a file, as in `fc_1/stale.jpg`, so this also gives paths inside a project
  // folder.
  QString folder(const QString& name) const { return projectsRoot() + u'/' + name; }
  // A failed assertion leaves just this helper; the calling test is marked as failed but runs on.
  static void makeFolder(const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); }
  static void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  Project project(std::int64_t id) {
    const std::optional<Project> found = await(_projects->getProject(id));
    EXPECT_TRUE(found.has_value());
    // A missing row is recorded as a failure and gives a default project, so the checks that
    // follow do not read an empty optional.
    return found.value_or(Project{});
  }

  std::unique_ptr<ProjectRepository> _projects;
};

TEST_F(ProjectRepositoryTest, CreateMakesAnEmptyIdBasedFolderAndClearsLeftoversOfTheName) {
  // The first project in an empty table gets id 1, so this is the very folder that creation is
  // about to use.
  makeFolder(folder(QStringLiteral("fc_1")));
  touch(folder(QStringLiteral("fc_1/stale.jpg")));  // left by a project whose row was lost
  makeFolder(folder(QStringLiteral("婚礼")));       // the older layout's folder of the same name

  const std::int64_t id = await(_projects->createProject(QStringLiteral("婚礼"), QStringLiteral("客户")));
  // The paths below are written for id 1, so another id ends the test here.
  ASSERT_EQ(id, 1);
  const Project created = project(id);
  EXPECT_EQ(created.path, folder(QStringLiteral("fc_1")));
  EXPECT_EQ(created.description, QStringLiteral("客户"));
  EXPECT_EQ(created.createdAt, nowMs());
  EXPECT_EQ(created.updatedAt, nowMs());
  EXPECT_TRUE(QDir(created.path).isEmpty());
  // The folder of the older layout goes as well, since no other project records it. The next test
  // has the opposite case.
  EXPECT_FALSE(QDir(folder(QStringLiteral("婚礼"))).exists());
}

TEST_F(ProjectRepositoryTest, CreateKeepsANameBasedFolderThatAnotherProjectRecords) {
  makeFolder(folder(QStringLiteral("婚礼")));
  // This project takes id 1, so the one created next has the same name but another id and folder.
  addProject(QStringLiteral("婚礼"), folder(QStringLiteral("婚礼")));
  await(_projects->createProject(QStringLiteral("婚礼"), std::nullopt));
  EXPECT_TRUE(QDir(folder(QStringLiteral("婚礼"))).exists());
}

TEST_F(ProjectRepositoryTest, ReadingFindsTheFolderOnDiskAndRewritesTheRow) {
  struct Case {
    const char* label;
    QStringList foldersOnDisk;
    QString recorded;
    QString expected;
  };
  const std::vector<Case> cases{
      {"id-based folder wins over the recorded name-based one", {"fc_1", "合影"}, "合影", "fc_1"},
      {"name-based folder when no id-based one", {"合影"}, "elsewhere", "合影"},
      {"id-based path when neither exists", {}, "合影", "fc_1"},
  };
  for (const Case& c : cases) {
    // Removes the root itself too; `makeFolder` creates missing parents, so it comes back when a
    // case needs it.
    QDir(projectsRoot()).removeRecursively();
    // Clearing `sqlite_sequence` restarts the ids at 1. Without it the second case would get id 2
    // and `fc_1` would no longer be its folder.
    exec(QStringLiteral("DELETE FROM fc_projects; DELETE FROM sqlite_sequence"));
    for (const QString& name : c.foldersOnDisk) makeFolder(folder(name));
    const std::int64_t id = addProject(QStringLiteral("合影"), folder(c.recorded));
    EXPECT_EQ(project(id).path, folder(c.expected)) << c.label;
    // Looks at the raw column after the read above, to show that the path found was stored and not
    // just returned.
    EXPECT_EQ(queryText(QStringLiteral("SELECT path FROM fc_projects")), folder(c.expected)) << c.label;
  }
}

TEST_F(ProjectRepositoryTest, AllProjectsComeNewestFirst) {
  // The times 100, 300 and 200 match neither the order of insertion nor that of the names, so b,
  // c, a can come only from sorting by time.
  addProject(QStringLiteral("a"), QStringLiteral("/x"), 100);
  addProject(QStringLiteral("b"), QStringLiteral("/x"), 300);
  addProject(QStringLiteral("c"), QStringLiteral("/x"), 200);
  QStringList names;
  for (const Project& p : await(_projects->getAllProjects())) names << p.name;
  EXPECT_EQ(names, (QStringList{"b", "c", "a"}));
}

TEST_F(ProjectRepositoryTest, RenamingAnIdBasedProjectChangesOnlyTheRow) {
  const std::int64_t id = await(_projects->createProject(QStringLiteral("旧"), std::nullopt));
  // Moves the clock past the creation time, so the check of `updatedAt` can tell the rename from
  // the creation.
  clock()->advanceBy(5000);
  await(_projects->renameProject(id, QStringLiteral("新")));
  const Project renamed = project(id);
  EXPECT_EQ(renamed.name, QStringLiteral("新"));
  EXPECT_EQ(renamed.path, folder(QStringLiteral("fc_1")));
  EXPECT_EQ(renamed.updatedAt, nowMs());
  EXPECT_FALSE(QDir(folder(QStringLiteral("新"))).exists());
}

TEST_F(ProjectRepositoryTest, RenamingToTheSameNameOrAMissingProjectChangesNothing) {
  const std::int64_t id = await(_projects->createProject(QStringLiteral("同"), std::nullopt));
  const std::int64_t before = project(id).updatedAt;
  // With the clock moved on, a needless write would show as a changed `updatedAt`.
  clock()->advanceBy(5000);
  await(_projects->renameProject(id, QStringLiteral("同")));
  // An unknown id neither throws nor adds a row.
  await(_projects->renameProject(99, QStringLiteral("x")));
  EXPECT_EQ(project(id).updatedAt, before);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_projects")), 1);
}

TEST_F(ProjectRepositoryTest, RenamingANameBasedProjectMovesItsFolder) {
  makeFolder(folder(QStringLiteral("旧名")));
  touch(folder(QStringLiteral("旧名/named_covers.jpg")));
  const std::int64_t id = addProject(QStringLiteral("旧名"), folder(QStringLiteral("旧名")));
  // The space becomes an underscore in the folder name: `新 名` is stored in `新_名`.
  await(_projects->renameProject(id, QStringLiteral("新 名")));
  EXPECT_EQ(project(id).path, folder(QStringLiteral("新_名")));
  // The file inside comes along, so the folder was moved and not replaced by a new one.
  EXPECT_TRUE(QFile::exists(folder(QStringLiteral("新_名/named_covers.jpg"))));
  EXPECT_FALSE(QDir(folder(QStringLiteral("旧名"))).exists());
}

TEST_F(ProjectRepositoryTest, RenamingOntoAFolderInUseMovesToTheIdBasedFolderInstead) {
  makeFolder(folder(QStringLiteral("甲")));
  makeFolder(folder(QStringLiteral("乙")));
  // Marks the content of the other project, so that a merge or an overwrite would be noticed.
  touch(folder(QStringLiteral("乙/theirs.jpg")));
  const std::int64_t mine = addProject(QStringLiteral("甲"), folder(QStringLiteral("甲")));
  addProject(QStringLiteral("乙"), folder(QStringLiteral("乙")));
  await(_projects->renameProject(mine, QStringLiteral("乙")));
  // The wanted name is taken by a folder on disk that another project records, so the path falls
  // back to the one built from the id.
  EXPECT_EQ(project(mine).path, folder(QStringLiteral("fc_%1").arg(mine)));
  EXPECT_EQ(QDir(folder(QStringLiteral("乙"))).entryList(QDir::Files), QStringList{"theirs.jpg"});
}

TEST_F(ProjectRepositoryTest, DeleteRemovesFoldersAndEverythingOfTheProject) {
  const std::int64_t id = await(_projects->createProject(QStringLiteral("删"), std::nullopt));
  const std::int64_t image = addImage(id, QStringLiteral("/photos/a.jpg"), 1);
  const std::int64_t cluster = addCluster(id);
  addFace(image, cluster, 0.9);
  // Together with the rows above, this puts something into each of the six tables counted below,
  // so a zero there means a real deletion.
  link(image, addScene(id, QStringLiteral("场景一"), 0));

  EXPECT_EQ(await(_projects->deleteProject(id)), 1);
  EXPECT_FALSE(QDir(folder(QStringLiteral("fc_1"))).exists());
  // The counts have no project filter, which works because this is the only project in the
  // database.
  for (const char* table : {"fc_projects", "fc_images", "fc_clusters", "fc_faces", "fc_scene_clusters", "fc_image_scenes"})
    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0) << table;
  // The return value is the number of projects deleted, so a second call gives 0 instead of an
  // error.
  EXPECT_EQ(await(_projects->deleteProject(id)), 0);
}

TEST_F(ProjectRepositoryTest, DeleteLeavesFoldersOutsideTheRootAndFoldersOfOtherProjects) {
  QTemporaryDir outside;
  const std::int64_t stray = addProject(QStringLiteral("外"), outside.path());
  // Two projects whose names have the same safe form share the name-based folder.
  makeFolder(folder(QStringLiteral("a_b")));
  const std::int64_t first = addProject(QStringLiteral("a b"), folder(QStringLiteral("a_b")));
  addProject(QStringLiteral("a_b"), folder(QStringLiteral("a_b")));

  EXPECT_EQ(await(_projects->deleteProject(stray)), 1);
  // The row is deleted but its folder stays, because it lies outside the projects root.
  EXPECT_TRUE(QDir(outside.path()).exists());
  EXPECT_EQ(await(_projects->deleteProject(first)), 1);
  // The second project still records this folder, so deleting the first must not take it away.
  EXPECT_TRUE(QDir(folder(QStringLiteral("a_b"))).exists());
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_projects")), 1);
}

TEST_F(ProjectRepositoryTest, StatsCountPhotosNotDeletedClustersAndPersons) {
  const std::int64_t id = addProject(QStringLiteral("计"));
  const std::int64_t a = addImage(id, QStringLiteral("/a.jpg"), 1);
  const std::int64_t b = addImage(id, QStringLiteral("/b.jpg"), 1);
  addImage(id, QStringLiteral("/c.jpg"), 1);
  addCluster(id);
  // The last argument marks the cluster as a person. It counts in both numbers: 2 clusters, 1 of
  // them a person.
  addCluster(id, 0, true);
  await(_projects->updateProjectStats(id));
  Project counted = project(id);
  EXPECT_EQ(counted.imageCount, 3);
  EXPECT_EQ(counted.clusterCount, 2);
  EXPECT_EQ(counted.personCount, 1);
  EXPECT_EQ(counted.updatedAt, nowMs());

  ImageRepository images(database(), clock());
  EXPECT_EQ(await(images.deleteImages({a, b})), 2);
  // Deleting photos is followed by an explicit recount, after which 3 - 2 = 1 photo is left.
  await(_projects->updateProjectStats(id));
  EXPECT_EQ(project(id).imageCount, 1);
}

TEST_F(ProjectRepositoryTest, UpdateWritesEveryColumnAndTheFlagSetterTouchesOnlyItsFlag) {
  const std::int64_t id = addProject(QStringLiteral("改"));
  // Starts from the stored row, so the comparison after the update covers the untouched fields as
  // well.
  Project changed = project(id);
  changed.isClustered = true;
  changed.clusterCount = 4;
  changed.description = QStringLiteral("说明");
  EXPECT_EQ(await(_projects->updateProject(changed)), 1);
  EXPECT_EQ(project(id), changed);

  clock()->advanceBy(10);
  await(_projects->updateFileNameAutoNamedFlag(id, true));
  const Project flagged = project(id);
  EXPECT_TRUE(flagged.isFileNameAutoNamed);
  EXPECT_EQ(flagged.updatedAt, nowMs());
  // The 4 was written by the earlier update; setting the flag must not reset it.
  EXPECT_EQ(flagged.clusterCount, 4);
  changed.id = 99;
  // An id without a row updates nothing and reports 0.
  EXPECT_EQ(await(_projects->updateProject(changed)), 0);
}

}  // namespace
