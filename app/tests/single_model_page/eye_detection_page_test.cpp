// The closed-eye check page in a shown window, driven as a user drives it: pointer events through the window
// to the widget under the pointer, drops delivered as the window delivers a drag, the correction menu chosen
// in its own window, and assertions on what the page then shows (the empty area, the counts, the filter, the
// tiles and their pixels, the export button) against a scripted engine in a temporary folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <optional>

#include "page/eye_detection/eye_closed_strictness_strip.h"
#include "page/eye_detection/eye_detection_gallery.h"
#include "page/eye_detection/eye_detection_page.h"
#include "page/eye_detection/eye_detection_photo_grid.h"
#include "page/eye_detection/eye_detection_run.h"
#include "page/eye_detection/eye_gallery_viewer.h"
#include <QScrollArea>
#include <QVariantAnimation>
#include "page/component/model_download/single_model_readiness.h"
#include "single_model_page/single_model_window_fixture.h"
#include "single_model_service/scripted_eye_engine.h"
#include "support/pump_until.h"
#include "support/window_drop.h"
#include "utils/shared_completion.h"

namespace {

using single_model_test::ScriptedEyeEngine;
using test_support::pumpUntil;
using test_support::runUntilDone;

// Plays the user of the closed-eye check page while a scripted engine stands behind it. A test
// scripts verdicts and failures by file path, calls open() to build the page, imports photos, runs
// the check and reads the widgets. The page's outward actions (download, size reading, copying,
// opening a folder, leaving) are lambdas that record into the fixture's fields and take their
// answers from them when called, so a test can change an answer between clicks. The script for a
// photo has to be in place before its check starts.
class EyeDetectionPageTest : public single_model_test::SingleModelWindowTest {
 protected:
  EyeDetectionPageTest() {
    window.setStyleSheet(QStringLiteral("background: #101010;"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  // The window belongs to the base class and would outlive this class's fields, so the page is
  // deleted here, while the engine and lists its callbacks capture still exist. Without open() the
  // pointer is null and the delete does nothing.
  ~EyeDetectionPageTest() override {
    delete page;
    settle();
  }

  void open() {
    page = new EyeDetectionPage(EyeDetectionPageDeps{
        .service = EyeDetectionService(eyes, std::make_shared<EyeDetectionLoadState>()),
        .downloads = downloads,
        .telemetry = telemetry,
        .clock = systemAppClock(),
        .view = bars,
        .pickers = pickers(),
        .isTopmost = [](const QWidget*) { return true; },
        .downloadModels = [this](QWidget*, QString title, MissingModelFiles) -> QCoro::Task<bool> {
          downloadTitles.append(title);
          // A successful download also clears the engine's list of missing files, so a later model
          // check finds them present. A refused one leaves the list, and the page stays without
          // models.
          if (downloadSucceeds) eyes.answerMissing = {};
          co_return downloadSucceeds;
        },
        .readPixelSize = [this](QString path) -> QCoro::Task<QSize> {
          // Thrown inside the coroutine, so the page meets it where it awaits the size; the
          // message reappears in the import notice.
          if (notImages.contains(path)) throw std::runtime_error("无法识别的图片格式");
          // Every other file counts as 400x300 whatever its real size, which matches the photos of
          // scriptThreePhotos and the frame of their eye rectangles.
          co_return QSize(400, 300);
        },
        .exportCopy = [this](QString source, QString target) -> QCoro::Task<> {
          // Nothing is copied on disk; the pair of names is the only trace of an export.
          copies.append(QFileInfo(source).fileName() + QStringLiteral(" -> ") + QFileInfo(target).fileName());
          co_return;
        },
        .openFolder = [this](QString folder) -> QCoro::Task<bool> {
          openedFolders.append(folder);
          co_return folderShown;
        },
        .trackEngineError = {},
        .leave = [this] { ++leaves; },
        .images = nullptr,
    });
    window.layout()->addWidget(page);
    // The page's own start-up has to finish before a test looks at it, since what the empty area
    // offers depends on the models.
    runUntilDone(page->started());
    settle();
  }
  void importPhotos(const QStringList& files) {
    SingleModelWindowTest::importThroughMenu(page->emptyArea(), files, [this] { return qsizetype(page->photos().size()); });
  }
  void checkAll() {
    clickOn(page->startButton());
    // A failed ASSERT leaves only this helper: the test that called it goes on, with the failure
    // recorded.
    ASSERT_TRUE(pumpUntil([&] { return page->phase() == EyeDetectionPhase::Finished; }));
    settle();
  }
  // The tile of the photo, in the grid's viewport.
  QPoint tileCentre(int photoIndex) const { return page->grid()->tileOfPhoto(photoIndex).center(); }
  void clickTile(int photoIndex, Qt::MouseButton button, QPoint offset = {}) {
    QWidget* viewport = page->grid()->viewport();
    // Tile positions are in the grid viewport's coordinates while the events go to the window, so
    // the point is mapped before use. The move is handled before the click, so the page has seen
    // the pointer arrive.
    const QPoint at = viewport->mapTo(&window, tileCentre(photoIndex) + offset);
    QTest::mouseMove(window.windowHandle(), at);
    settle();
    QTest::mouseClick(window.windowHandle(), button, {}, at);
    settle();
  }
  QMenu* shownMenu() const {
    // A popup menu is a window of its own, not a child to be found in the page, so the search goes
    // through the application's top-level widgets. Null means that no menu is open.
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible()) return menu;
    return nullptr;
  }
  // Whether each entry of the shown menu can be chosen, by its text.
  QStringList menuEntries() const {
    QStringList entries;
    if (QMenu* menu = shownMenu())
      for (QAction* action : menu->actions())
        entries.append(action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)")));
    return entries;
  }
  // Pixels of the closed-eye red within the tile, as the grid paints it.
  int redPixelsOnTile(int photoIndex) const {
    const QRect tile = page->grid()->tileOfPhoto(photoIndex);
    const QImage shown = page->grid()->viewport()->grab(tile).toImage();
    int red = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) {
        const QColor pixel = shown.pixelColor(x, y);
        // The limits keep the test photos out of the count: the fill of closed.png (40, 120, 220)
        // already fails on red, as does that of open.png (40, 160, 90).
        if (pixel.red() > 200 && pixel.green() < 60 && pixel.blue() < 80) ++red;
      }
    return red;
  }
  QString value(const QString& label) const { return page->infoValue(label)->text(); }
  // Fills the three path fields, so it has to run before a test names them. broken.png gets no
  // verdict; its path goes into the failing set instead.
  void scriptThreePhotos() {
    closedPhoto = photo(QStringLiteral("closed.png"), QColor(40, 120, 220), {400, 300});
    openPhoto = photo(QStringLiteral("open.png"), QColor(40, 160, 90), {400, 300});
    brokenPhoto = photo(QStringLiteral("broken.png"), QColor(90, 90, 90), {400, 300});
    eyes.verdicts[closedPhoto] = ScriptedEyeEngine::closedAt({100, 100, 200, 100});
    eyes.verdicts[openPhoto] = ScriptedEyeEngine::open();
    eyes.failing = {brokenPhoto};
  }

  ScriptedEyeEngine eyes;
  // Null until open(), which places it in the window's layout.
  EyeDetectionPage* page = nullptr;
  QStringList downloadTitles;
  bool downloadSucceeds = true;
  QStringList notImages;  // files whose size the engine cannot read
  QStringList copies;
  QStringList openedFolders;
  bool folderShown = true;  // what the file manager answers
  int leaves = 0;
  QString closedPhoto;
  QString openPhoto;
  QString brokenPhoto;
};

TEST_F(EyeDetectionPageTest, TheStrictnessChosenOnTheStripReachesTheEngine) {
  struct Case {
    std::optional<EyeClosedStrictness> clicked;
    QString threshold;
  };
  for (const Case& c : {Case{std::nullopt, QStringLiteral("0.80")}, Case{EyeClosedStrictness::Loose, QStringLiteral("0.70")},
                        Case{EyeClosedStrictness::Strict, QStringLiteral("0.90")}}) {
    // The field is nulled before the old page is destroyed, and the first round deletes null. The
    // old page has to go before open() adds the next one to the same layout.
    delete std::exchange(page, nullptr);
    // Cleared so that the single detection expected below is the one of this round.
    eyes.calls.clear();
    open();
    EXPECT_FALSE(page->startButton()->isEnabled()) << "nothing to check yet";
    importPhotos({photo(QStringLiteral("a.png"), Qt::gray)});
    EXPECT_EQ(value(QStringLiteral("照片总数")), QStringLiteral("1"));
    EXPECT_TRUE(page->startButton()->isEnabled());
    // The case without a click leaves the strip untouched and so pins the default, 0.80.
    if (c.clicked) clickOn(page->strictnessStrip(), page->strictnessStrip()->dotCentre(*c.clicked));
    checkAll();
    ASSERT_EQ(eyes.detections().size(), 1);
    // The threshold is the last word of the recorded call; the space in front makes the whole word
    // match, not just its ending.
    EXPECT_TRUE(eyes.detections()[0].endsWith(QLatin1Char(' ') + c.threshold)) << eyes.detections()[0].toStdString();
  }
}

TEST_F(EyeDetectionPageTest, AFinishedCheckShowsCountsMarksTheClosedTileAndFiltersAsCorrectionsChange) {
  scriptThreePhotos();
  open();
  importPhotos({closedPhoto, openPhoto, brokenPhoto});
  EXPECT_FALSE(page->filterRow()->isVisible());
  EXPECT_FALSE(page->infoValue(QStringLiteral("已检测"))->isVisible());
  checkAll();

  EXPECT_TRUE(page->filterRow()->isVisible());
  // The three checked photos split into one closed, one normal and one unreadable, so the two
  // verdict counts add up to 2, not 3.
  EXPECT_EQ(value(QStringLiteral("已检测")), QStringLiteral("3"));
  EXPECT_EQ(value(QStringLiteral("闭眼")), QStringLiteral("1"));
  EXPECT_EQ(value(QStringLiteral("正常")), QStringLiteral("1")) << "a photo the check could not read is not normal";
  EXPECT_TRUE(barTexts().contains(QStringLiteral("完成|检测完成：共 3 张，闭眼 1 张，正常 1 张，1 张无法读取")));
  EXPECT_FALSE(page->startButton()->isVisible()) << "a finished check offers no new one";
  EXPECT_EQ(page->exportButton()->text(), QStringLiteral("导出未闭眼照片 (1 张)"));
  EXPECT_GT(redPixelsOnTile(0), 100) << "the closed eyes' rectangle and the badge";
  EXPECT_EQ(redPixelsOnTile(1), 0);

  clickOn(page->filterButton(EyePhotoFilter::Closed));
  // shown() holds indices into the page's photo list, not positions in the grid, so the numbers
  // stay the same under each filter.
  EXPECT_EQ(page->grid()->shown(), QList<int>{0});
  clickTile(0, Qt::RightButton);
  // The entry for the verdict in force is off, and the entry that clears a correction is absent
  // until there is one.
  EXPECT_EQ(menuEntries(), (QStringList{QStringLiteral("标记为闭眼 (off)"), QStringLiteral("标记为未闭眼")}));
  chooseMenuItem(QStringLiteral("标记为未闭眼"));
  EXPECT_TRUE(page->grid()->shown().isEmpty()) << "corrected to open, it leaves the closed filter at once";
  EXPECT_EQ(value(QStringLiteral("闭眼")), QStringLiteral("0"));
  // open.png and the corrected closed.png make 2; broken.png is still left out.
  EXPECT_EQ(page->exportButton()->text(), QStringLiteral("导出未闭眼照片 (2 张)"));

  clickOn(page->filterButton(EyePhotoFilter::Open));
  EXPECT_EQ(page->grid()->shown(), (QList<int>{0, 1})) << "the unreadable photo has no verdict to filter by";
  EXPECT_EQ(redPixelsOnTile(0), 0) << "open now: no marks, no badge";
  clickTile(0, Qt::RightButton);
  EXPECT_EQ(menuEntries(), (QStringList{QStringLiteral("标记为闭眼"), QStringLiteral("标记为未闭眼 (off)"),
                                        QStringLiteral("清除人工纠正")}));
  chooseMenuItem(QStringLiteral("清除人工纠正"));
  // Clearing the correction brings back the engine's closed verdict, so photo 0 leaves the open
  // filter at once and the closed count returns to 1.
  EXPECT_EQ(page->grid()->shown(), (QList<int>{1}));
  EXPECT_EQ(value(QStringLiteral("闭眼")), QStringLiteral("1"));
}

TEST_F(EyeDetectionPageTest, TheExportAsksForAFolderFirstThenCopiesTheOpenPhotosAndOpensTheFolder) {
  scriptThreePhotos();
  open();
  importPhotos({closedPhoto, openPhoto, brokenPhoto});
  checkAll();
  EXPECT_EQ(page->exportField()->text(), QStringLiteral("选择未闭眼照片的导出目录"));
  clickOn(page->exportButton());
  // The notice has no title, so its text starts with the separator.
  EXPECT_TRUE(barTexts().contains(QStringLiteral("|请先选择导出位置")));
  EXPECT_TRUE(copies.isEmpty());

  folderToPick = root.filePath(QStringLiteral("picked"));
  clickOn(page->exportFolderButton());
  // The page adds its own subfolder to the folder the user picked.
  const QString folder = root.filePath(QStringLiteral("picked/闭眼检测结果"));
  EXPECT_EQ(page->exportField()->text(), folder);
  clickOn(page->exportButton());
  ASSERT_TRUE(pumpUntil([&] { return !openedFolders.isEmpty(); }));
  EXPECT_EQ(copies, QStringList{QStringLiteral("open.png -> open.png")}) << "never the photo the check could not read";
  EXPECT_TRUE(barTexts().contains(QStringLiteral("导出成功|已导出 1 张未闭眼照片")));
  EXPECT_EQ(openedFolders, QStringList{folder});
  EXPECT_FALSE(barTexts().join(u' ').contains(QStringLiteral("无法打开文件管理器"))) << "the folder was shown";

  folderShown = false;  // the desktop no longer shows folders
  // Emptied so that the wait below is ended by the second export and not by the entry of the
  // first.
  openedFolders.clear();
  clickOn(page->exportButton());
  ASSERT_TRUE(pumpUntil([&] { return !openedFolders.isEmpty(); }));
  // The folder is recorded before the answer false is returned, so the wait can end before the
  // page has shown its notice.
  settle();
  EXPECT_TRUE(barTexts().contains(QStringLiteral("|无法打开文件管理器，文件位于：") + folder)) << barTexts().join(u'\n').toStdString();
}

TEST_F(EyeDetectionPageTest, APhotoThatCannotBeReadIsNamedAtImportAndNeverCountedNormalNorExported) {
  scriptThreePhotos();
  const QString text = root.filePath(QStringLiteral("f_text.jpg"));
  {
    // The block closes the file, and so writes its bytes out, before the page is given the path.
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a photo at all");
  }
  notImages = {text};
  eyes.verdicts[text] = ScriptedEyeEngine::open();  // were it checked, it would read open
  open();
  // The unreadable photo still enters the list and gets a tile, at index 1.
  importPhotos({openPhoto, text});
  ASSERT_TRUE(pumpUntil([&] { return barTexts().join(u'\n').contains(QStringLiteral("f_text.jpg")); }));
  EXPECT_TRUE(barTexts().contains(QStringLiteral("1 张照片无法读取|f_text.jpg：无法识别的图片格式")))
      << barTexts().join(u'\n').toStdString();
  const QImage tile = page->grid()->viewport()->grab(page->grid()->tileOfPhoto(1)).toImage();
  int lightText = 0;
  // Counts pixels with a grey value above 120, so the message is found by its brightness without
  // fixing its wording or place.
  for (int y = 0; y < tile.height(); ++y)
    for (int x = 0; x < tile.width(); ++x) lightText += qGray(tile.pixel(x, y)) > 120 ? 1 : 0;
  EXPECT_GT(lightText, 40) << "the tile says it cannot be read";

  // The path now has both an open verdict and a failure; the failure wins, which is why the normal
  // count below stays at 1.
  eyes.failing = {text};  // the check cannot read it either
  checkAll();
  EXPECT_EQ(value(QStringLiteral("正常")), QStringLiteral("1"));
  EXPECT_EQ(page->exportButton()->text(), QStringLiteral("导出未闭眼照片 (1 张)"));
  folderToPick = root.filePath(QStringLiteral("picked"));
  clickOn(page->exportFolderButton());
  clickOn(page->exportButton());
  ASSERT_TRUE(pumpUntil([&] { return !openedFolders.isEmpty(); }));
  EXPECT_EQ(copies, QStringList{QStringLiteral("open.png -> open.png")});
}

TEST_F(EyeDetectionPageTest, MissingModelsOfferTheDownloadRefuseADropAndReachTheImportBoxAfterIt) {
  // A non-empty list of missing files is what makes the page offer the download instead of the
  // import box.
  eyes.answerMissing = MissingModelFiles{{QStringLiteral("https://models/eye.onnx"), QStringLiteral("/data/eye.onnx")}};
  downloadSucceeds = false;
  open();
  QPushButton* download = buttonLabelled(page->emptyArea(), QStringLiteral("下载模型"));
  ASSERT_NE(download, nullptr);
  EXPECT_NE(page->emptyArea()->findChild<QLabel*>(), nullptr);
  test_support::dropThroughWindow(&window, inWindow(page, QPoint(200, page->height() / 2)),
                                  {photo(QStringLiteral("a.png"), Qt::gray)});
  settle();
  EXPECT_TRUE(barTexts().contains(QStringLiteral("|请先下载模型后再导入照片")));
  EXPECT_TRUE(page->photos().empty());

  clickOn(download);
  ASSERT_TRUE(pumpUntil([&] { return downloadTitles.size() == 1; }));
  // The title is recorded before the download's answer returns, so the page still needs a turn of
  // events to react to the refusal.
  settle();
  EXPECT_EQ(downloadTitles, QStringList{QStringLiteral("闭眼检测")});
  ASSERT_NE(buttonLabelled(page->emptyArea(), QStringLiteral("下载模型")), nullptr) << "a failed download offers it again";

  downloadSucceeds = true;
  // The button is looked up again, because the page may have rebuilt the empty area after the
  // failed download.
  clickOn(buttonLabelled(page->emptyArea(), QStringLiteral("下载模型")));
  ASSERT_TRUE(pumpUntil([&] { return page->emptyArea()->findChild<QWidget*>(QStringLiteral("uploadBox")) != nullptr; }));
  ASSERT_TRUE(pumpUntil([&] { return eyes.calls.contains(QStringLiteral("load eye_classifier")); }));
  const QString dropped = photo(QStringLiteral("b.png"), Qt::gray);
  // The same file twice in one drop is expected to become one photo.
  test_support::dropThroughWindow(&window, inWindow(page, QPoint(200, page->height() / 2)), {dropped, dropped});
  ASSERT_TRUE(pumpUntil([&] { return page->photos().size() == 1; }));
}

TEST_F(EyeDetectionPageTest, PhotosAreRemovedOnlyWhileIdleAndClosingDuringACheckAsksFirst) {
  scriptThreePhotos();
  open();
  importPhotos({closedPhoto, openPhoto});
  const QRect tile = page->grid()->tileOfPhoto(1);
  // clickTile counts from the tile's centre, so the delete button, 16 pixels in from the right
  // edge and 15 below the top, is turned into an offset. For a 200x150 tile at (0, 0) the button
  // is at (183, 15), the centre at (99, 74) and the offset (84, -59). The same offset serves tile
  // 0 later because the tiles are of one size.
  const QPoint deleteOffset = QPoint(tile.right() - 16, tile.top() + 15) - tile.center();
  clickTile(1, Qt::LeftButton, deleteOffset);
  ASSERT_EQ(page->photos().size(), 1u);
  EXPECT_EQ(page->photos()[0].file, closedPhoto);

  clickOn(page->closeButton());
  EXPECT_EQ(leaves, 1) << "idle: it closes at once";

  auto gate = std::make_shared<SharedCompletion>();
  // The engine holds this photo's detection until the gate completes, which keeps the page in the
  // middle of a check for as long as the steps below need.
  eyes.gates[closedPhoto] = gate;
  clickOn(page->startButton());
  ASSERT_TRUE(pumpUntil([&] { return page->photos()[0].status == EyeStatus::Detecting; }));
  settle();
  EXPECT_EQ(page->progressLabel()->text(), QStringLiteral("正在检测..."));
  clickTile(0, Qt::LeftButton, deleteOffset);
  EXPECT_EQ(page->photos().size(), 1u) << "no removal while the check runs";
  ASSERT_NE(page->gallery(), nullptr) << "without its delete button the click opens the viewer";
  // The viewer is closed first, so that the next click reaches the page's close button.
  QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
  settle();
  ASSERT_EQ(page->gallery(), nullptr);
  clickOn(page->closeButton());
  ContentDialog* question = nullptr;
  ASSERT_TRUE(pumpUntil([&] { return (question = closeQuestion()) != nullptr; }));
  QPushButton* confirm = buttonLabelled(question, QStringLiteral("确定"));
  ASSERT_NE(confirm, nullptr);
  clickOn(confirm);
  // One leave came from the idle close above, so the confirmed one makes 2.
  ASSERT_TRUE(pumpUntil([&] { return leaves == 2; }));
  // The gate is still shut here, so the page returns to idle without waiting for the engine's
  // answer.
  EXPECT_EQ(page->phase(), EyeDetectionPhase::Idle);
  // Opened while the page is still alive. The held detection then ends, and its photo becomes Done
  // although the check was already given up.
  gate->complete();
  ASSERT_TRUE(pumpUntil([&] { return page->photos()[0].status == EyeStatus::Done; }));
}

TEST_F(EyeDetectionPageTest, TheViewerStepsThroughTheFilteredPhotosZoomsWithinItsLimitsAndCorrectsTheVerdict) {
  scriptThreePhotos();
  const QString secondClosed = photo(QStringLiteral("closed_2.png"), QColor(200, 60, 60), {400, 300});
  eyes.verdicts[secondClosed] = ScriptedEyeEngine::closedAt({50, 50, 80, 40});
  open();
  importPhotos({closedPhoto, openPhoto, brokenPhoto, secondClosed});
  checkAll();
  clickOn(page->filterButton(EyePhotoFilter::Closed));
  // closed_2.png was imported last, so the closed filter shows the indices 0 and 3 with a gap
  // between them.
  ASSERT_EQ(page->grid()->shown(), (QList<int>{0, 3}));
  clickTile(3, Qt::LeftButton);
  EyeDetectionGallery* gallery = page->gallery();
  ASSERT_NE(gallery, nullptr);
  ASSERT_TRUE(gallery->isVisible());
  const auto finishAnimation = [&] {
    // Moves the zoom animation to its end time, so the scale can be read without waiting in real
    // time.
    gallery->viewer()->animation()->setCurrentTime(EyeGalleryViewer::kAnimationMs);
    settle();
  };

  EXPECT_EQ(gallery->counter()->text() + gallery->total()->text(), QStringLiteral("2 / 2"));
  EXPECT_EQ(gallery->fileName()->text(), QStringLiteral("closed_2.png"));
  // The argument true picks the next button and false the previous one.
  EXPECT_FALSE(gallery->overlayButton(true)->isVisible()) << "the last photo has no next";
  EXPECT_TRUE(gallery->overlayButton(false)->isVisible());
  EXPECT_FALSE(gallery->barButton(QStringLiteral("nextButton"))->isEnabled());
  QTest::keyClick(window.windowHandle(), Qt::Key_Left);
  settle();
  EXPECT_EQ(gallery->currentPhoto(), 0) << "the filter's photos only: the open ones are skipped";
  EXPECT_EQ(gallery->counter()->text(), QStringLiteral("1"));

  QPushButton* zoomIn = gallery->barButton(QStringLiteral("zoomInButton"));
  QPushButton* zoomOut = gallery->barButton(QStringLiteral("zoomOutButton"));
  EXPECT_FALSE(zoomOut->isEnabled()) << "no zoom out at 1×";
  // Each click adds a whole step: five clicks lead from 1 to 6, where the button goes off.
  for (int step = 2; step <= 6; ++step) {
    clickOn(zoomIn);
    finishAnimation();
    EXPECT_DOUBLE_EQ(gallery->scale(), step);
  }
  EXPECT_FALSE(zoomIn->isEnabled()) << "no zoom in at 6×";
  EXPECT_TRUE(zoomOut->isEnabled());
  QTest::keyClick(window.windowHandle(), Qt::Key_Right);
  settle();
  EXPECT_EQ(gallery->currentPhoto(), 3);
  EXPECT_TRUE(gallery->viewer()->transform().isIdentity()) << "stepping resets the zoom";

  const QPoint clicked(120, 90);
  QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, gallery->viewer()->mapTo(&window, clicked));
  finishAnimation();
  // The clicked point stays under the pointer: the offset is the point times (1 - 3), so (120, 90)
  // gives (-240, -180), and 3 × 120 - 240 is 120 again.
  EXPECT_EQ(gallery->viewer()->transform(), (EyeGalleryTransform{3.0, QPointF(-240, -180)}));
  QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, gallery->viewer()->mapTo(&window, clicked));
  finishAnimation();
  EXPECT_TRUE(gallery->viewer()->transform().isIdentity());

  clickOn(gallery->switchHalf(false));
  // A correction to open is stored as false, which differs from no correction at all. Two photos
  // were closed, so the count falls to 1.
  EXPECT_EQ(page->photos()[3].manualClosed, false);
  EXPECT_EQ(value(QStringLiteral("闭眼")), QStringLiteral("1"));
  EXPECT_EQ(gallery->total()->text(), QStringLiteral(" / 2")) << "the viewer keeps the photos it opened with";
  clickOn(gallery->switchHalf(true));
  // Choosing what the engine had found stores no value instead of true, so the photo counts as
  // uncorrected again.
  EXPECT_EQ(page->photos()[3].manualClosed, std::nullopt) << "the engine's own verdict clears the correction";

  QPushButton* toggle = gallery->barButton(QStringLiteral("toggleThumbnails"));
  clickOn(toggle);
  EXPECT_FALSE(gallery->strip()->isVisible());
  EXPECT_TRUE(toggle->text().endsWith(QStringLiteral("显示缩略图")));
  clickOn(toggle);
  EXPECT_TRUE(gallery->strip()->isVisible());

  QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
  settle();
  EXPECT_EQ(page->gallery(), nullptr);
}

}  // namespace
