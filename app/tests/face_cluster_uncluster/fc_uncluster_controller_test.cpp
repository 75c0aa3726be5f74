// The not-yet-clustered controller: its selection notices, the removal of selected photos (rows, counts,
// notice, failure), and imports through the file and folder pickers.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>

#include "face_cluster_uncluster/fc_uncluster_fixture.h"
#include "utils/app_file_system.h"

namespace fc_test {
namespace {

class FcUnclusterControllerTest : public FcUnclusterFixture {
 protected:
  // Photos in the project, in view order (newest first, as the page lists them).
  std::vector<ImageModel> addPhotos(int count) {
    for (int i = 0; i < count; ++i) addImage(projectId, QStringLiteral("/photos/%1.jpg").arg(i), 1000 + i);
    exec(QStringLiteral("UPDATE fc_projects SET image_count = %1 WHERE id = %2").arg(count).arg(projectId));
    return projectImages();
  }
  std::int64_t deletedFlag(std::int64_t imageId) {
    return queryInt(QStringLiteral("SELECT is_deleted FROM fc_images WHERE id = %1").arg(imageId));
  }
  static QStringList sorted(QStringList paths) {
    paths.sort();
    return paths;
  }
};

TEST_F(FcUnclusterControllerTest, EverySelectionChangeNotifiesTheViews) {
  const std::vector<ImageModel> images = addPhotos(3);
  auto controller = makeController();
  QSignalSpy changed(controller.get(), &FcUnclusterController::changed);

  controller->toggleSelection(images[1].id, 1, images, false, false);
  EXPECT_TRUE(controller->isSelected(images[1].id));
  EXPECT_FALSE(controller->isSelected(images[0].id));
  controller->selectAllImages(images);
  EXPECT_EQ(controller->selectedImageIds().size(), 3u);
  EXPECT_EQ(controller->lastSelectedIndex(), 2);
  controller->clearSelection();
  EXPECT_TRUE(controller->selectedImageIds().empty());
  EXPECT_EQ(controller->lastSelectedIndex(), std::nullopt);
  EXPECT_EQ(changed.count(), 3);
}

TEST_F(FcUnclusterControllerTest, RemovalMarksTheSelectedShownPhotosRecountsAndAnnounces) {
  const std::vector<ImageModel> images = addPhotos(4);
  auto controller = makeController();
  controller->toggleSelection(images[3].id, 3, images, false, false);
  controller->toggleSelection(images[1].id, 1, images, true, false);
  // A selected photo that the view no longer shows is left alone.
  const std::vector<ImageModel> shown(images.begin(), images.begin() + 3);
  QSignalSpy changed(controller.get(), &FcUnclusterController::changed);

  await(controller->deleteSelectedImages(shown));

  EXPECT_EQ(deletedFlag(images[1].id), 1);
  EXPECT_EQ(deletedFlag(images[3].id), 0);
  EXPECT_EQ(deletedFlag(images[0].id), 0);
  EXPECT_EQ(imageCount(), 3) << "the project's count is taken again";
  EXPECT_EQ(notices, QStringList{QStringLiteral("fc_images_deleted:%1").arg(projectId)});
  EXPECT_TRUE(controller->selectedImageIds().empty());
  EXPECT_EQ(controller->lastSelectedIndex(), std::nullopt);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_TRUE(viewUtil->bars.empty());
  EXPECT_TRUE(QFileInfo::exists(folder())) << "nothing on disk is touched";
}

TEST_F(FcUnclusterControllerTest, RemovalWithoutSelectionDoesNothing) {
  const std::vector<ImageModel> images = addPhotos(2);
  auto controller = makeController();
  QSignalSpy changed(controller.get(), &FcUnclusterController::changed);
  await(controller->deleteSelectedImages(images));
  EXPECT_TRUE(notices.isEmpty());
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(deletedFlag(images[0].id) + deletedFlag(images[1].id), 0);
}

TEST_F(FcUnclusterControllerTest, AFailedRemovalIsLoggedAndShownAndKeepsTheSelection) {
  const std::vector<ImageModel> images = addPhotos(2);
  auto controller = makeController();
  controller->toggleSelection(images[0].id, 0, images, false, false);
  exec(QStringLiteral("ALTER TABLE fc_images RENAME TO fc_images_elsewhere"));

  await(controller->deleteSelectedImages(images));

  ASSERT_EQ(log.size(), 1);
  EXPECT_TRUE(log[0].startsWith(QStringLiteral("删除照片失败: "))) << log[0].toStdString();
  ASSERT_EQ(viewUtil->bars.size(), 1u);
  EXPECT_EQ(viewUtil->bars[0].title, QStringLiteral("删除失败"));
  EXPECT_EQ(viewUtil->bars[0].severity, InfoBarSeverity::Error);
  const QString detail = log[0].mid(QStringLiteral("删除照片失败: ").size());
  EXPECT_EQ(viewUtil->bars[0].content, QStringLiteral("删除照片时发生错误: ") + detail);
  EXPECT_TRUE(controller->isSelected(images[0].id));
  EXPECT_EQ(controller->lastSelectedIndex(), 0);
  EXPECT_TRUE(notices.isEmpty());
}

TEST_F(FcUnclusterControllerTest, ChosenFilesAreImportedInThePickersOrder) {
  pickedFiles = {file(QStringLiteral("b.png")), file(QStringLiteral("a.jpg")), file(QStringLiteral("b.png"))};
  auto controller = makeController();

  finishImport(controller->selectPhotos(), *controller);

  ASSERT_EQ(pickedGroups.size(), 1u);
  EXPECT_EQ(pickedGroups[0], (FilePickerTypeGroup{QStringLiteral("images"), {"jpg", "jpeg", "png"}}));
  EXPECT_EQ(filePickerFilter(pickedGroups[0]), QStringLiteral("images (*.jpg *.jpeg *.png)")) << "the dialog's filter";
  EXPECT_EQ(importedPaths(), pickedFiles) << "a file chosen twice is recorded twice";
  EXPECT_EQ(imageCount(), 3);
  const QString imported = QStringLiteral("fc_images_imported:%1").arg(projectId);
  EXPECT_EQ(notices, (QStringList{imported, imported})) << "once for the rows, once for their sizes";
}

TEST_F(FcUnclusterControllerTest, PickersThatGiveNothingImportNothing) {
  struct Case {
    const char* name;
    bool files;
    std::optional<QString> folder;
  };
  const Case cases[] = {
      {"file picker cancelled", true, std::nullopt},
      {"folder picker cancelled", false, std::nullopt},
      {"empty folder path", false, QString()},
      {"folder that does not exist", false, QStringLiteral("/no/such/folder")},
  };
  auto controller = makeController();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pickedFiles.clear();
    pickedFolder = c.folder;
    auto picking = c.files ? controller->selectPhotos() : controller->selectFolder();
    EXPECT_EQ(clock()->pendingTimers(), 0u) << "no overlay pause";
    EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
    await(std::move(picking));
  }
  EXPECT_TRUE(importedPaths().isEmpty());
  EXPECT_TRUE(notices.isEmpty());
}

TEST_F(FcUnclusterControllerTest, AFolderGivesItsPhotosBelowItExceptHiddenAndOtherTypes) {
  const QStringList expected = {
      file(QStringLiteral("trip/a.jpg")),          file(QStringLiteral("trip/B.JPG")),
      file(QStringLiteral("trip/day2/c.jpeg")),    file(QStringLiteral("trip/day2/deeper/d.png")),
  };
  for (const char* skipped : {"trip/.cache/e.jpg", "trip/day2/.f.jpg", "trip/g.heic", "trip/h.tiff", "trip/i.jpg.txt",
                              "trip/Thumbs.db", "trip/__MACOSX/j.jpg"}) {
    file(QString::fromLatin1(skipped));
  }
  pickedFolder = folder(QStringLiteral("trip"));
  auto controller = makeController();

  finishImport(controller->selectFolder(), *controller);

  EXPECT_EQ(sorted(importedPaths()), sorted(expected));
  EXPECT_EQ(imageCount(), 4);
}

TEST_F(FcUnclusterControllerTest, AFolderWithoutUsablePhotosImportsNothingAndShowsNothing) {
  file(QStringLiteral("raw/a.heic"));
  file(QStringLiteral("raw/b.tif"));
  file(QStringLiteral("raw/.hidden/c.jpg"));
  pickedFolder = folder(QStringLiteral("raw"));
  auto controller = makeController();

  auto picking = controller->selectFolder();
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
  await(std::move(picking));

  EXPECT_TRUE(importedPaths().isEmpty());
  EXPECT_TRUE(notices.isEmpty());
  EXPECT_TRUE(log.isEmpty());
}

// Listing one folder fails with an error the walk does not absorb.
class FailingListing final : public AppFileSystem {
 public:
  explicit FailingListing(QString failing) : _failing(std::move(failing)) {}
  AppFsResult<std::vector<AppDirEntry>> listDirectory(const QString& path) override {
    if (path == _failing) throw AppFileSystemException(QStringLiteral("listing broke"));
    return AppFileSystem::listDirectory(path);
  }

 private:
  QString _failing;
};

TEST_F(FcUnclusterControllerTest, AWalkThatBreaksPassesItsErrorOnAndImportsNothing) {
  file(QStringLiteral("walk/a.jpg"));
  file(QStringLiteral("walk/sub/b.jpg"));
  pickedFolder = folder(QStringLiteral("walk"));
  FailingListing failing(folder(QStringLiteral("walk/sub")));
  ScopedAppFileSystem installed(failing);
  auto controller = makeController();

  EXPECT_THROW(await(controller->selectFolder()), AppFileSystemException);
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
  EXPECT_TRUE(importedPaths().isEmpty());
  EXPECT_TRUE(notices.isEmpty());
}

}  // namespace
}  // namespace fc_test
