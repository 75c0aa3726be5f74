// Matting projects and photos on a real database and real folders: folders found again and stored, creation
// and renames that never delete a folder another project's row names, the photo records' readings and
// deletion with its cascade.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "data/record_row.h"
#include "pm_project_fixture.h"
#include "portrait_matting/data/pm_image_repository.h"
#include "portrait_matting/data/pm_project_repository.h"

namespace {

// Runs the project and photo repositories against one database and the folders on disk. Rows added
// through addRow, together with makeFolder and touch, set up states that createProject alone would
// not produce, such as name-based folders, missing ones and leftovers. Each test then calls a
// repository and compares three things: the returned record, the stored row and the files. Marker
// files such as keep.txt tell whether a folder was kept, moved or emptied.
class PmProjectRepositoryTest : public pm_test::PmProjectFixture {
 protected:
  void SetUp() override {
    PmProjectFixture::SetUp();
    _projects = std::make_unique<PmProjectRepository>(database(), clock());
    _images = std::make_unique<PmImageRepository>(database(), clock());
  }

  // A missing project is reported as a failure and replaced by an empty record, so the test goes
  // on without reading an empty optional.
  PmProject project(std::int64_t id) {
    const std::optional<PmProject> found = await(_projects->getProject(id));
    EXPECT_TRUE(found.has_value());
    return found.value_or(PmProject{});
  }
  // Reads the column directly, past the repository, to tell a path that was written back from one
  // corrected only in the returned record.
  QString storedPath(std::int64_t id) {
    return queryText(QStringLiteral("SELECT path FROM pm_projects WHERE id = %1").arg(id)).value_or(QString());
  }

  std::unique_ptr<PmProjectRepository> _projects;
  std::unique_ptr<PmImageRepository> _images;
};

TEST_F(PmProjectRepositoryTest, ListedFoldersAreFoundAgainAndWrittenBack) {
  // The stored "/gone" is not where the folder is; the folder named after the project, made on the
  // next line, is the one to be found.
  const std::int64_t older = addRow(QStringLiteral("旧客户"), QStringLiteral("/gone"), 1);
  makeFolder(folder(QStringLiteral("旧客户")));
  const std::int64_t lost = addRow(QStringLiteral("无文件夹"), QStringLiteral("/gone"), 2);
  const std::vector<PmProject> listed = await(_projects->getAllProjects());
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].id, lost);  // newest first
  // An existing folder of the older naming is kept; with neither folder the id-based path is stored.
  EXPECT_EQ(storedPath(older), folder(QStringLiteral("旧客户")));
  EXPECT_EQ(storedPath(lost), folder(QStringLiteral("pm_%1").arg(lost)));
  // The returned record already carries the repaired path, so a caller need not list again.
  EXPECT_EQ(listed[0].path, storedPath(lost));
}

TEST_F(PmProjectRepositoryTest, CreateMakesAFreshIdBasedFolderWithItsCache) {
  // The first id in an empty table is 1, so this is the very folder the new project will get. The
  // stale file inside must not turn up in the new project.
  makeFolder(folder(QStringLiteral("pm_1")));
  touch(folder(QStringLiteral("pm_1/stale.png")));
  makeFolder(folder(QStringLiteral("证件照")));  // a leftover of the older layout that no row names
  const std::int64_t id = await(_projects->createProject(QStringLiteral("证件照")));
  const PmProject created = project(id);
  EXPECT_EQ(created.path, folder(QStringLiteral("pm_1")));
  // The fake clock is not moved during the test, so exact times can be compared.
  EXPECT_EQ(created.createdAt, nowMs());
  EXPECT_EQ(created.updatedAt, nowMs());
  EXPECT_EQ(created.imageCount, 0);
  EXPECT_EQ(created.currentSelectedImageId, 0);
  EXPECT_FALSE(QFile::exists(created.path + QStringLiteral("/stale.png")));
  EXPECT_TRUE(QDir(created.path + QStringLiteral("/cache")).exists());
  EXPECT_FALSE(QDir(folder(QStringLiteral("证件照"))).exists());
}

TEST_F(PmProjectRepositoryTest, CreateKeepsANameBasedFolderThatAnotherProjectUses) {
  // Here a row names the folder 客户A, unlike the leftover in the test before. That reference is
  // what protects it from removal when a second project takes the same name.
  addRow(QStringLiteral("客户A"), folder(QStringLiteral("客户A")));
  makeFolder(folder(QStringLiteral("客户A")));
  touch(folder(QStringLiteral("客户A/keep.txt")));
  const std::int64_t id = await(_projects->createProject(QStringLiteral("客户A")));
  EXPECT_TRUE(QFile::exists(folder(QStringLiteral("客户A/keep.txt"))));
  EXPECT_EQ(project(id).path, folder(QStringLiteral("pm_%1").arg(id)));
}

TEST_F(PmProjectRepositoryTest, RenameToTheSameNameChangesNothing) {
  const std::int64_t id = await(_projects->createProject(QStringLiteral("甲")));
  const PmProject before = project(id);
  // Moves the clock so that a rename that wrongly rewrote the row would show in updatedAt; the
  // whole record is compared below.
  clock()->advanceBy(1000);
  await(_projects->renameProject(id, QStringLiteral("甲")));
  EXPECT_EQ(project(id), before);
  await(_projects->renameProject(id, QStringLiteral("乙")));
  EXPECT_EQ(project(id).name, QStringLiteral("乙"));
  // The folder is named after the id, so a new name does not move it.
  EXPECT_EQ(project(id).path, before.path);
  EXPECT_EQ(project(id).updatedAt, nowMs());
}

TEST_F(PmProjectRepositoryTest, RenameMovesANameBasedFolderButNeverOntoAnotherProjects) {
  // This row has a name-based path, so the rename has to move the folder along with the name.
  const std::int64_t moved = addRow(QStringLiteral("丙"), folder(QStringLiteral("丙")));
  makeFolder(folder(QStringLiteral("丙/cache")));
  makeFolder(folder(QStringLiteral("丁")));  // a leftover that no row names
  touch(folder(QStringLiteral("丁/leftover.txt")));
  await(_projects->renameProject(moved, QStringLiteral("丁")));
  EXPECT_EQ(project(moved).path, folder(QStringLiteral("丁")));
  // The cache subfolder came along with the move, and the leftover's file is gone: the old content
  // of the target was replaced, not merged.
  EXPECT_TRUE(QDir(folder(QStringLiteral("丁/cache"))).exists());
  EXPECT_FALSE(QFile::exists(folder(QStringLiteral("丁/leftover.txt"))));

  // The second half has the same clash of names, but now the target folder belongs to another
  // project's row. The renamed project must fall back to its id-based folder and take its files
  // there.
  const std::int64_t owner = addRow(QStringLiteral("戊"), folder(QStringLiteral("戊")));
  makeFolder(folder(QStringLiteral("戊")));
  touch(folder(QStringLiteral("戊/keep.txt")));
  const std::int64_t renamed = addRow(QStringLiteral("己"), folder(QStringLiteral("己")));
  makeFolder(folder(QStringLiteral("己")));
  touch(folder(QStringLiteral("己/mine.txt")));
  await(_projects->renameProject(renamed, QStringLiteral("戊")));
  EXPECT_TRUE(QFile::exists(folder(QStringLiteral("戊/keep.txt"))));
  // The files of the two projects must not be mixed in the owner's folder either.
  EXPECT_FALSE(QFile::exists(folder(QStringLiteral("戊/mine.txt"))));
  EXPECT_EQ(project(owner).path, folder(QStringLiteral("戊")));
  const QString idFolder = folder(QStringLiteral("pm_%1").arg(renamed));
  EXPECT_EQ(project(renamed).path, idFolder);
  EXPECT_TRUE(QFile::exists(idFolder + QStringLiteral("/mine.txt")));
}

TEST_F(PmProjectRepositoryTest, DeleteRemovesRowsAndFoldersButLeavesThePhotos) {
  // An unknown id deletes no row and answers 0 instead of failing.
  EXPECT_EQ(await(_projects->deleteProject(99)), 0);
  // The photo lies beside the project folders, not in one, as a user's own picture would. Deleting
  // the project may remove its folder but not this file.
  const QString photo = folder(QStringLiteral("../photos/a.jpg"));
  makeFolder(folder(QStringLiteral("../photos")));
  touch(photo);
  const std::int64_t id = await(_projects->createProject(QStringLiteral("庚")));
  await(_images->addImage(id, photo, 10));
  // The same path may be added twice, and the size may be unknown; both rows belong to the
  // project.
  await(_images->addImage(id, photo, std::nullopt));
  const QString path = project(id).path;
  EXPECT_EQ(await(_projects->deleteProject(id)), 1);
  // The photo rows go with their project although only the project was deleted by call.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM pm_images")), 0);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM pm_projects")), 0);
  EXPECT_FALSE(QDir(path).exists());
  EXPECT_TRUE(QFile::exists(photo));
}

TEST_F(PmProjectRepositoryTest, StatsCountThePhotosAndSettingsRoundTrip) {
  const std::int64_t id = await(_projects->createProject(QStringLiteral("辛")));
  const std::int64_t photo = await(_images->addImage(id, QStringLiteral("/shots/a.jpg"), 5));
  await(_images->addImage(id, QStringLiteral("/shots/b.jpg"), 6));
  // Separates the time of the stats update from that of creation, so updatedAt proves that the
  // update wrote it.
  clock()->advanceBy(20);
  await(_projects->updateProjectStats(id));
  EXPECT_EQ(project(id).imageCount, 2);
  EXPECT_EQ(project(id).updatedAt, nowMs());

  PmImage image = await(_images->getProjectImages(id)).front();
  EXPECT_EQ(image.subjectScale, 1.0);
  // The settings get values different from their defaults, so a column left out of the update or
  // the reading breaks the comparison below.
  image.backgroundIndex = 13;
  image.edgeAdjust = 0.4;
  image.subjectOffsetX = 10;
  image.subjectOffsetY = -4;
  image.subjectScale = 1.5;
  image.hasPreview = true;
  image.previewEdgeAdjust = 0.4;
  image.idPhotoCropEnabled = true;
  image.idPhotoSpecId = QStringLiteral("passport");
  image.path = QStringLiteral("/elsewhere.jpg");  // never rewritten
  await(_images->updateImageSettings(image));
  PmImage stored = await(_images->getProjectImages(id)).front();
  EXPECT_EQ(stored.path, QStringLiteral("/shots/a.jpg"));
  // The path is the one intended difference; once it is levelled, the whole records can be
  // compared.
  image.path = stored.path;
  EXPECT_EQ(stored, image);
  // Invalidation clears the preview flag and the adjustment the preview was made with, but keeps
  // the user's own edgeAdjust of 0.4, from which a new preview can be made.
  await(_images->invalidatePreview(photo));
  stored = await(_images->getProjectImages(id)).front();
  EXPECT_FALSE(stored.hasPreview);
  EXPECT_EQ(stored.previewEdgeAdjust, 0.0);
  EXPECT_EQ(stored.edgeAdjust, 0.4);
  EXPECT_EQ(await(_images->deleteImage(photo)), 1);
  EXPECT_EQ(await(_images->getProjectImages(id)).size(), 1u);
}

// One stored row and the values the record must read from it; what names the case in a failure
// message.
struct PmImageRowCase {
  const char* what;
  QVariantMap row;
  bool hasPreview;
  bool cropEnabled;
  QString specId;
  double scale;
};

TEST(PmImageRecord, ReadsOldAndOddRows) {
  const QVariantMap base{{"id", 1}, {"project_id", 2}, {"path", "/a.jpg"}, {"created_at", 3}};
  // Entries in extra replace those of the same key in base, and columns named in neither stay
  // absent, as in a row from before they existed.
  const auto with = [&base](QVariantMap extra) {
    QVariantMap row = base;
    row.insert(extra);
    return row;
  };
  // A flag is true only when stored as 1, so 2 reads as false. An absent or NULL scale becomes 1
  // rather than 0, and an integer scale reads as a double.
  const PmImageRowCase cases[] = {
      {"a row written before the crop columns", with({{"has_preview", 1}, {"subject_scale", 2}}), true, false, "", 2},
      {"has_preview stored as 2", with({{"has_preview", 2}, {"id_photo_crop_enabled", 1}}), false, true, "", 1},
      {"NULL reals and spec", with({{"subject_scale", QVariant()}, {"id_photo_spec_id", QVariant()}}), false, false,
       "", 1},
      {"an integer scale and a spec", with({{"subject_scale", 3}, {"id_photo_spec_id", "visa"}}), false, false, "visa",
       3},
  };
  for (const PmImageRowCase& entry : cases) {
    SCOPED_TRACE(entry.what);
    const PmImage image = PmImage::fromMap(entry.row);
    EXPECT_EQ(image.hasPreview, entry.hasPreview);
    EXPECT_EQ(image.idPhotoCropEnabled, entry.cropEnabled);
    EXPECT_EQ(image.idPhotoSpecId, entry.specId);
    EXPECT_EQ(image.subjectScale, entry.scale);
    EXPECT_EQ(image.backgroundIndex, 0);
  }
}

TEST(PmProjectRecord, MapsRoundTripAndCopiesKeepIdentity) {
  const PmProject project{.id = 4, .name = "甲", .path = "/p", .createdAt = 5, .updatedAt = 6, .imageCount = 7,
                          .currentSelectedImageId = 8};
  EXPECT_EQ(PmProject::fromMap(project.toMap()), project);
  // NULL counts and selections read as 0.
  QVariantMap nulls = project.toMap();
  nulls["image_count"] = QVariant();
  nulls["current_selected_image_id"] = QVariant();
  EXPECT_EQ(PmProject::fromMap(nulls).imageCount, 0);
  EXPECT_EQ(PmProject::fromMap(nulls).currentSelectedImageId, 0);
  // Fields not named in the argument keep the project's own values, as the checks below show for
  // id, times, count and path.
  const PmProject copy = project.copyWith({.name = QStringLiteral("乙"), .currentSelectedImageId = 9});
  EXPECT_EQ(copy.name, QStringLiteral("乙"));
  EXPECT_EQ(copy.currentSelectedImageId, 9);
  EXPECT_EQ(copy.id, 4);
  EXPECT_EQ(copy.createdAt, 5);
  EXPECT_EQ(copy.imageCount, 7);
  EXPECT_EQ(copy.path, QStringLiteral("/p"));
}

}  // namespace
