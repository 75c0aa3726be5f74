// Best-group projects and their folders: creation, folders found again and stored, renames of both
// layouts, and folders that another project's row names, which no operation deletes, replaces or moves.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "ogp_data_fixture.h"
#include "optimal_group_photo/data/ogp_project_repository.h"

namespace {

using ogp_test::OgpDataFixture;

// Tests how project rows and folders on disk stay in step. Each test lays out folders under a
// temporary root, adds rows, calls the repository and then looks at both sides. A project can live
// in a folder named after its id, such as ogp_1, or after its name, and much here depends on which
// of them exist and which are named by another row. Reading a project can itself correct and store
// its path, so calling project() is not a neutral look at the row.
class OgpProjectRepositoryTest : public OgpDataFixture {
 protected:
  void SetUp() override {
    OgpDataFixture::SetUp();
    _projects = std::make_unique<OgpProjectRepository>(database(), clock());
  }

  // ASSERT_TRUE leaves only this helper when it fails, so the calling test goes on.
  static void makeFolder(const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); }
  static void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // A missing project is reported as a failure, and a default one is returned so that the caller
  // never reads an empty optional.
  OgpProject project(std::int64_t id) {
    const std::optional<OgpProject> found = await(_projects->getProject(id));
    EXPECT_TRUE(found.has_value());
    return found.value_or(OgpProject{});
  }

  std::unique_ptr<OgpProjectRepository> _projects;
};

// The first id is 1, so the new project lands on the ogp_1 left on disk, which has to be emptied,
// or stale.jpg would appear inside the new project. The leftover folder with the project's name
// goes as well, since no row names it.
TEST_F(OgpProjectRepositoryTest, CreateMakesAFreshIdBasedFolderAndStoresTheRow) {
  makeFolder(folder(QStringLiteral("ogp_1")));
  touch(folder(QStringLiteral("ogp_1/stale.jpg")));
  makeFolder(folder(QStringLiteral("合影")));  // a leftover of the older layout that no row names

  const std::int64_t id = await(_projects->createProject(false, QStringLiteral("合影")));
  const OgpProject created = project(id);
  EXPECT_EQ(created.path, folder(QStringLiteral("ogp_1")));
  EXPECT_EQ(created.description, std::nullopt);
  EXPECT_EQ(created.createdAt, nowMs());
  EXPECT_EQ(created.updatedAt, nowMs());
  EXPECT_FALSE(created.autoDetectClosedEye);
  EXPECT_FALSE(created.isClustered);
  EXPECT_EQ(created.primaryImageId, std::nullopt);
  EXPECT_TRUE(QDir(created.path).isEmpty());
  EXPECT_FALSE(QDir(folder(QStringLiteral("合影"))).exists());
}

// The times 5, 9 and 7 differ from the insertion order, so sorting by id in either direction would
// fail.
TEST_F(OgpProjectRepositoryTest, AllProjectsNewestFirst) {
  addProject(QStringLiteral("a"), QStringLiteral("/x"), 5);
  addProject(QStringLiteral("b"), QStringLiteral("/y"), 9);
  addProject(QStringLiteral("c"), QStringLiteral("/z"), 7);
  std::vector<QString> names;
  for (const OgpProject& p : await(_projects->getAllProjects())) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<QString>{"b", "c", "a"}));
}

TEST_F(OgpProjectRepositoryTest, ReadingCorrectsThePathAndStoresIt) {
  struct Case {
    const char* label;
    QStringList foldersOnDisk;
    QString recorded;
    QString expected;
  };
  // The folder is looked for by id first, then by name. In the second case the recorded
  // "elsewhere" does not exist but a folder with the project's name does, so that one is taken.
  // With nothing on disk the id-based path is recorded.
  const std::vector<Case> cases{
      {"id-based folder wins over the recorded name-based one", {"ogp_1", "合影"}, "合影", "ogp_1"},
      {"name-based folder when no id-based one", {"合影"}, "elsewhere", "合影"},
      {"id-based path when neither exists", {}, "合影", "ogp_1"},
      {"a right path stays", {"ogp_1"}, "ogp_1", "ogp_1"},
  };
  for (const Case& c : cases) {
    QDir(projectsRoot()).removeRecursively();
    // Clearing sqlite_sequence restarts the automatic ids at 1. Without it the second case would
    // get id 2 and its folder would be ogp_2, not ogp_1.
    exec(QStringLiteral("DELETE FROM ogp_projects; DELETE FROM sqlite_sequence"));
    for (const QString& name : c.foldersOnDisk) makeFolder(folder(name));
    const std::int64_t id = addProject(QStringLiteral("合影"), folder(c.recorded));
    EXPECT_EQ(project(id).path, folder(c.expected)) << c.label;
    // Has to follow the read above, because that read is what writes the corrected path into the
    // row.
    EXPECT_EQ(queryText(QStringLiteral("SELECT path FROM ogp_projects")), folder(c.expected)) << c.label;
    EXPECT_EQ(await(_projects->getAllProjects()).front().path, folder(c.expected)) << c.label;
  }
}

// Null counts read as 0 and a null is_clustered as false. The closed-eye flag is set to a real 0,
// so a stored false has to come back as false. The map round trip then has to give an equal
// project.
TEST_F(OgpProjectRepositoryTest, NullCountsAndFlagsReadAsTheirDefaults) {
  const std::int64_t id = addProject(QStringLiteral("p"));
  exec(QStringLiteral("UPDATE ogp_projects SET image_count = NULL, person_count = NULL, cluster_count = NULL, "
                      "is_clustered = NULL, auto_detect_closed_eye = 0"));
  OgpProject read = project(id);
  EXPECT_EQ(read.imageCount, 0);
  EXPECT_EQ(read.personCount, 0);
  EXPECT_EQ(read.clusterCount, 0);
  EXPECT_FALSE(read.isClustered);
  EXPECT_FALSE(read.autoDetectClosedEye);
  EXPECT_EQ(OgpProject::fromMap(read.toMap()), read);
}

TEST_F(OgpProjectRepositoryTest, RenameMovesOnlyNameBasedFoldersThatNoOtherRowNames) {
  struct Case {
    const char* label;
    QString recorded;            // folder name of the renamed project
    QStringList otherRowFolders;  // folders other project rows name
    QString expectedFolder;
    bool oldFolderKept;
  };
  // Moving or replacing a folder that another row names would take that project's files away. So
  // in the third case 新名 is not replaced and in the fourth 旧名 is not moved; the row gets its new
  // name and keeps its old path.
  const std::vector<Case> cases{
      {"id-based folder stays", "ogp_1", {}, "ogp_1", true},
      {"name-based folder moves to the new name", "旧名", {}, "新名", false},
      {"the new name's folder is another project's: only the name changes", "旧名", {"新名"}, "旧名", true},
      {"the own folder is shared with another project: only the name changes", "旧名", {"旧名"}, "旧名", true},
  };
  for (const Case& c : cases) {
    QDir(projectsRoot()).removeRecursively();
    exec(QStringLiteral("DELETE FROM ogp_projects; DELETE FROM sqlite_sequence"));
    makeFolder(folder(c.recorded));
    touch(folder(c.recorded + QStringLiteral("/a.jpg")));
    // Added before the other rows, so it gets id 1 and the ogp_1 of the first case is its own
    // id-based folder.
    const std::int64_t id = addProject(QStringLiteral("旧名"), folder(c.recorded));
    for (const QString& other : c.otherRowFolders) {
      makeFolder(folder(other));
      touch(folder(other + QStringLiteral("/other.jpg")));
      addProject(QStringLiteral("别的"), folder(other));
    }
    await(_projects->renameProject(id, QStringLiteral("新名")));
    // This read looks for folders too. In the third case a folder with the new name exists, but it
    // is another project's, so the read must not take it over either.
    const OgpProject renamed = project(id);
    EXPECT_EQ(renamed.name, QStringLiteral("新名")) << c.label;
    EXPECT_EQ(renamed.path, folder(c.expectedFolder)) << c.label;
    EXPECT_TRUE(QFile::exists(folder(c.expectedFolder + QStringLiteral("/a.jpg")))) << c.label;
    EXPECT_EQ(QDir(folder(c.recorded)).exists(), c.oldFolderKept) << c.label;
    for (const QString& other : c.otherRowFolders) {
      EXPECT_TRUE(QFile::exists(folder(other + QStringLiteral("/other.jpg")))) << c.label;
    }
  }
}

// The leftover is replaced, not merged: after the move only the project's own files are in the
// folder.
TEST_F(OgpProjectRepositoryTest, RenameReplacesALeftoverFolderNoRowNames) {
  makeFolder(folder(QStringLiteral("旧名")));
  touch(folder(QStringLiteral("旧名/a.jpg")));
  makeFolder(folder(QStringLiteral("新名")));
  touch(folder(QStringLiteral("新名/stale.jpg")));
  const std::int64_t id = addProject(QStringLiteral("旧名"), folder(QStringLiteral("旧名")));
  await(_projects->renameProject(id, QStringLiteral("新名")));
  EXPECT_TRUE(QFile::exists(folder(QStringLiteral("新名/a.jpg"))));
  EXPECT_FALSE(QFile::exists(folder(QStringLiteral("新名/stale.jpg"))));
}

// Two projects share one name. The second gets id 2 and the folder ogp_2, and neither creating nor
// deleting it may touch the name-based folder, which the first row still names. Deleting it again
// finds no row and returns 0.
TEST_F(OgpProjectRepositoryTest, CreateAndDeleteKeepFoldersThatAnotherRowNames) {
  makeFolder(folder(QStringLiteral("合影")));
  touch(folder(QStringLiteral("合影/keep.jpg")));
  addProject(QStringLiteral("合影"), folder(QStringLiteral("合影")));

  const std::int64_t created = await(_projects->createProject(true, QStringLiteral("合影")));
  EXPECT_TRUE(QFile::exists(folder(QStringLiteral("合影/keep.jpg"))));

  touch(folder(QStringLiteral("ogp_2/own.jpg")));
  EXPECT_EQ(await(_projects->deleteProject(created)), 1);
  EXPECT_TRUE(QFile::exists(folder(QStringLiteral("合影/keep.jpg"))));
  EXPECT_FALSE(QDir(folder(QStringLiteral("ogp_2"))).exists());
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM ogp_projects")), 1);
  EXPECT_EQ(await(_projects->deleteProject(created)), 0);
}

// Photos, faces and clusters have to go with the project row, otherwise rows would stay behind
// that point to a project that is gone.
TEST_F(OgpProjectRepositoryTest, DeleteRemovesTheRowWithEverythingOfTheProject) {
  makeFolder(folder(QStringLiteral("ogp_1")));
  const std::int64_t id = addProject(QStringLiteral("p"), folder(QStringLiteral("ogp_1")));
  const std::int64_t image = addImage(id, QStringLiteral("/a.jpg"));
  addFace(image, addCluster(id));
  EXPECT_EQ(await(_projects->deleteProject(id)), 1);
  EXPECT_FALSE(QDir(folder(QStringLiteral("ogp_1"))).exists());
  for (const char* table : {"ogp_projects", "ogp_images", "ogp_faces", "ogp_clusters"}) {
    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0) << table;
  }
}

// Only the unmarked photo counts, giving 1. Clusters count if they have a face, even one in a
// deleted photo, giving 2. Persons leave out the isolated cluster, giving 1.
TEST_F(OgpProjectRepositoryTest, StatsCountPhotosClustersWithFacesAndPersons) {
  const std::int64_t id = addProject(QStringLiteral("p"));
  const std::int64_t kept = addImage(id, QStringLiteral("/a.jpg"));
  const std::int64_t deleted = addImage(id, QStringLiteral("/b.jpg"), 0, true);
  addFace(kept, addCluster(id));
  addFace(deleted, addCluster(id, true));  // isolated; its photo's mark is not looked at
  addCluster(id);                          // without faces
  // Moves the time on, so that updatedAt shows the moment of this update.
  clock()->advanceBy(1000);
  await(_projects->updateProjectStats(id));
  const OgpProject counted = project(id);
  EXPECT_EQ(counted.imageCount, 1);
  EXPECT_EQ(counted.clusterCount, 2);
  EXPECT_EQ(counted.personCount, 1);
  EXPECT_EQ(counted.updatedAt, nowMs());
}

// No photo with id 42 exists, so the id is stored without a check against the photos. Passing
// nullopt clears the choice.
TEST_F(OgpProjectRepositoryTest, PrimaryPhotoIsWrittenAndCleared) {
  const std::int64_t id = addProject(QStringLiteral("p"));
  await(_projects->setPrimaryImageId(id, 42));
  EXPECT_EQ(project(id).primaryImageId, 42);
  await(_projects->setPrimaryImageId(id, std::nullopt));
  EXPECT_EQ(project(id).primaryImageId, std::nullopt);
}

}  // namespace
