// Retouch projects and photos on a real database and real folders: creation, folders found again and
// stored, renames of both layouts, deletion with its cascade and RAW preview eviction, and folders that
// another project's row names, which no operation deletes, replaces or moves onto.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "data/record_row.h"
#include "portrait_retouch/data/pr_image_repository.h"
#include "portrait_retouch/data/pr_project_repository.h"
#include "portrait_retouch/data/pr_raw_preview_cache.h"
#include "pr_project_fixture.h"

namespace {

// Gives each test both repositories over one database and one clock, so photos added through
// _images count in what _projects reads and deletes, and advancing the clock shows in the times
// that get stored. A test makes its projects either with createProject, which also makes the
// folder, or with addRow, which writes a bare row and leaves the folder to makeFolder. It then
// checks up to three places: the record read back, the raw SQL row and the disk.
class PrProjectRepositoryTest : public pr_test::PrProjectFixture {
 protected:
  // The base set-up runs first, because the repositories are built from its database() and
  // clock().
  void SetUp() override {
    PrProjectFixture::SetUp();
    _projects = std::make_unique<PrProjectRepository>(database(), clock());
    _images = std::make_unique<PrImageRepository>(database(), clock());
  }

  // Reads through getProject and not by SQL, so the path is the one the repository settled on
  // while reading, which can differ from the path the row held before. When no row is found the
  // test fails but goes on with a default PrProject, so the checks that follow do not dereference
  // an empty optional.
  PrProject project(std::int64_t id) {
    const std::optional<PrProject> found = await(_projects->getProject(id));
    EXPECT_TRUE(found.has_value());
    return found.value_or(PrProject{});
  }

  std::unique_ptr<PrProjectRepository> _projects;
  std::unique_ptr<PrImageRepository> _images;
};

TEST_F(PrProjectRepositoryTest, CreateMakesAFreshIdBasedFolder) {
  // No project exists yet, so the new one gets id 1 and its folder is pr_1, which here already
  // holds a stale file.
  makeFolder(folder(QStringLiteral("pr_1")));
  touch(folder(QStringLiteral("pr_1/stale.jpg")));
  makeFolder(folder(QStringLiteral("婚礼")));  // a leftover of the older layout that no row names
  const std::int64_t id = await(_projects->createProject(QStringLiteral("婚礼")));
  const PrProject created = project(id);
  EXPECT_EQ(created.path, folder(QStringLiteral("pr_1")));
  EXPECT_EQ(created.createdAt, nowMs());
  EXPECT_EQ(created.currentPanel, 1);
  EXPECT_EQ(created.imageCount, 0);
  // The stale file is gone: an unclaimed folder in the way is emptied or replaced, not adopted
  // with its contents.
  EXPECT_TRUE(QDir(created.path).isEmpty());
  // The folder that bears the project's name goes too. Had it stayed, it would be a second
  // candidate when a folder for this name is looked up.
  EXPECT_FALSE(QDir(folder(QStringLiteral("婚礼"))).exists());
  ASSERT_EQ(await(_projects->getAllProjects()).size(), 1u);
}

TEST_F(PrProjectRepositoryTest, CreateNeverTakesTheFolderOfAnOlderProjectNamedLikeIt) {
  // An older name-based project called "pr_2" lives where project 2 would put its folder.
  const std::int64_t older = addRow(QStringLiteral("pr_2"), folder(QStringLiteral("pr_2")));
  // The sidecar inside is what would be lost if creation treated the folder as a leftover, as it
  // does when no row names it.
  makeFolder(folder(QStringLiteral("pr_2/xmp")));
  touch(folder(QStringLiteral("pr_2/xmp/5.xmp")));
  // The older row took id 1, so this project gets id 2 and would need pr_2, which the older row's
  // path names.
  EXPECT_THROW(await(_projects->createProject(QStringLiteral("新项目"))), PrProjectFolderTakenError);
  EXPECT_TRUE(QFile::exists(folder(QStringLiteral("pr_2/xmp/5.xmp"))));
  // The row of the failed creation does not stay behind, so there is no project without a folder.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM pr_projects")), 1);
  EXPECT_EQ(project(older).path, folder(QStringLiteral("pr_2")));
  // The next id is free of that clash.
  const std::int64_t next = await(_projects->createProject(QStringLiteral("新项目")));
  // The failed attempt used up id 2. If the id were handed out again, each further creation would
  // meet the same clash.
  EXPECT_EQ(project(next).path, folder(QStringLiteral("pr_3")));
}

TEST_F(PrProjectRepositoryTest, ReadsSwitchToTheIdBasedFolderOnceItExists) {
  // The stored path does not exist, so a read has to look for the folder elsewhere.
  const std::int64_t id = addRow(QStringLiteral("旧项目"), QStringLiteral("/gone"));
  makeFolder(folder(QStringLiteral("旧项目")));
  EXPECT_EQ(project(id).path, folder(QStringLiteral("旧项目")));
  // The read also writes the path it found into the row, so a plain getProject can change the
  // database.
  EXPECT_EQ(queryText(QStringLiteral("SELECT path FROM pr_projects")), folder(QStringLiteral("旧项目")));
  // With both folders on disk, the one built from the id (pr_1 for id 1) wins over the one built
  // from the name.
  makeFolder(folder(QStringLiteral("pr_%1").arg(id)));
  EXPECT_EQ(project(id).path, folder(QStringLiteral("pr_%1").arg(id)));
  EXPECT_EQ(queryText(QStringLiteral("SELECT path FROM pr_projects")), folder(QStringLiteral("pr_%1").arg(id)));
}

TEST_F(PrProjectRepositoryTest, RenameMovesOnlyNameBasedFolders) {
  const std::int64_t idBased = await(_projects->createProject(QStringLiteral("甲")));
  // Moves time on, so that the updatedAt check below cannot pass with the creation time.
  clock()->advanceBy(10);
  await(_projects->renameProject(idBased, QStringLiteral("乙")));
  EXPECT_EQ(project(idBased).name, QStringLiteral("乙"));
  // The folder name does not depend on the project name, so the rename changes the row and leaves
  // the disk alone.
  EXPECT_EQ(project(idBased).path, folder(QStringLiteral("pr_1")));
  EXPECT_EQ(project(idBased).updatedAt, nowMs());

  const std::int64_t nameBased = addRow(QStringLiteral("丙"), folder(QStringLiteral("丙")));
  // The subfolder shows that the rename moves the contents along and does not just make an empty
  // folder under the new name.
  makeFolder(folder(QStringLiteral("丙/xmp")));
  await(_projects->renameProject(nameBased, QStringLiteral("丁")));
  EXPECT_EQ(project(nameBased).path, folder(QStringLiteral("丁")));
  EXPECT_TRUE(QDir(folder(QStringLiteral("丁/xmp"))).exists());
  EXPECT_FALSE(QDir(folder(QStringLiteral("丙"))).exists());
}

TEST_F(PrProjectRepositoryTest, RenameNeverMovesOntoAnotherProjectsFolder) {
  // Ids follow the order of insertion: this project is 1, the renamed one is 2, and so its
  // fallback folder is pr_2.
  const std::int64_t other = addRow(QStringLiteral("戊"), folder(QStringLiteral("戊")));
  makeFolder(folder(QStringLiteral("戊")));
  touch(folder(QStringLiteral("戊/keep.jpg")));
  const std::int64_t renamed = addRow(QStringLiteral("己"), folder(QStringLiteral("己")));
  makeFolder(folder(QStringLiteral("己")));
  touch(folder(QStringLiteral("己/mine.jpg")));
  // The new name's folder is taken: the project moves to its own id-based folder instead.
  await(_projects->renameProject(renamed, QStringLiteral("戊")));
  const QString idFolder = folder(QStringLiteral("pr_%1").arg(renamed));
  EXPECT_EQ(project(renamed).name, QStringLiteral("戊"));
  EXPECT_EQ(project(renamed).path, idFolder);
  EXPECT_TRUE(QFile::exists(idFolder + QStringLiteral("/mine.jpg")));
  EXPECT_TRUE(QFile::exists(folder(QStringLiteral("戊/keep.jpg"))));
  // The files are not merged into the other project's folder, which would mix two projects' photos
  // and sidecars.
  EXPECT_FALSE(QFile::exists(folder(QStringLiteral("戊/mine.jpg"))));
  EXPECT_EQ(project(other).path, folder(QStringLiteral("戊")));

  // When that folder is another project's too, the rename stops with the error and changes nothing.
  const std::int64_t third = addRow(QStringLiteral("庚"), folder(QStringLiteral("庚")));
  makeFolder(folder(QStringLiteral("庚")));
  // The project being renamed has id 3, so this row claims pr_3, its fallback. Both possible
  // targets are now taken, and the row's claim counts even though nothing lies at that path on
  // disk.
  addRow(QStringLiteral("pr_%1").arg(third), folder(QStringLiteral("pr_%1").arg(third)));  // its folder is gone
  EXPECT_THROW(await(_projects->renameProject(third, QStringLiteral("戊"))), PrProjectFolderTakenError);
  // The old name is still stored, so a refused move does not leave a row whose name and folder
  // disagree.
  EXPECT_EQ(project(third).name, QStringLiteral("庚"));
}

TEST_F(PrProjectRepositoryTest, DeleteCascadesAndEvictsRawPreviews) {
  // An unknown id is no error; the result is the number of projects deleted, here 0.
  EXPECT_EQ(await(_projects->deleteProject(99)), 0);
  const std::int64_t id = await(_projects->createProject(QStringLiteral("庚")));
  await(_images->addImage(id, QStringLiteral("/photos/a.CR2"), 10));
  await(_images->addImage(id, QStringLiteral("/photos/b.jpg"), 20));
  EXPECT_EQ(await(_projects->deleteProject(id)), 1);
  // The photo rows go with their project although no image call was made.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM pr_images")), 0);
  EXPECT_FALSE(QDir(folder(QStringLiteral("pr_1"))).exists());

  // Two projects of the older layout share one name-based folder: it stays, so the eviction shows there.
  const QString shared = folder(QStringLiteral("辛"));
  const std::int64_t leaving = addRow(QStringLiteral("辛"), shared);
  // This second row still names the folder when the first project is deleted, and that keeps the
  // folder on disk.
  addRow(QStringLiteral("辛"), shared);
  makeFolder(shared + QStringLiteral("/cache"));
  const std::int64_t raw = await(_images->addImage(leaving, QStringLiteral("/photos/c.nef"), 1));
  const std::int64_t jpeg = await(_images->addImage(leaving, QStringLiteral("/photos/d.jpeg"), 1));
  touch(shared + QStringLiteral("/cache/%1_raw_preview.jpg").arg(raw));
  // The same form of file name is planted for the JPEG, so the two cached files differ in nothing
  // but the kind of source photo their ids belong to.
  touch(shared + QStringLiteral("/cache/%1_raw_preview.jpg").arg(jpeg));
  EXPECT_EQ(await(_projects->deleteProject(leaving)), 1);
  EXPECT_FALSE(QFile::exists(shared + QStringLiteral("/cache/%1_raw_preview.jpg").arg(raw)));
  // Eviction picks the ids of camera RAW photos, so the JPEG's file stays. The photo paths
  // therefore have to be read before the cascade removes their rows.
  EXPECT_TRUE(QFile::exists(shared + QStringLiteral("/cache/%1_raw_preview.jpg").arg(jpeg)));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM pr_projects")), 1);
}

TEST(PrRawPreviewCacheTest, CameraRawPathsAndTheirEviction) {
  // Upper and lower case extensions both count, and just the last extension of the file name
  // decides: "/a/b.nef.jpg" is a JPEG, "/a.nef/b" has its dot in the folder name, and "/a/raw" has
  // no extension at all.
  const struct {
    const char* path;
    bool raw;
  } cases[] = {{"/a/b.CR3", true}, {"/a/b.dng", true},  {"/a/b.x3f", true},
               {"/a/b.3fr", true}, {"/a/b.jpg", false}, {"/a/b.tiff", false},
               {"/a/raw", false},  {"/a.nef/b", false}, {"/a/b.nef.jpg", false}};
  for (const auto& testCase : cases)
    EXPECT_EQ(prIsCameraRawPath(QString::fromUtf8(testCase.path)), testCase.raw) << testCase.path;
  QTemporaryDir dir;
  const QString cache = dir.filePath(QStringLiteral("cache"));
  evictCameraRawPreviewCacheForImageIds({1}, cache);  // no folder: nothing to do
  ASSERT_TRUE(QDir().mkpath(cache));
  for (const char* name : {"1_raw_preview.jpg", "2_raw_preview.jpg", "1_thumb_full.jpg"}) {
    QFile file(cache + QLatin1Char('/') + QLatin1String(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // Id 3 has no preview, which is no error. Of id 1 just the preview goes and its thumbnail stays,
  // and id 2 was not asked for.
  evictCameraRawPreviewCacheForImageIds({1, 3}, cache);
  // QDir sorts entries by name unless told otherwise, so the expected order is fixed.
  EXPECT_EQ(QDir(cache).entryList(QDir::Files), (QStringList{"1_thumb_full.jpg", "2_raw_preview.jpg"}));
}

TEST_F(PrProjectRepositoryTest, StatsCountThePhotos) {
  const std::int64_t id = await(_projects->createProject(QStringLiteral("壬")));
  await(_images->addImage(id, QStringLiteral("/a.jpg"), 1));
  await(_images->addImage(id, QStringLiteral("/b.jpg"), 1));
  clock()->advanceBy(7);
  // Stores the photo count in the project row and stamps updatedAt; the clock was moved by 7 so
  // that the stamp differs from the creation time.
  await(_projects->updateProjectStats(id));
  EXPECT_EQ(project(id).imageCount, 2);
  EXPECT_EQ(project(id).updatedAt, nowMs());
}

TEST_F(PrProjectRepositoryTest, PhotoSamplesKeepTheFirstNineOfEachProject) {
  const std::int64_t a = addRow(QStringLiteral("a"), QStringLiteral("/a"));
  const std::int64_t b = addRow(QStringLiteral("b"), QStringLiteral("/b"));
  for (int i = 0; i < 12; ++i) {
    // Gives each photo an add time of its own, so that the order of the photos is not left to
    // ties.
    clock()->advanceBy(1);
    await(_images->addImage(a, QStringLiteral("/a/%1.jpg").arg(i), i));
  }
  await(_images->addImage(b, QStringLiteral("/b/only.jpg"), 1));
  // The limit of nine holds per project, so the twelve photos of a do not crowd out the one of b.
  // Id 77 names no project and gets no entry in the map, not an empty list.
  const auto samples = await(_images->getProjectsImagesLimit({a, b, 77}));
  ASSERT_EQ(samples.size(), 2u);
  ASSERT_EQ(samples.at(a).size(), 9u);
  EXPECT_EQ(samples.at(a).front().path, QStringLiteral("/a/0.jpg"));
  EXPECT_EQ(samples.at(a).back().path, QStringLiteral("/a/8.jpg"));
  EXPECT_EQ(samples.at(b).size(), 1u);
  const std::vector<PrImage> all = await(_images->getProjectImages(a));
  ASSERT_EQ(all.size(), 12u);
  // The size passed was the loop counter, so the twelfth photo has 11.
  EXPECT_EQ(all.back().fileSize, 11);
  EXPECT_EQ(all.back().shootTimeMs, std::nullopt);
  await(_images->updateShootTimeMs(all.back().id, 1234));
  EXPECT_EQ(await(_images->getProjectImages(a)).back().shootTimeMs, 1234);
  // The result counts rows really deleted: the two photos, not the unknown id 999.
  EXPECT_EQ(await(_images->deleteImages({all[0].id, all[1].id, 999})), 2);
  EXPECT_EQ(await(_images->deleteImage(all[2].id)), 1);
}

TEST_F(PrProjectRepositoryTest, EmptyIdListsRunNoQuery) {
  exec(QStringLiteral("DROP TABLE pr_images"));  // any query would now fail
  EXPECT_TRUE(await(_images->getProjectsImagesLimit({})).empty());
  EXPECT_EQ(await(_images->deleteImages({})), 0);
}

TEST_F(PrProjectRepositoryTest, RecordsReadTheirRows) {
  // Null columns take defaults: the image count becomes 0 and the panel becomes 1. The 2 in
  // realtime_color_adjust reads as false, so the flag is not a plain non-zero test.
  QVariantMap row = {{"id", 3LL},
                     {"name", "n"},
                     {"path", "/p"},
                     {"created_at", 5LL},
                     {"updated_at", 6LL},
                     {"image_count", QVariant()},
                     {"current_panel", QVariant()},
                     {"realtime_color_adjust", 2LL}};
  const PrProject project = PrProject::fromMap(row);
  EXPECT_EQ(project.imageCount, 0);
  EXPECT_EQ(project.currentPanel, 1);
  EXPECT_FALSE(project.realtimeColorAdjust);
  EXPECT_EQ(PrProject::fromMap(project.toMap()), project);
  // A panel of 0 counts as a given value, so it is kept and not taken for "unset". Fields that are
  // not named, such as createdAt, are carried over.
  const PrProject changed = project.copyWith({.name = QStringLiteral("m"), .currentPanel = 0});
  EXPECT_EQ(changed.name, QStringLiteral("m"));
  EXPECT_EQ(changed.currentPanel, 0);
  EXPECT_EQ(changed.createdAt, 5);
  // A column that is absent is an error, unlike the null columns above, which take a default.
  row.remove("updated_at");
  EXPECT_THROW(PrProject::fromMap(row), RecordError);
}

}  // namespace
