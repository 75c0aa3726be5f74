// The not-yet-clustered controller: the view it needs, its selection notices, the removal of selected photos
// (rows, counts, notice, failure), and imports through the file and folder pickers, bad input among them.
#include <QImageReader>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "bridge_client/engine_exceptions.h"
#include "face_cluster_uncluster/fc_uncluster_fixture.h"
#include "service/error_format.h"
#include "utils/app_file_system.h"

namespace fc_test {
namespace {

// Adds rows straight to the database, so that selection and removal can be tested without running
// an import first. The import tests below use the scripted pickers and scratch files of the base
// fixture instead.
class FcUnclusterControllerTest : public FcUnclusterFixture {
 protected:
  // Photos in the project, in view order (newest first, as the page lists them).
  std::vector<ImageModel> addPhotos(int count) {
    for (int i = 0; i < count; ++i) addImage(projectId, QStringLiteral("/photos/%1.jpg").arg(i), 1000 + i);
    // These rows do not pass through an import, so the stored count is set by hand. Removal has to
    // start from a true count for its recount to be visible.
    exec(QStringLiteral("UPDATE fc_projects SET image_count = %1 WHERE id = %2").arg(count).arg(projectId));
    return projectImages();
  }
  // Reads the flag from the row itself, because a removed photo keeps its row and is only marked.
  std::int64_t deletedFlag(std::int64_t imageId) {
    return queryInt(QStringLiteral("SELECT is_deleted FROM fc_images WHERE id = %1").arg(imageId));
  }
  // Takes a copy and sorts it, for comparisons where the order in which a folder is walked does
  // not matter.
  static QStringList sorted(QStringList paths) {
    paths.sort();
    return paths;
  }
};

TEST_F(FcUnclusterControllerTest, AControllerWithoutAViewForItsBarsIsRefused) {
  FcUnclusterControllerDeps withoutView = deps();
  withoutView.view = nullptr;
  // The constructor itself has to throw, so a controller without a view never comes into being.
  EXPECT_THROW(FcUnclusterController(project, std::move(withoutView)), std::invalid_argument);
}

TEST_F(FcUnclusterControllerTest, EverySelectionChangeNotifiesTheViews) {
  const std::vector<ImageModel> images = addPhotos(3);
  auto controller = makeController();
  // The spy has to exist before the calls, as it counts only the signals sent after it was
  // connected.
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
  // One signal for each of the three calls: the click, select-all and clear. Select-all sends one
  // in total, not one per photo.
  EXPECT_EQ(changed.count(), 3);
}

TEST_F(FcUnclusterControllerTest, RemovalMarksTheSelectedShownPhotosRecountsAndAnnounces) {
  const std::vector<ImageModel> images = addPhotos(4);
  auto controller = makeController();
  controller->toggleSelection(images[3].id, 3, images, false, false);
  // The Ctrl click adds to the first choice, so positions 3 and 1 are both selected when the
  // removal starts.
  controller->toggleSelection(images[1].id, 1, images, true, false);
  // A selected photo that the view no longer shows is left alone.
  const std::vector<ImageModel> shown(images.begin(), images.begin() + 3);
  // Connected after the two clicks, so the single signal expected below belongs to the removal
  // alone.
  QSignalSpy changed(controller.get(), &FcUnclusterController::changed);

  // Only ids that are both selected and in the passed list are removed. Positions 3 and 1 are
  // selected and the list ends at position 2, so just images[1] goes and the count falls from 4 to
  // 3.
  await(controller->deleteSelectedImages(shown));

  EXPECT_EQ(deletedFlag(images[1].id), 1);
  EXPECT_EQ(deletedFlag(images[3].id), 0);
  EXPECT_EQ(deletedFlag(images[0].id), 0);
  EXPECT_EQ(imageCount(), 3) << "the project's count is taken again";
  EXPECT_EQ(notices, QStringList{QStringLiteral("fc_images_deleted:%1").arg(projectId)});
  // The whole selection is dropped, including images[3], which was not removed.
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
  // With nothing selected the call ends without a notice or a signal, so views are not made to
  // reload for nothing.
  await(controller->deleteSelectedImages(images));
  EXPECT_TRUE(notices.isEmpty());
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(deletedFlag(images[0].id) + deletedFlag(images[1].id), 0);
}

TEST_F(FcUnclusterControllerTest, AFailedRemovalIsLoggedAndShownAndKeepsTheSelection) {
  const std::vector<ImageModel> images = addPhotos(2);
  auto controller = makeController();
  controller->toggleSelection(images[0].id, 0, images, false, false);
  // With its table renamed, the removal's SQL fails while the connection stays usable, which
  // brings on a real database error without a fake.
  exec(QStringLiteral("ALTER TABLE fc_images RENAME TO fc_images_elsewhere"));

  await(controller->deleteSelectedImages(images));

  ASSERT_EQ(log.size(), 1);
  EXPECT_TRUE(log[0].startsWith(QStringLiteral("删除照片失败: "))) << log[0].toStdString();
  ASSERT_EQ(viewUtil->bars.size(), 1u);
  EXPECT_EQ(viewUtil->bars[0].title, QStringLiteral("删除失败"));
  EXPECT_EQ(viewUtil->bars[0].severity, InfoBarSeverity::Error);
  // The error text is cut out of the log line, so the test does not depend on the wording of the
  // database. The bar must then show the same text after formatUserErrorText.
  const QString detail = log[0].mid(QStringLiteral("删除照片失败: ").size());
  // The log keeps the database's words; the bar says them as every error bar does.
  EXPECT_EQ(viewUtil->bars[0].content, QStringLiteral("删除照片时发生错误: ") + formatUserErrorText(detail));
  // Selection and anchor survive the failure, so the same removal can be tried again without
  // choosing the photos anew.
  EXPECT_TRUE(controller->isSelected(images[0].id));
  EXPECT_EQ(controller->lastSelectedIndex(), 0);
  EXPECT_TRUE(notices.isEmpty());
}

TEST_F(FcUnclusterControllerTest, ChosenFilesAreImportedInThePickersOrder) {
  // The list is neither sorted nor free of duplicates: b.png comes first and again last. Both
  // calls write the same path, so the import sees two equal strings.
  pickedFiles = {file(QStringLiteral("b.png")), file(QStringLiteral("a.jpg")), file(QStringLiteral("b.png"))};
  auto controller = makeController();

  // Waits for the import and then for the size filling. Without the second wait the later of the
  // two notices might not have arrived yet.
  finishImport(controller->selectPhotos(), *controller);

  ASSERT_EQ(pickedGroups.size(), 1u);
  EXPECT_EQ(pickedGroups[0], (FilePickerTypeGroup{QStringLiteral("images"), {"jpg", "jpeg", "png"}}));
  EXPECT_EQ(filePickerFilter(pickedGroups[0]), QStringLiteral("images (*.jpg *.jpeg *.png)")) << "the dialog's filter";
  EXPECT_EQ(importedPaths(), pickedFiles) << "a file chosen twice is recorded twice";
  EXPECT_EQ(imageCount(), 3);
  const QString imported = QStringLiteral("fc_images_imported:%1").arg(projectId);
  // Both notices carry the same name and project id, so a listener cannot tell the rows' notice
  // from the sizes' notice and should simply reload.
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
  // One controller serves all the cases, so a state left behind by one fruitless picking would
  // show up in the next.
  auto controller = makeController();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty list is how a cancelled file dialog looks to the controller. For folders, a
    // cancelled dialog gives no value, which differs from an empty path.
    pickedFiles.clear();
    pickedFolder = c.folder;
    // The task runs as soon as it is called, up to its first suspension. The two checks before the
    // await therefore see whether an overlay was put up at all, not only whether it was taken down
    // again.
    auto picking = c.files ? controller->selectPhotos() : controller->selectFolder();
    EXPECT_EQ(clock()->pendingTimers(), 0u) << "no overlay pause";
    EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
    await(std::move(picking));
  }
  EXPECT_TRUE(importedPaths().isEmpty());
  EXPECT_TRUE(notices.isEmpty());
  EXPECT_TRUE(viewUtil->bars.empty()) << "nothing was chosen, so nothing is wrong with it";
}

TEST_F(FcUnclusterControllerTest, AFolderGivesItsPhotosBelowItExceptHiddenAndOtherTypes) {
  // Creating the files also yields the expected paths. B.JPG is among them because the suffix is
  // matched without regard to case.
  const QStringList expected = {
      file(QStringLiteral("trip/a.jpg")),          file(QStringLiteral("trip/B.JPG")),
      file(QStringLiteral("trip/day2/c.jpeg")),    file(QStringLiteral("trip/day2/deeper/d.png")),
  };
  // Names beginning with a dot are skipped for files and folders alike. In i.jpg.txt only the last
  // suffix counts, and __MACOSX/j.jpg is a real JPEG left out because of its folder.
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

// Measures as the engine does: a file whose header no decoder reads is refused with the engine's error.
QCoro::Task<bridge::ImageDimensions> measureAsTheEngine(QString path) {
  // size() reads the header without decoding the pixels. It is invalid for a missing file as well
  // as for text or a JPEG cut off before its dimensions.
  const QSize size = QImageReader(path).size();
  // As this is a coroutine, the exception is kept in the task and reaches the caller when the task
  // is awaited.
  if (!size.isValid()) throw EngineCallException("无法识别图片格式 " + path.toStdString() + ": unknown");
  co_return bridge::ImageDimensions{static_cast<std::uint32_t>(size.width()), static_cast<std::uint32_t>(size.height())};
}

// Bad input through the pickers: what is imported and what the user is told once the photos are measured.
TEST_F(FcUnclusterControllerTest, BadInputIsImportedAsFarAsItGoesAndTheUserIsToldWhatWasWrong) {
  // Either make or makeFolder is set in each case, and make decides which picker is used. The
  // functions write to disk, so they run inside the loop, after the folder has been cleared, and
  // not while the table is built.
  struct Case {
    const char* name;
    std::function<QStringList()> make;  // the chosen files; empty: a folder is chosen
    std::function<void()> makeFolder;
    // Counts every row written, unreadable files included: three readable and two unreadable files
    // give 5.
    int imported;
    // Each expected bar is written as title, slash, content, and an empty list means that no bar
    // may appear.
    std::vector<QString> bars;
  };
  const QString noPhotos = QStringLiteral("提示/所选文件夹中没有可导入的照片");
  const Case cases[] = {
      {"an empty folder", {}, [this] { QDir().mkpath(folder(QStringLiteral("empty"))); }, 0, {noPhotos}},
      {"a folder of other types and hidden photos",
       {},
       [this] {
         file(QStringLiteral("empty/a.heic"));
         file(QStringLiteral("empty/b.tif"));
         file(QStringLiteral("empty/.hidden/c.jpg"));
       },
       0,
       {noPhotos}},
      {"a folder of unreadable files only",
       {},
       [this] {
         // Both names pass the suffix filter, so the files are imported. They are found unreadable
         // only later, when they are measured.
         notAPhoto(QStringLiteral("empty/notes.jpg"));
         cutShortJpeg(QStringLiteral("empty/cut.jpg"));
       },
       2,
       {QStringLiteral("提示/2 张照片无法读取")}},
      {"a folder of readable and unreadable files",
       {},
       [this] {
         file(QStringLiteral("empty/a.jpg"));
         file(QStringLiteral("empty/sub/b.png"));
         file(QStringLiteral("empty/c.jpeg"));
         notAPhoto(QStringLiteral("empty/sub/notes.png"));
         cutShortJpeg(QStringLiteral("empty/cut.jpg"));
       },
       5,
       {QStringLiteral("提示/2 张照片无法读取")}},
      {"chosen files of which one is gone",
       [this] { return QStringList{file(QStringLiteral("pick/a.jpg")), folder(QStringLiteral("pick/gone.jpg"))}; },
       {},
       1,
       {QStringLiteral("提示/1 张照片无法读取")}},
      {"chosen files that all read", [this] { return QStringList{file(QStringLiteral("pick/b.jpg"))}; }, {}, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case in a fresh project, so a file an earlier case left unmeasured is not counted again.
    project.id = projectId = addProject(QString::fromUtf8(c.name));
    // The folder cases share the name "empty", so files of the case before would otherwise be
    // imported again and spoil the counts.
    QDir(folder(QStringLiteral("empty"))).removeRecursively();
    viewUtil->bars.clear();
    FcUnclusterControllerDeps measuring = deps();
    measuring.readDimensions = &measureAsTheEngine;
    // Built only after project.id has been set to the fresh project, as the controller is given
    // the project when it is constructed.
    FcUnclusterController controller(project, std::move(measuring));
    if (c.make) {
      pickedFiles = c.make();
      finishImport(controller.selectPhotos(), controller);
    } else {
      c.makeFolder();
      pickedFolder = folder(QStringLiteral("empty"));
      finishImport(controller.selectFolder(), controller);
    }
    EXPECT_EQ(importedPaths().size(), c.imported);
    EXPECT_EQ(imageCount(), c.imported);
    std::vector<QString> bars;
    for (const InfoBarOptions& bar : viewUtil->bars) {
      // An empty choice and unreadable photos are both warnings, unlike the failed removal above,
      // which is an error.
      EXPECT_EQ(bar.severity, InfoBarSeverity::Warning);
      bars.push_back(bar.title + u'/' + bar.content);
    }
    EXPECT_EQ(bars, c.bars);
  }
}

// The first import leaves notes.jpg in the project without a size. The second adds a readable
// a.jpg and a broken cut.jpg, so its bar must say 1; counting every unmeasured photo of the
// project would give 2.
TEST_F(FcUnclusterControllerTest, APhotoLeftUnmeasuredByAnEarlierImportIsNotCountedAgain) {
  FcUnclusterControllerDeps measuring = deps();
  measuring.readDimensions = &measureAsTheEngine;
  FcUnclusterController controller(project, std::move(measuring));
  pickedFiles = {notAPhoto(QStringLiteral("notes.jpg"))};
  finishImport(controller.selectPhotos(), controller);
  pickedFiles = {file(QStringLiteral("a.jpg")), cutShortJpeg(QStringLiteral("cut.jpg"))};
  finishImport(controller.selectPhotos(), controller);

  ASSERT_EQ(viewUtil->bars.size(), 2u);
  EXPECT_EQ(viewUtil->bars[0].content, QStringLiteral("1 张照片无法读取"));
  EXPECT_EQ(viewUtil->bars[1].content, QStringLiteral("1 张照片无法读取")) << "the note was told about already";
}

TEST_F(FcUnclusterControllerTest, ACancelledImportTellsNothingAboutItsFiles) {
  FcUnclusterControllerDeps measuring = deps();
  measuring.readDimensions = &measureAsTheEngine;
  FcUnclusterController controller(project, std::move(measuring));
  // folder() only builds a path here, so gone.jpg does not exist, while notes.jpg exists but
  // cannot be read. Either would raise a warning if the import went on.
  pickedFiles = {notAPhoto(QStringLiteral("notes.jpg")), folder(QStringLiteral("gone.jpg"))};
  auto importing = controller.selectPhotos();
  controller.cancelImport();  // during the overlay's pause
  // The cancelled task still has to be run to its end: the clock is moved past the pause so that
  // it can resume and see the cancellation.
  finishImport(std::move(importing), controller);

  EXPECT_TRUE(importedPaths().isEmpty());
  EXPECT_TRUE(viewUtil->bars.empty());
}

// Listing one folder fails with an error the walk does not absorb.
class FailingListing final : public AppFileSystem {
 public:
  explicit FailingListing(QString failing) : _failing(std::move(failing)) {}
  // Throws instead of returning a result. Every other path goes to the real listing, so the walk
  // gets through the top folder before it breaks.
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
  // Declared after failing and so destroyed before it, which means the replacement never outlives
  // its scope's file system object.
  ScopedAppFileSystem installed(failing);
  auto controller = makeController();

  // The manual clock is not advanced here, so the walk has to fail before any overlay pause;
  // otherwise the await would have nothing to wake it.
  EXPECT_THROW(await(controller->selectFolder()), AppFileSystemException);
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
  EXPECT_TRUE(importedPaths().isEmpty());
  EXPECT_TRUE(notices.isEmpty());
}

}  // namespace
}  // namespace fc_test
