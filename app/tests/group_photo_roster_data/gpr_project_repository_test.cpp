// Roster projects and their folders: creation over leftovers, folders found again, renames of both
// layouts with the stored-path rewrite, and deletions that never leave the projects root.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "gpr_data_fixture.h"
#include "group_photo_roster/data/gpr_project_repository.h"
#include "utils/app_paths.h"

namespace gpr_project_repository_test {
namespace {

class GprProjectRepositoryTest : public gpr_test::GprDataFixture {
 protected:
  void SetUp() override {
    GprDataFixture::SetUp();
    _projects = std::make_unique<GprProjectRepository>(database(), clock());
  }
  // A missing project is recorded as a failure and yields an empty record, so the test runs on to
  // its other expectations instead of reading an empty optional.
  GprProject project(std::int64_t id) {
    const std::optional<GprProject> found = await(_projects->getProject(id));
    EXPECT_TRUE(found.has_value());
    return found.value_or(GprProject{});
  }
  std::optional<QString> storedPath(const char* table, std::int64_t id) {
    return queryText(QStringLiteral("SELECT stored_path FROM %1 WHERE id = %2").arg(QLatin1String(table)).arg(id));
  }
  // A project of the older layout in its name-based folder, with a group photo and a single photo inside.
  std::int64_t nameBasedProject(const QString& name) {
    // The folder name comes from the same function that turns project names into directory names,
    // so names with characters such as ':' still give the folder a rename will look for.
    const QString own = folder(AppPaths::sanitizeProjectDirName(name));
    makeFolder(own + QStringLiteral("/id_photos"));
    const std::int64_t id = addGprProject(name, own);
    exec(QStringLiteral("INSERT INTO gpr_group_image (project_id, stored_path, created_at) VALUES (%1, '%2', 0)")
             .arg(id)
             .arg(own + QStringLiteral("/group_photo.jpg")));
    addIdImage(id, QStringLiteral("张三"), own + QStringLiteral("/id_photos/a.jpg"));
    // A path that merely begins with the folder's text lies outside it.
    addIdImage(id, QStringLiteral("李四"), own + QStringLiteral("_other/b.jpg"));
    return id;
  }

  std::unique_ptr<GprProjectRepository> _projects;
};

TEST_F(GprProjectRepositoryTest, CreateMakesAFreshIdBasedFolderOverALeftoverOfTheSameName) {
  // The first id in a fresh database is 1, so this leftover sits exactly where the new project's
  // folder will go.
  makeFolder(folder(QStringLiteral("gpr_1")));
  touch(folder(QStringLiteral("gpr_1/stale.jpg")));
  makeFolder(folder(QStringLiteral("合影")));  // a leftover name-based folder that no project stores
  const std::int64_t id = await(_projects->createProject(QStringLiteral("合影")));
  const GprProject created = project(id);
  EXPECT_EQ(created.path, folder(QStringLiteral("gpr_1")));
  EXPECT_EQ(created.description, std::nullopt);
  EXPECT_EQ(created.createdAt, nowMs());
  // With id_photos as the one entry, stale.jpg is gone: the leftover was cleared, not reused.
  // Otherwise old photos would turn up in a new project.
  EXPECT_EQ(QDir(created.path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"id_photos"});
  EXPECT_TRUE(QDir(created.path + QStringLiteral("/id_photos")).isEmpty());
  EXPECT_FALSE(QDir(folder(QStringLiteral("合影"))).exists());
}

TEST_F(GprProjectRepositoryTest, CreateKeepsANameBasedFolderThatAnotherProjectStores) {
  // The counterpart of the leftover case: the folder has the new project's name, but a row still
  // stores its path, so removing it would destroy the older project's photos.
  const std::int64_t older = nameBasedProject(QStringLiteral("合影"));
  await(_projects->createProject(QStringLiteral("合影")));
  EXPECT_TRUE(QFile::exists(folder(QStringLiteral("合影/id_photos"))));
  EXPECT_EQ(project(older).path, folder(QStringLiteral("合影")));
}

TEST_F(GprProjectRepositoryTest, AllProjectsNewestFirstWithFoldersFoundAgain) {
  // Created at 5, 9 and 7, the projects have to come back as b, c, a, which is neither the
  // insertion order nor the alphabetical one.
  const std::int64_t a = addGprProject(QStringLiteral("a"), QStringLiteral(""), 5);
  addGprProject(QStringLiteral("b"), QStringLiteral("/y"), 9);
  makeFolder(folder(QStringLiteral("c")));
  const std::int64_t c = addGprProject(QStringLiteral("c"), QStringLiteral("/z"), 7);
  std::vector<QString> names;
  // The listing also repairs stored paths as it reads, so the queries below have to come after it.
  for (const GprProject& p : await(_projects->getAllProjects())) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<QString>{"b", "c", "a"}));
  // An empty path (an interrupted create) reads as the id-based path; a moved folder is found by name.
  EXPECT_EQ(queryText(QStringLiteral("SELECT path FROM gpr_projects WHERE id = %1").arg(a)), folder(QStringLiteral("gpr_%1").arg(a)));
  EXPECT_EQ(queryText(QStringLiteral("SELECT path FROM gpr_projects WHERE id = %1").arg(c)), folder(QStringLiteral("c")));
  // Still 7, the time the row was inserted with: finding a folder again does not count as an edit
  // of the project.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT updated_at FROM gpr_projects WHERE id = %1").arg(c)), 7);
}

TEST_F(GprProjectRepositoryTest, RenamingToTheSameNameWritesNothing) {
  const std::int64_t id = await(_projects->createProject(QStringLiteral("合影")));
  // Moving the clock makes a write visible. Without it, a needless update would store the same
  // time and go unnoticed.
  clock()->advanceBy(1000);
  await(_projects->renameProject(id, QStringLiteral("合影")));
  EXPECT_EQ(project(id).updatedAt, nowMs() - 1000);
}

TEST_F(GprProjectRepositoryTest, RenamingAnIdBasedProjectChangesOnlyNameAndTime) {
  const std::int64_t id = await(_projects->createProject(QStringLiteral("合影")));
  // The photo path lies in a folder named by id, which does not change with the project's name, so
  // the rename has nothing to move or rewrite.
  addIdImage(id, QStringLiteral("张三"), project(id).path + QStringLiteral("/id_photos/a.jpg"));
  clock()->advanceBy(1000);
  await(_projects->renameProject(id, QStringLiteral("毕业照")));
  const GprProject renamed = project(id);
  EXPECT_EQ(renamed.name, QStringLiteral("毕业照"));
  EXPECT_EQ(renamed.updatedAt, nowMs());
  EXPECT_EQ(renamed.path, folder(QStringLiteral("gpr_%1").arg(id)));
  EXPECT_EQ(queryText(QStringLiteral("SELECT stored_path FROM gpr_id_image")), renamed.path + QStringLiteral("/id_photos/a.jpg"));
}

TEST_F(GprProjectRepositoryTest, RenamingANameBasedProjectMovesItsFolderOverALeftoverAndRewritesPathsInside) {
  const std::int64_t id = nameBasedProject(QStringLiteral("合影"));
  // The target name is already taken by a folder that no project stores. It has to give way, and
  // its file must not end up among the project's own.
  makeFolder(folder(QStringLiteral("毕业照")));
  touch(folder(QStringLiteral("毕业照/leftover.jpg")));
  await(_projects->renameProject(id, QStringLiteral("毕业照")));
  const GprProject renamed = project(id);
  EXPECT_EQ(renamed.path, folder(QStringLiteral("毕业照")));
  EXPECT_FALSE(QDir(folder(QStringLiteral("合影"))).exists());
  EXPECT_TRUE(QDir(folder(QStringLiteral("毕业照/id_photos"))).exists());
  EXPECT_FALSE(QFile::exists(folder(QStringLiteral("毕业照/leftover.jpg"))));
  EXPECT_EQ(queryText("SELECT stored_path FROM gpr_group_image"), folder(QStringLiteral("毕业照/group_photo.jpg")));
  // Ordered by id, the first photo lay inside the folder and follows it. The second lay in
  // "合影_other" and keeps its path, so the comparison has to include the separator after the folder
  // name, not just the leading text.
  EXPECT_EQ(queryText("SELECT group_concat(stored_path, '|') FROM (SELECT stored_path FROM gpr_id_image ORDER BY id)"),
            folder(QStringLiteral("毕业照/id_photos/a.jpg")) + u'|' + folder(QStringLiteral("合影_other/b.jpg")));
}

TEST_F(GprProjectRepositoryTest, RenamingToANameWithTheSameFolderNameMovesNothing) {
  const std::int64_t id = nameBasedProject(QStringLiteral("合影:1"));
  const QString before = project(id).path;
  // Pins the premise: both characters are replaced alike, so the two names share one folder.
  // Source and target of the move are then the same, and clearing the target as a leftover would
  // delete the project's own files.
  ASSERT_EQ(AppPaths::sanitizeProjectDirName(QStringLiteral("合影/1")), AppPaths::sanitizeProjectDirName(QStringLiteral("合影:1")));
  await(_projects->renameProject(id, QStringLiteral("合影/1")));
  const GprProject renamed = project(id);
  EXPECT_EQ(renamed.name, QStringLiteral("合影/1"));
  EXPECT_EQ(renamed.path, before);
  // The row was inserted with time 0, so the current time shows that the new name was written
  // although no folder moved.
  EXPECT_EQ(renamed.updatedAt, nowMs());
  EXPECT_EQ(queryText("SELECT stored_path FROM gpr_group_image"), before + QStringLiteral("/group_photo.jpg"));
}

TEST_F(GprProjectRepositoryTest, DeletingRemovesFoldersInsideTheRootOnly) {
  const std::int64_t id = await(_projects->createProject(QStringLiteral("合影")));
  EXPECT_EQ(await(_projects->deleteProject(id)), 1);
  EXPECT_FALSE(QDir(folder(QStringLiteral("gpr_%1").arg(id))).exists());
  EXPECT_EQ(queryInt("SELECT COUNT(*) FROM gpr_projects"), 0);

  // An id without a row reports 0 deleted rows and is not an error.
  EXPECT_EQ(await(_projects->deleteProject(999)), 0);

  // This project's stored path lies outside the roster root. Its row is deleted, hence the 1, but
  // the folder and its file stay, so a wrong path in the database cannot cost unrelated files.
  QTemporaryDir outside;
  touch(outside.filePath(QStringLiteral("keep.jpg")));
  const std::int64_t stray = addGprProject(QStringLiteral("外面"), outside.path());
  EXPECT_EQ(await(_projects->deleteProject(stray)), 1);
  EXPECT_TRUE(QFile::exists(outside.filePath(QStringLiteral("keep.jpg"))));
}

TEST_F(GprProjectRepositoryTest, WritingARecordBackKeepsTheColumnsItDoesNotCarry) {
  const std::int64_t id = await(_projects->createProject(QStringLiteral("合影")));
  // Set directly in SQL because the record has no field for it. The record is read afterwards and
  // written back with a new name. Replacing the whole row would lose the 40, so the update may
  // touch only the columns the record carries.
  exec(QStringLiteral("UPDATE gpr_projects SET gpr_adjacent_gap_ui = 40 WHERE id = %1").arg(id));
  GprProject read = project(id);
  GprProjectChanges changes;
  changes.name = QStringLiteral("毕业照");
  EXPECT_EQ(await(_projects->updateProject(read.copyWith(changes))), 1);
  EXPECT_EQ(queryInt("SELECT gpr_adjacent_gap_ui FROM gpr_projects"), 40);
  EXPECT_EQ(project(id).name, QStringLiteral("毕业照"));
}

TEST_F(GprProjectRepositoryTest, StatsCountPhotosAndFaces) {
  const std::int64_t id = addGprProject(QStringLiteral("a"), QStringLiteral("/a"));
  addIdImage(id, QStringLiteral("n"), QString());
  addGroupFace(id, 1);
  addGroupFace(id, 2);
  await(_projects->updateProjectStats(id));
  // Packs both counts into one number: 1 photo and 2 faces give 1 * 10 + 2 = 12, while swapped
  // counts would give 21.
  EXPECT_EQ(queryInt("SELECT id_photo_count * 10 + group_face_count FROM gpr_projects"), 12);
  EXPECT_EQ(queryInt("SELECT updated_at FROM gpr_projects"), nowMs());
}

}  // namespace
}  // namespace gpr_project_repository_test
