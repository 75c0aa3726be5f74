// Inpaint projects and photos on a real database and real folders: a new project read back at once, the
// records' readings of odd rows, folders found again and written back, renames and deletion with its
// cascade, and the covers of each project.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "data/record_row.h"
#include "inpaint/data/ip_image_repository.h"
#include "inpaint/data/ip_project_repository.h"
#include "ip_project_fixture.h"

namespace {

// Covers both repositories and the IpProject record. Tests await repository calls on a database
// and folders that really exist, then check the result by reading back through the repository and,
// where stored values matter, by plain SQL. Time comes from a clock the tests advance by hand,
// which makes timestamps and sort orders exact. The last test needs none of this and works on maps
// alone.
class IpProjectRepositoryTest : public ip_test::IpProjectFixture {
 protected:
  void SetUp() override {
    IpProjectFixture::SetUp();
    _projects = std::make_unique<IpProjectRepository>(database(), clock());
    _images = std::make_unique<IpImageRepository>(database(), clock());
  }

  // Returns a value, so it cannot use ASSERT; a missing project is recorded as a failure and an
  // empty record is handed back.
  IpProject project(std::int64_t id) {
    const std::optional<IpProject> found = await(_projects->getProject(id));
    EXPECT_TRUE(found.has_value());
    return found.value_or(IpProject{});
  }
  // Reads the column itself, because getAllProjects can look for a folder and correct the path it
  // returns.
  QString storedPath(std::int64_t id) {
    return queryText(QStringLiteral("SELECT path FROM ip_projects WHERE id = %1").arg(id)).value_or(QString());
  }

  std::unique_ptr<IpProjectRepository> _projects;
  std::unique_ptr<IpImageRepository> _images;
};

TEST_F(IpProjectRepositoryTest, ANewProjectReadsBackWithItsDefaultsAndEmptyFolders) {
  const std::int64_t id = await(_projects->createProject(QStringLiteral("婚礼")));
  const IpProject created = project(id);
  EXPECT_EQ(created.name, QStringLiteral("婚礼"));
  EXPECT_EQ(created.imageCount, 0);
  EXPECT_EQ(created.currentSelectedImageId, 0);
  EXPECT_EQ(created.brushRatio, 0.15);
  EXPECT_EQ(created.createdAt, nowMs());
  EXPECT_EQ(created.updatedAt, created.createdAt);
  // The folder is named after the row's id, not the project's name: id 1 gives ip_1.
  EXPECT_EQ(created.path, folder(QStringLiteral("ip_%1").arg(id)));
  for (const char* subdir : {"edits", "cache"}) {
    const QDir made(created.path + QLatin1Char('/') + QLatin1String(subdir));
    EXPECT_TRUE(made.exists()) << subdir;
    EXPECT_TRUE(made.isEmpty()) << subdir;
  }
}

TEST_F(IpProjectRepositoryTest, ANameBasedFolderIsFoundWhenTheIdFolderIsMissingAndWrittenBack) {
  // Both rows store a path that leads nowhere, and only this one gets a folder under its name. The
  // last argument sets the order: 2 is newer than 1, so the second row is listed first.
  const std::int64_t older = addRow(QStringLiteral("旧项目"), QStringLiteral("/gone"), 1);
  makeFolder(folder(QStringLiteral("旧项目")));
  const std::int64_t lost = addRow(QStringLiteral("无文件夹"), QStringLiteral("/gone"), 2);
  const std::vector<IpProject> listed = await(_projects->getAllProjects());
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].id, lost);  // newest first
  EXPECT_EQ(listed[1].path, folder(QStringLiteral("旧项目")));
  EXPECT_EQ(storedPath(older), folder(QStringLiteral("旧项目")));
  // With neither folder present the path falls back to the id folder, and that is written back
  // too.
  EXPECT_EQ(storedPath(lost), folder(QStringLiteral("ip_%1").arg(lost)));
}

TEST_F(IpProjectRepositoryTest, RenamesKeepIdFoldersAndTheSameNameChangesNothing) {
  const std::int64_t id = await(_projects->createProject(QStringLiteral("甲")));
  const IpProject before = project(id);
  // Time moves on before the rename to the same name, so a touched updatedAt would break the
  // equality below.
  clock()->advanceBy(1000);
  await(_projects->renameProject(id, QStringLiteral("甲")));
  EXPECT_EQ(project(id), before);
  await(_projects->renameProject(id, QStringLiteral("乙")));
  const IpProject renamed = project(id);
  EXPECT_EQ(renamed.name, QStringLiteral("乙"));
  // The folder carries the id, so a new name has no reason to move it.
  EXPECT_EQ(renamed.path, before.path);
  EXPECT_TRUE(QDir(before.path).exists());
  EXPECT_EQ(renamed.updatedAt, nowMs());
}

TEST_F(IpProjectRepositoryTest, DeleteRemovesRowsAndFoldersAndAnUnknownIdTouchesNothing) {
  const std::int64_t kept = await(_projects->createProject(QStringLiteral("留")));
  // An id without a row reports 0 deleted rows and does not fail.
  EXPECT_EQ(await(_projects->deleteProject(kept + 100)), 0);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM ip_projects")), 1);
  const std::int64_t id = await(_projects->createProject(QStringLiteral("删")));
  await(_images->addImage(id, QStringLiteral("/shots/a.jpg"), 10));
  await(_images->addImage(id, QStringLiteral("/shots/b.jpg"), std::nullopt));
  await(_images->addImage(kept, QStringLiteral("/shots/c.jpg"), 3));
  // Taken before the deletion, since the row that holds the path is gone afterwards.
  const QString path = project(id).path;
  EXPECT_EQ(await(_projects->deleteProject(id)), 1);
  // Of the three photos only the one in the kept project is left.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM ip_images")), 1);
  EXPECT_FALSE(QDir(path).exists());
  EXPECT_TRUE(QDir(project(kept).path).exists());
}

TEST_F(IpProjectRepositoryTest, WholeRowWritesAndStatsRoundTrip) {
  const std::int64_t id = await(_projects->createProject(QStringLiteral("丙")));
  const std::int64_t photo = await(_images->addImage(id, QStringLiteral("/shots/a.jpg"), 5));
  await(_images->addImage(id, QStringLiteral("/shots/b.jpg"), 6));
  // Separates the time of the stats update from that of the creation.
  clock()->advanceBy(20);
  await(_projects->updateProjectStats(id));
  EXPECT_EQ(project(id).imageCount, 2);
  EXPECT_EQ(project(id).updatedAt, nowMs());
  // Only the named fields change; the comparison after the write checks that the others came
  // through as well.
  const IpProject changed = project(id).copyWith({.currentSelectedImageId = photo, .brushRatio = 0.3});
  EXPECT_EQ(await(_projects->updateProject(changed)), 1);
  EXPECT_EQ(project(id), changed);
  EXPECT_EQ(await(_images->deleteImage(photo)), 1);
  // Deleting the same photo again matches no row and gives 0.
  EXPECT_EQ(await(_images->deleteImage(photo)), 0);
  const std::vector<IpImage> left = await(_images->getProjectImages(id));
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].path, QStringLiteral("/shots/b.jpg"));
}

TEST_F(IpProjectRepositoryTest, CoversAreTheNineOldestPhotosOfEachProjectWithPhotos) {
  const std::int64_t full = await(_projects->createProject(QStringLiteral("满")));
  const std::int64_t empty = await(_projects->createProject(QStringLiteral("空")));
  for (int i = 0; i < 12; ++i) {
    // Gives every photo its own timestamp, so that the oldest nine are well defined.
    clock()->advanceBy(1);
    await(_images->addImage(full, QStringLiteral("/shots/%1.jpg").arg(i), 1));
  }
  EXPECT_TRUE(await(_images->getProjectsImagesLimit({})).empty());
  const auto covers = await(_images->getProjectsImagesLimit({full, empty}));
  // A project without photos has no entry at all, so callers must look it up with find or count
  // before using at.
  EXPECT_EQ(covers.count(empty), 0u);
  ASSERT_EQ(covers.count(full), 1u);
  ASSERT_EQ(covers.at(full).size(), 9u);
  // Of the photos 0 to 11 the covers are 0 to 8, oldest first.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(covers.at(full)[i].path, QStringLiteral("/shots/%1.jpg").arg(i));
}

TEST(IpProjectRecord, NullColumnsReadAsTheirDefaultsAndMapsRoundTrip) {
  // An empty QVariant is a null column: the key is there but has no value. That takes the default,
  // unlike the missing keys at the end of this test, which throw.
  const QVariantMap row{{"id", 1},         {"name", "甲"},          {"path", "/p"},
                        {"created_at", 2}, {"updated_at", 3},       {"image_count", QVariant()},
                        {"current_selected_image_id", QVariant()}, {"brush_ratio", QVariant()}};
  const IpProject read = IpProject::fromMap(row);
  EXPECT_EQ(read.imageCount, 0);
  EXPECT_EQ(read.currentSelectedImageId, 0);
  EXPECT_EQ(read.brushRatio, 0.15);
  QVariantMap integerRatio = row;
  // A ratio that arrives as an integer must still read as the double 1.0.
  integerRatio["brush_ratio"] = 1;
  EXPECT_EQ(IpProject::fromMap(integerRatio).brushRatio, 1.0);

  // The numeric fields all differ from one another, so two keys swapped between toMap and fromMap
  // would show in the round trip.
  const IpProject project{.id = 4, .name = "乙", .path = "/q", .createdAt = 5, .updatedAt = 6, .imageCount = 7,
                          .currentSelectedImageId = 8, .brushRatio = 0.25};
  EXPECT_EQ(IpProject::fromMap(project.toMap()), project);
  const IpProject copy = project.copyWith({.name = "丙", .updatedAt = 9, .brushRatio = 0.5});
  EXPECT_EQ(copy.id, 4);
  EXPECT_EQ(copy.createdAt, 5);
  EXPECT_EQ(copy.imageCount, 7);
  EXPECT_EQ(copy.name, QStringLiteral("丙"));
  EXPECT_EQ(copy.path, QStringLiteral("/q"));
  EXPECT_EQ(copy.brushRatio, 0.5);
  EXPECT_THROW(IpProject::fromMap(QVariantMap{{"id", 1}}), RecordError);
}

}  // namespace
