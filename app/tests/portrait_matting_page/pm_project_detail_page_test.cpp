// The matting project page over a real database and a recording engine, in a shown window, driven as a user
// does: the empty project's upload box, the photo list with its count and the sync button's rule, an
// unreadable size that keeps its message, the content key and the compare button held through the window, a
// background picked just before closing still written, the sync dialog's choice copied to the other photo, and
// the engine released when the page goes; the missing model offered, downloaded and then the upload box; the photo list's scroll bar shown only under the pointer and the
// list kept where it stood when a photo further down is selected.
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <memory>
#include <optional>

#include "models/fake_model_http.h"
#include "page/component/common/view_util_loading.h"
#include "page/component/model_download/model_download_prompt.h"
#include "page/component/common/zoomable_viewport.h"
#include "pm_project_fixture.h"
#include "pm_recording_engine.h"
#include "portrait_matting/data/pm_project_repository.h"
#include "portrait_matting/page/detail/pm_detail_photo_list.h"
#include "portrait_matting/page/detail/pm_preview_panel.h"
#include "portrait_matting/page/detail/pm_project_detail_page.h"
#include "portrait_matting/page/pm_background_swatch_grid.h"
#include "portrait_matting/page/pm_subject_overlay.h"
#include "portrait_matting/page/pm_sync_settings_dialog.h"
#include "portrait_matting/service/portrait_matting_service.h"
#include "service/ai_model/model_download_service.h"
#include "support/project_pane_probe.h"
#include "utils/app_key_value_store.h"
#include "utils/event_bus.h"
#include "widgets_shared/recording_view_util.h"
#include "support/recording_telemetry.h"
#include "support/encoded_image.h"
#include "portrait_matting/page/pm_id_photo_layout_export_dialog.h"
#include "portrait_matting/controller/pm_sheet_export.h"
#include "portrait_matting/page/pm_id_photo_crop_view.h"
#include <QJsonArray>
#include <QJsonObject>
#include "page/component/common/content_dialog.h"
#include "page/component/common/reveal_or_say.h"

namespace pm_page_test {
namespace {

// A preview buffer: little-endian width and height, then opaque grey RGBA.
QByteArray previewBuffer(quint32 width, quint32 height) {
  // Eight header bytes, then four bytes a pixel: 40 × 30 gives 8 + 4800 = 4808 bytes. Each pixel
  // byte, alpha included, is 0x80; the header is overwritten next.
  QByteArray bytes(8 + static_cast<qsizetype>(width * height * 4), char(0x80));
  // qToLittleEndian writes the same byte order on any host.
  qToLittleEndian(width, bytes.data());
  qToLittleEndian(height, bytes.data() + 4);
  return bytes;
}

// Builds the page on the base fixture's database and clock and replaces what reaches outside it:
// the engine, the pickers, the file manager, the image reader and the info bars. Tests change the
// members first, since open() hands them over or the callbacks read them later.
class PmProjectDetailPageTest : public pm_test::PmProjectFixture {
 protected:
  void SetUp() override {
    PmProjectFixture::SetUp();
    projects = std::make_shared<PmProjectRepository>(database(), clock());
    projectId = await(projects->createProject(QStringLiteral("客户A")));
    // The same 40 × 30 that readImageSize reports, so the preview buffer and the photo agree in
    // size.
    engine.previewAnswer = previewBuffer(40, 30);
    settingsStore = await(AppKeyValueStore::open(exportRoot.path(), QStringLiteral("settings")));
  }
  void TearDown() override {
    // The page goes first, while the database, the engine and the shared state still exist,
    // because its end work continues after the widget is destroyed and uses them.
    page.reset();
    // Waits until that end work has released the engine. Without an opened page there is no
    // release to wait for, and the second condition ends the wait at once.
    test_support::settleUntil([this] { return engine.count(QStringLiteral("release")) > 0 || !opened; });
    // The loading overlay's state is reached through static functions and would otherwise carry
    // over from one test to the next.
    ViewUtilLoading::releaseAll();
    PmProjectFixture::TearDown();
  }
  void open() {
    opened = true;
    page = std::make_unique<PmProjectDetailPage>(
        PmProjectDetailPageDeps{
            .database = database(),
            .events = events,
            .engine = engine,
            .mattingState = state,
            .loadSpecs = [this]() -> QCoro::Task<std::optional<IdPhotoSpecsConfig>> {
              std::optional<IdPhotoSpecsConfig> answer = specsConfig;  // co_return would move from the member
              co_return answer;
            },
            .downloads = downloads,
            .view = bars,
            .readImageSize = [this](QString path) -> QCoro::Task<std::optional<QSizeF>> {
              // Sizes are invented here, so the photo paths in the tests need no real files. A
              // path listed in unreadable gets no size.
              if (unreadable.contains(path)) co_return std::nullopt;
              co_return QSizeF(40, 30);
            },
            .pickFiles = {},
            .pickFolder = {},
            .pickExportFolder = [this]() -> QCoro::Task<std::optional<QString>> { std::optional<QString> answer = pickedExportFolder;  // co_return would move from the member
              co_return answer;
            },
            .openFolder = [this](QString folder) -> QCoro::Task<bool> {
              // The folder is noted whatever the answer is, so tests can wait for this call even
              // when the file manager is said to show nothing.
              openedFolders << folder;
              co_return fileManagerShows;
            },
            .telemetry = &telemetry,
            .settingsStore = settingsStore.get(),
            .popRoute = [this] { ++pops; },
            .keepEndWork = {},
            .clock = clock(),
        },
        *await(projects->getProject(projectId)));
    page->resize(1400, 800);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    // The page's start runs as a coroutine; it has to finish before a test looks at the state it
    // sets up.
    await(page->started());
    settle();
  }
  static void settle() {
    for (int i = 0; i < 3; ++i) test_support::settlePosted();
  }
  // Lets a rebuild just asked for show its widgets first.
  void clickInWindow(const std::function<QWidget*()>& find, std::optional<QPoint> local = std::nullopt) {
    // The finder runs after settling, because a rebuild replaces widgets and a pointer fetched
    // earlier could belong to one that has been replaced.
    settle();
    clickInWindow(find(), local);
  }
  void clickInWindow(QWidget* target, std::optional<QPoint> local = std::nullopt) {
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(target->isVisible());
    // The event goes to the window at the mapped position, so an overlay lying over the target
    // would receive it, just as for a user.
    QTest::mouseClick(page->windowHandle(), Qt::LeftButton, {},
                      target->mapTo(page.get(), local.value_or(target->rect().center())));
    settle();
  }
  void importPhotos(const QStringList& paths) {
    await(page->importPaths(paths));
    settle();
  }

  EventBus events;
  pm_test::PmRecordingEngine engine;
  std::shared_ptr<PmMattingServiceState> state = std::make_shared<PmMattingServiceState>();
  std::shared_ptr<PmProjectRepository> projects;
  std::shared_ptr<RecordingViewUtil> bars = std::make_shared<RecordingViewUtil>();
  RecordingTelemetry telemetry;
  QTemporaryDir exportRoot;
  // Initialised from exportRoot, which therefore has to be declared above it.
  std::optional<QString> pickedExportFolder = exportRoot.path();
  QStringList openedFolders;
  bool fileManagerShows = true;
  // Empty unless a test fills it before open(); loadSpecs then reports no configuration.
  std::optional<IdPhotoSpecsConfig> specsConfig;
  std::unique_ptr<AppKeyValueStore> settingsStore;
  QStringList unreadable;
  std::int64_t projectId = 0;
  ModelDownloadService* downloads = nullptr;  // declared before the page, which it outlives
  std::unique_ptr<PmProjectDetailPage> page;
  int pops = 0;
  // Tells TearDown whether a release of the engine is to be expected.
  bool opened = false;
};

TEST_F(PmProjectDetailPageTest, AnEmptyProjectWithTheModelOffersTheUploadBoxAndNoCount) {
  open();
  EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("客户A"));
  EXPECT_FALSE(page->countLabel()->isVisible());
  ASSERT_EQ(page->currentCentral(), page->emptyState());
  QWidget* box = page->emptyState()->findChild<QWidget*>(QStringLiteral("uploadBox"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->size(), QSize(200, 200));
  bool hinted = false;
  // The hint is searched by its text among the labels of the empty state, so the test does not
  // depend on where in the layout it stands.
  for (QLabel* label : page->emptyState()->findChildren<QLabel*>())
    hinted |= label->text() == QStringLiteral("点击导入需要抠图的照片（jpg,png）");
  EXPECT_TRUE(hinted);
  EXPECT_FALSE(page->syncButton()->isEnabled());
}

TEST_F(PmProjectDetailPageTest, ThePhotoListCountsThePhotosAndSyncNeedsTwo) {
  open();
  struct Case {
    QStringList add;
    int thumbnails;
    bool syncEnabled;
  };
  // The rows build on each other: the second import adds to the first, giving one and then two
  // photos. Synchronising needs another photo to copy to, so the button comes on with the second.
  for (const Case& row : {Case{{"/shots/a.jpg"}, 1, false}, Case{{"/shots/b.jpg"}, 2, true}}) {
    SCOPED_TRACE(row.thumbnails);
    importPhotos(row.add);
    ASSERT_NE(page->photoList(), nullptr);
    EXPECT_EQ(page->photoList()->thumbnailCount(), row.thumbnails);
    EXPECT_EQ(page->countLabel()->text(), QStringLiteral("共 %1 张照片").arg(row.thumbnails));
    EXPECT_EQ(page->syncButton()->isEnabled(), row.syncEnabled);
    EXPECT_TRUE(page->photoList()->thumbnail(0)->isCurrent()) << "the first import makes photo 1 current";
  }
  clickInWindow(page->photoList()->thumbnail(1));
  await(page->logic().flushSaveCurrent());
  settle();
  EXPECT_EQ(page->logic().currentIndex(), 1);
  EXPECT_TRUE(page->photoList()->thumbnail(1)->isCurrent());
}

TEST_F(PmProjectDetailPageTest, AnUnreadableSizeKeepsItsMessage) {
  unreadable << QStringLiteral("/shots/broken.jpg");
  open();
  importPhotos({"/shots/broken.jpg", "/shots/fine.jpg"});
  // The broken photo comes first and so becomes the current one, whose message the panel shows.
  ASSERT_TRUE(test_support::settleUntil(
      [this] { return page->previewPanel()->message()->text() == QStringLiteral("无法读取图片尺寸"); }));
  EXPECT_TRUE(page->previewPanel()->message()->isVisible());
  // Going to the readable photo and back makes the panel show the first one again, which must
  // bring its message back with it. The finder form is used because selecting a photo rebuilds the
  // thumbnails.
  clickInWindow([this] { return page->photoList()->thumbnail(1); });
  ASSERT_TRUE(test_support::settleUntil([this] { return page->logic().currentIndex() == 1; }));
  clickInWindow([this] { return page->photoList()->thumbnail(0); });
  ASSERT_TRUE(test_support::settleUntil([this] { return page->logic().currentIndex() == 0; }));
  settle();
  EXPECT_EQ(page->previewPanel()->message()->text(), QStringLiteral("无法读取图片尺寸"));
  EXPECT_TRUE(page->previewPanel()->message()->isVisible()) << "read once, for as long as the page is open";
}

TEST(PmPreviewContentKey, ChangesWithMattingAndCropAndTheZoomIsAWholePercentage) {
  // The key joins the photo's id, orig or mat, and either full or the specification's id, so a
  // change of matting or crop gives a different key.
  EXPECT_EQ(pmPreviewContentKey(5, false, std::nullopt), QStringLiteral("5_orig_full"));
  EXPECT_EQ(pmPreviewContentKey(5, true, std::nullopt), QStringLiteral("5_mat_full"));
  EXPECT_EQ(pmPreviewContentKey(5, true, QStringLiteral("one_inch")), QStringLiteral("5_mat_one_inch"));
  struct Case {
    double scale;
    const char* text;
  };
  // Rounded to the nearest whole number: 75.5 becomes 76 and 200.4 becomes 200.
  for (const Case& row : {Case{1, "100%"}, Case{0.755, "76%"}, Case{2.004, "200%"}, Case{0.05, "5%"}}) {
    EXPECT_EQ(pmZoomText(row.scale), QString::fromLatin1(row.text)) << row.scale;
  }
}

TEST_F(PmProjectDetailPageTest, OnceMattedHoldingCompareShowsThePhotoWithoutChangingTheContentKey) {
  open();
  importPhotos({"/shots/a.jpg"});
  // Importing is enough to start the matting, so the test just waits until a preview image exists.
  ASSERT_TRUE(test_support::settleUntil([this] { return !page->logic().previews().previewImage().isNull(); }));
  settle();
  PmPreviewPanel* panel = page->previewPanel();
  const QString matted = panel->contentKey();
  EXPECT_TRUE(matted.endsWith(QStringLiteral("_mat_full"))) << matted.toStdString();
  ASSERT_TRUE(panel->compareButton()->isVisible());
  EXPECT_FALSE(panel->showsOriginal());
  // Taken before the press and used again for the release, so both events hit the same spot even
  // if the panel changes in between.
  const QPoint at = panel->compareButton()->mapTo(page.get(), panel->compareButton()->rect().center());
  // Press and release are sent separately, because the original is shown for as long as the button
  // is held down.
  QTest::mousePress(page->windowHandle(), Qt::LeftButton, {}, at);
  settle();
  EXPECT_TRUE(panel->showsOriginal());
  EXPECT_EQ(panel->contentKey(), matted) << "the compare button does not refit the view";
  QTest::mouseRelease(page->windowHandle(), Qt::LeftButton, {}, at);
  settle();
  EXPECT_FALSE(panel->showsOriginal());
}

TEST_F(PmProjectDetailPageTest, ABackgroundPickedJustBeforeClosingIsWrittenAndThePageReleasesTheEngine) {
  open();
  importPhotos({"/shots/a.jpg"});
  auto* grid = page->findChild<PmBackgroundSwatchGrid*>();
  ASSERT_NE(grid, nullptr);
  clickInWindow(grid, grid->cellRect(3).center().toPoint());
  // The choice is in memory right after the click; the database is looked at after closing.
  EXPECT_EQ(page->logic().current()->backgroundIndex, 3);
  // The test clock is not advanced here, so the delayed save cannot have run. The 3 found in the
  // table must have been written by closing.
  clickInWindow(page->closeButton());
  ASSERT_TRUE(test_support::settleUntil([this] { return pops == 1; }));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT background_index FROM pm_images WHERE project_id = %1").arg(projectId)), 3)
      << "written at once, not 300 ms later";
  page.reset();
  // Counted after the page is destroyed, and exactly one, so neither a missing nor a doubled
  // release passes.
  ASSERT_TRUE(test_support::settleUntil([this] { return engine.count(QStringLiteral("release")) == 1; }));
}

// A change while another event loop runs (a modal dialog, a wait): the deletion of the panel it replaces
// is held back until that loop ends, and the old panel must not stay in view meanwhile.
TEST_F(PmProjectDetailPageTest, AChangeMadeBeforeANestedEventLoopShowsOnlyTheNewSidePanel) {
  open();
  importPhotos({"/shots/a.jpg"});
  // Stays empty if the callback does not get as far as counting, which the final comparison tells
  // apart from a count of zero.
  std::optional<int> shownGrids;
  QEventLoop outer;
  // Started from within the outer loop, so that a deleteLater() during the change belongs to that
  // loop level. Qt does not carry it out in the nested loop, which leaves the replaced panel in
  // existence while the count is taken.
  QTimer::singleShot(0, &outer, [&] {
    auto* grid = page->findChild<PmBackgroundSwatchGrid*>();
    // Sent directly, as clickInWindow() would settle afterwards and could finish the rebuild
    // before the nested loop begins.
    QTest::mouseClick(page->windowHandle(), Qt::LeftButton, {},
                      grid->mapTo(page.get(), grid->cellRect(3).center().toPoint()));
    QEventLoop nested;
    QTimer::singleShot(50, &nested, &QEventLoop::quit);
    nested.exec();
    int visible = 0;
    // Counts the visible grids rather than those found, since the replaced one may still be a
    // child of the page.
    for (const auto* shown : page->findChildren<PmBackgroundSwatchGrid*>()) visible += shown->isVisible() ? 1 : 0;
    shownGrids = visible;
    outer.quit();
  });
  outer.exec();
  EXPECT_EQ(page->logic().current()->backgroundIndex, 3);
  EXPECT_EQ(shownGrids, 1);
}

// The rebuilt side panel is in view as soon as the page has rebuilt, not only once the event loop has run the
// layout's own deferred show: a step right after the rebuild (a click, a shot) found no panel at all.
TEST_F(PmProjectDetailPageTest, ARebuiltSidePanelIsInViewBeforeTheEventLoopRunsAgain) {
  open();
  importPhotos({"/shots/a.jpg"});
  settle();
  auto* grid = page->findChild<PmBackgroundSwatchGrid*>();
  ASSERT_NE(grid, nullptr);
  // Again without the helper, whose settling would run the very events this test keeps back.
  QTest::mouseClick(page->windowHandle(), Qt::LeftButton, {},
                    grid->mapTo(page.get(), grid->cellRect(3).center().toPoint()));
  // Limited to one receiver and one event type, so layout requests and deferred deletions stay in
  // the queue. A panel that relied on them to appear would still be hidden in the checks below.
  QCoreApplication::sendPostedEvents(page.get(), QEvent::MetaCall);  // the page's queued rebuild alone
  EXPECT_EQ(page->logic().current()->backgroundIndex, 3);
  int visible = 0;
  for (const auto* shown : page->findChildren<PmBackgroundSwatchGrid*>()) visible += shown->isVisible() ? 1 : 0;
  EXPECT_EQ(visible, 1);
  ASSERT_NE(page->cropSection(), nullptr);
  EXPECT_TRUE(page->cropSection()->isVisible());
}

TEST_F(PmProjectDetailPageTest, ACompositionAnsweringAfterThePageWentTouchesNothingOfIt) {
  open();
  importPhotos({"/shots/a.jpg"});
  // Set after the import, so the first preview is not held up and the gate catches the composition
  // that the new background starts.
  engine.compositeGate = std::make_shared<SharedCompletion>();
  auto* grid = page->findChild<PmBackgroundSwatchGrid*>();
  ASSERT_NE(grid, nullptr);
  clickInWindow(grid, grid->cellRect(3).center().toPoint());
  // 40 × 30 × 4 = 4800 bytes, the pixels without the 8-byte header. Finding this call shows that
  // the composition is under way before the page is destroyed.
  ASSERT_EQ(engine.count(QStringLiteral("composite %1 40x30").arg(40 * 30 * 4)), 1);
  // The page goes while the composition is waiting; completing the gate afterwards resumes work
  // whose page no longer exists.
  page.reset();
  engine.compositeGate->complete();
  // The closed page's end work still writes the change and releases the engine, without its view.
  ASSERT_TRUE(test_support::settleUntil([this] { return engine.count(QStringLiteral("release")) == 1; }));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT background_index FROM pm_images WHERE project_id = %1").arg(projectId)), 3);
}

TEST_F(PmProjectDetailPageTest, ATapOnThePersonSelectsItAndADragMovesItThenTheLayoutIsSaved) {
  open();
  importPhotos({"/shots/a.jpg"});
  ASSERT_TRUE(test_support::settleUntil([this] { return !page->logic().previews().previewImage().isNull(); }));
  settle();
  PmPreviewPanel* panel = page->previewPanel();
  PmSubjectOverlay* overlay = panel->subjectOverlay();
  ASSERT_TRUE(overlay->isVisible());
  EXPECT_FALSE(overlay->selected());
  ZoomableViewport* viewport = panel->viewport();
  const QPoint centre = viewport->mapTo(page.get(), viewport->rect().center());
  // A press and release at one point count as a tap. The centre of the viewport lies on the fitted
  // photo, whose preview pixels are all alike.
  QTest::mouseClick(page->windowHandle(), Qt::LeftButton, {}, centre);
  settle();
  ASSERT_TRUE(overlay->selected()) << "a tap on an opaque pixel selects the person";

  // The drag begins on the person selected just before and moves in four steps of 10 pixels, 40 in
  // total, before the release.
  QTest::mousePress(page->windowHandle(), Qt::LeftButton, {}, centre);
  for (int step = 1; step <= 4; ++step) QTest::mouseMove(page->windowHandle(), centre + QPoint(10 * step, 0));
  QTest::mouseRelease(page->windowHandle(), Qt::LeftButton, {}, centre + QPoint(40, 0));
  settle();
  // The value is kept for the database check. How far 40 window pixels move the person depends on
  // the zoom, so the test asks for the direction and not for a fixed amount.
  const double moved = page->logic().current()->subjectOffsetX;
  EXPECT_GT(moved, 0) << "the drag moved the person right";
  EXPECT_DOUBLE_EQ(page->logic().current()->subjectOffsetY, 0);
  // The save waits on the test clock, so moving it on by 300 ms replaces a real wait.
  clock()->advanceBy(300);
  // With 17 significant digits a double survives the trip through text. The small tolerance then
  // allows for rounding in SQL, and the count is 1 once the row holds the new offset.
  const QString saved = QStringLiteral("SELECT COUNT(*) FROM pm_images WHERE abs(subject_offset_x - %1) < 1e-6").arg(moved, 0, 'g', 17);
  ASSERT_TRUE(test_support::settleUntil([this, &saved] { return queryInt(saved) == 1; })) << "written 300 ms after the drag";
}

TEST_F(PmProjectDetailPageTest, TheDeleteButtonShowsUnderThePointerAndRemovesThatPhoto) {
  open();
  importPhotos({"/shots/a.jpg", "/shots/b.jpg"});
  PmPhotoThumbnail* second = page->photoList()->thumbnail(1);
  EXPECT_FALSE(second->deleteButton()->isVisible()) << "hidden until the pointer is over the photo";
  // From outside the list, wherever an earlier test left the pointer.
  QTest::mouseMove(page->windowHandle(), page->titleLabel()->mapTo(page.get(), QPoint(2, 2)));
  settle();
  // Entering the thumbnail from outside is what brings up its delete button; the move to the title
  // just before makes sure that there is such an entry.
  QTest::mouseMove(page->windowHandle(), second->mapTo(page.get(), second->rect().center()));
  settle();
  ASSERT_TRUE(second->deleteButton()->isVisible());
  clickInWindow(second->deleteButton());
  ASSERT_TRUE(test_support::settleUntil([this] { return page->logic().images().size() == 1; }));
  settle();
  // The path shows that the photo under the pointer went and not the current one, which is the
  // first.
  EXPECT_EQ(page->logic().images()[0].path, QStringLiteral("/shots/a.jpg"));
  EXPECT_EQ(page->photoList()->thumbnailCount(), 1);
  EXPECT_EQ(page->countLabel()->text(), QStringLiteral("共 1 张照片"));
}

TEST_F(PmProjectDetailPageTest, TheSyncDialogHandsItsChoiceToTheOtherPhotos) {
  open();
  importPhotos({"/shots/a.jpg", "/shots/b.jpg"});
  auto* grid = page->findChild<PmBackgroundSwatchGrid*>();
  ASSERT_NE(grid, nullptr);
  // Changes the first photo, the current one. The second keeps background 0, so the two differ and
  // a copy can be recognised.
  clickInWindow(grid, grid->cellRect(3).center().toPoint());
  // Looked up afresh at each use, because cancelling destroys the dialog and the next press of the
  // button creates another.
  const auto dialog = [this] { return page->findChild<PortraitMattingSyncSettingsDialog*>(); };
  const auto checks = [&dialog] {
    std::vector<bool> shown;
    for (int row = 0; row < 4; ++row) shown.push_back(dialog()->optionCheck(row)->isChecked());
    return shown;
  };

  clickInWindow(page->syncButton());
  ASSERT_NE(dialog(), nullptr);
  ASSERT_TRUE(dialog()->isVisible());
  EXPECT_EQ(dialog()->title(), QStringLiteral("同步设置"));
  EXPECT_LE(dialog()->width(), 360);
  const QString summary = dialog()->summary()->text();
  // The number sits in a span of rich text, so the text before it and the text from the number on
  // are checked separately.
  EXPECT_TRUE(summary.startsWith(QStringLiteral("将当前照片的设置同步到其余 ")));
  EXPECT_TRUE(summary.contains(QStringLiteral(">1</span> 张照片"))) << summary.toStdString();
  EXPECT_EQ(checks(), std::vector<bool>(4, true));
  // The four options start checked, so one click on each row clears them. With nothing chosen
  // there is nothing to copy, and confirming is disabled.
  for (QPushButton* row : dialog()->optionRows()) clickInWindow(row);
  EXPECT_EQ(checks(), std::vector<bool>(4, false));
  EXPECT_FALSE(dialog()->confirmButton()->isEnabled());
  clickInWindow(dialog()->optionRows()[2]);
  EXPECT_EQ(checks(), (std::vector<bool>{false, false, true, false}));
  EXPECT_TRUE(dialog()->confirmButton()->isEnabled());
  clickInWindow(dialog()->cancelButton());
  ASSERT_TRUE(test_support::settleUntil([&dialog] { return dialog() == nullptr; }));
  EXPECT_EQ(page->logic().images()[1].backgroundIndex, 0) << "cancelled: nothing copied";

  clickInWindow(page->syncButton());
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(checks(), std::vector<bool>(4, true)) << "the choice is not remembered";
  // Clearing rows 1 to 3 leaves row 0 as the one chosen. The background still reaches the second
  // photo, so that row is the one that covers it.
  for (int row : {1, 2, 3}) clickInWindow(dialog()->optionRows()[std::size_t(row)]);
  // Bars may have been shown earlier, for instance by the import, so completion is recognised by a
  // new one and not by there being one.
  const std::size_t barsBefore = bars->bars.size();
  clickInWindow(dialog()->confirmButton());
  ASSERT_TRUE(test_support::settleUntil([this, barsBefore] { return bars->bars.size() > barsBefore; }));
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_EQ(bars->bars.back().content, QStringLiteral("已将设置同步到 1 张照片"));
  EXPECT_EQ(page->logic().images()[1].backgroundIndex, 3);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT background_index FROM pm_images WHERE path = '/shots/b.jpg'")), 3);
}

TEST_F(PmProjectDetailPageTest, TheListScrollbarShowsUnderThePointerAndTheListStaysWhereItStood) {
  open();
  importPhotos({"/shots/0.jpg", "/shots/1.jpg"});
  const auto pointAt = [this](QWidget* widget, QPoint local) { return widget->mapTo(page.get(), local); };
  QTest::mouseMove(page->windowHandle(), pointAt(page->photoList()->thumbnail(0), {40, 40}));
  settle();
  EXPECT_FALSE(page->photoList()->scrollbar()->isVisible()) << "two photos fit: nothing to scroll";

  QStringList more;
  for (int i = 2; i < 12; ++i) more << QStringLiteral("/shots/%1.jpg").arg(i);
  importPhotos(more);  // its overlay covers the list for a while
  QTest::mouseMove(page->windowHandle(), pointAt(page->photoList()->thumbnail(0), {30, 30}));
  settle();
  QScrollBar* bar = page->photoList()->scrollbar();
  ASSERT_GT(bar->maximum(), 0);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->width(), PmPhotoList::kScrollbarWidth);
  EXPECT_EQ(page->photoList()->thumbnail(0)->width(), 80) << "the bar lies over the list and takes no width";

  // The list stands at its top, so a point 4 pixels below the bar's upper end lies on the handle.
  const QPoint top = pointAt(bar, {bar->width() / 2, 4});
  QTest::mousePress(page->windowHandle(), Qt::LeftButton, {}, top);
  // Eight steps of 100 pixels cover the full height of the 800-pixel page, more than the handle
  // can travel, so the bar stops at its maximum whatever its exact length.
  for (int step = 1; step <= 8; ++step) QTest::mouseMove(page->windowHandle(), top + QPoint(0, 100 * step));
  QTest::mouseRelease(page->windowHandle(), Qt::LeftButton, {}, top + QPoint(0, 800));
  settle();
  ASSERT_EQ(bar->value(), bar->maximum()) << "dragged to the end";
  // Kept so that the position after the selection can be compared with the one before it.
  const int scrolled = bar->value();

  PmPhotoThumbnail* last = page->photoList()->thumbnail(11);
  QTest::mouseMove(page->windowHandle(), pointAt(last, {30, 30}));  // back over the list after the drag
  clickInWindow(last, QPoint(30, 30));
  ASSERT_TRUE(test_support::settleUntil([this] { return page->logic().currentIndex() == 11; }));
  settle();
  // Fetched again instead of using last, as the list has been rebuilt by the selection. The new
  // list must have taken over both the scroll position and the hover state.
  ASSERT_TRUE(page->photoList()->thumbnail(11)->isCurrent());
  EXPECT_EQ(page->photoList()->scrollbar()->value(), scrolled) << "selecting did not send the list back to the top";
  EXPECT_TRUE(page->photoList()->scrollbar()->isVisible()) << "the pointer is still over the rebuilt list";

  QTest::mouseMove(page->windowHandle(), pointAt(page->previewPanel(), page->previewPanel()->rect().center()));
  settle();
  EXPECT_FALSE(page->photoList()->scrollbar()->isVisible()) << "hidden once the pointer left the list";
}

TEST_F(PmProjectDetailPageTest, AMissingModelIsOfferedAndOnceDownloadedThePhotosCanComeIn) {
  const QString url = QStringLiteral("http://models.test/portrait_matting.onnx");
  const QString destination = QDir(root()).filePath(QStringLiteral("models/portrait_matting.onnx"));
  model_test::FakeModelHttp http;
  http.files.insert(url, model_test::FakeModelFile{.body = QByteArray(64, 'm')});
  // Emptying the list during the request plays the part of the file appearing on disk, so the page
  // finds the model present when it asks the engine again.
  http.onGet = [this](const QString&) { engine.missing = {}; };  // the engine finds the file from now on
  ModelDownloadService service(http);
  downloads = &service;
  // Both the service and the missing entry are set before open(), as the page decides during its
  // start whether to offer the model. The entry pairs the source with the place the file belongs.
  engine.missing = {{url, destination}};
  open();
  ASSERT_EQ(page->currentCentral(), page->emptyState());
  auto* prompt = page->emptyState()->findChild<ModelDownloadPrompt*>();
  ASSERT_NE(prompt, nullptr) << "with a download service the page offers the model";
  EXPECT_EQ(page->emptyState()->findChild<QWidget*>(QStringLiteral("uploadBox")), nullptr);

  clickInWindow(prompt->downloadButton());
  // The same page swaps the prompt for the upload box; it is not opened again.
  ASSERT_TRUE(test_support::settleUntil(
      [this] { return page->emptyState()->findChild<QWidget*>(QStringLiteral("uploadBox")) != nullptr; }));
  EXPECT_EQ(http.countOf(QStringLiteral("GET ") + url), 1);
  // The bytes are read from the path the engine named, which shows that the download was stored
  // there and is complete.
  QFile file(destination);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray(64, 'm'));
  EXPECT_TRUE(page->logic().modelsReady());
  page.reset();  // before the service goes
}

// The export buttons, the add button, the sync button and whether a thumbnail offers its delete button.
struct ExportControls {
  bool exportEnabled;
  bool layoutEnabled;
  bool addEnabled;
  bool syncEnabled;
  bool deleteOffered;
  // The defaulted comparison covers the five fields, so one EXPECT_EQ checks the whole state.
  bool operator==(const ExportControls&) const = default;
};

// Adds to the page fixture what the export tests share: one snapshot of the controls that a run
// disables, the output folder, and the question asked when closing during a run.
class PmProjectDetailExportTest : public PmProjectDetailPageTest {
 protected:
  ExportControls controls() {
    settle();
    PmPhotoThumbnail* first = page->photoList()->thumbnail(0);
    // The delete button shows just under the pointer, so whether it is offered has to be tried out
    // by hovering. The pointer then returns to the title, so the next call enters the thumbnail
    // from outside again.
    QTest::mouseMove(page->windowHandle(), first->mapTo(page.get(), first->rect().center()));
    settle();
    // Fetched again after settling, since a rebuild may have replaced the first thumbnail.
    const bool offered = page->photoList()->thumbnail(0)->deleteButton()->isVisible();
    QTest::mouseMove(page->windowHandle(), page->titleLabel()->mapTo(page.get(), QPoint(2, 2)));
    settle();
    return {page->exportButton()->isEnabled(), page->layoutExportButton()->isEnabled(),
            page->photoList()->addButton()->isEnabled(), page->syncButton()->isEnabled(), offered};
  }
  // Results go into a subfolder of the picked folder, not straight into it.
  QString outputDir() const { return QDir(exportRoot.path()).filePath(QStringLiteral("抠图结果")); }
  ContentDialog* closeQuestion() const {
    // Visibility and title are both checked, so another dialog, or one already hidden, is not
    // taken for the question.
    for (ContentDialog* dialog : page->findChildren<ContentDialog*>()) {
      if (dialog->isVisible() && dialog->title() == QStringLiteral("确定关闭吗？")) return dialog;
    }
    return nullptr;
  }
};

TEST_F(PmProjectDetailExportTest, TheExportButtonsShowWithPhotosAndARunHoldsTheEditingBack) {
  open();
  EXPECT_FALSE(page->exportButton()->isVisible());
  EXPECT_FALSE(page->layoutExportButton()->isVisible());
  importPhotos({"/shots/a.jpg", "/shots/b.png"});
  ASSERT_TRUE(page->exportButton()->isVisible());
  ASSERT_TRUE(page->layoutExportButton()->isVisible());
  EXPECT_LT(page->layoutExportButton()->x(), page->exportButton()->x()) << "拼版导出 left of 导出";
  EXPECT_EQ(controls(), (ExportControls{true, true, true, true, true}));

  // Holds the first photo inside the engine, so the run stands still while its controls and its
  // message are examined.
  engine.imageGate = std::make_shared<SharedCompletion>();
  clickInWindow(page->exportButton());
  // The output takes the photo's base name with the extension png, so a.jpg is written as a.png.
  // Waiting for this call shows that the run has really reached the engine.
  ASSERT_TRUE(test_support::settleUntil([this] { return engine.count(QStringLiteral("image /shots/a.jpg ") + outputDir() + QStringLiteral("/a.png 98")) == 1; }));
  // The count goes up when a photo is finished; the first is still being written, so it reads 0 of
  // 2.
  EXPECT_EQ(ViewUtilLoading::ui().message, QStringLiteral("已导出 0/2"));
  EXPECT_EQ(controls(), (ExportControls{false, false, false, false, false})) << "while running";

  engine.imageGate->complete();
  // The completed gate lets the second photo through too. The folder is opened at the end of the
  // run, so this wait covers both photos.
  ASSERT_TRUE(test_support::settleUntil([this] { return !openedFolders.isEmpty(); }));
  settle();
  EXPECT_EQ(openedFolders, QStringList{outputDir()});
  EXPECT_EQ(engine.count(QStringLiteral("image /shots/b.png ") + outputDir() + QStringLiteral("/b.png 98")), 1);
  ASSERT_FALSE(bars->bars.empty());
  EXPECT_EQ(bars->bars.back().title, QStringLiteral("成功")) << "no warning once the file manager showed the folder";
  EXPECT_EQ(bars->bars.back().content, PortraitMattingService::buildBatchInfoBarMessage(0, 0, 2));
  // What the run took of the shared loading overlay has been given back.
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
  // The last value differs from the one before the run: after a finished run the thumbnail offers
  // no delete button, whereas the next test expects it back after a cancelled one.
  EXPECT_EQ(controls(), (ExportControls{true, true, true, true, false})) << "after a finished run";
}

TEST_F(PmProjectDetailExportTest, ClosingDuringARunAsksAndThenStopsBeforeTheNextPhoto) {
  open();
  importPhotos({"/shots/a.jpg", "/shots/b.jpg"});
  engine.imageGate = std::make_shared<SharedCompletion>();
  clickInWindow(page->exportButton());
  ASSERT_TRUE(test_support::settleUntil([this] { return engine.count(QStringLiteral("image /shots/a.jpg ") + outputDir() + QStringLiteral("/a.png 98")) == 1; }));
  clickInWindow(page->closeButton());
  ASSERT_TRUE(test_support::settleUntil([this] { return closeQuestion() != nullptr; }));
  EXPECT_EQ(pops, 0) << "nothing closes before the answer";
  QPushButton* confirm = nullptr;
  // The confirm button is found by its text among the dialog's buttons, because the dialog also
  // has others.
  for (QPushButton* button : closeQuestion()->findChildren<QPushButton*>()) {
    if (button->text() == QStringLiteral("确定")) confirm = button;
  }
  ASSERT_NE(confirm, nullptr);
  clickInWindow(confirm);
  // The page asks to be closed while the first photo is still held in the engine, so closing does
  // not wait for it.
  ASSERT_TRUE(test_support::settleUntil([this] { return pops == 1; }));
  // Completed after the close was confirmed, so the run resumes already cancelled. It must stop
  // before the second photo, open no folder and report no finished task.
  engine.imageGate->complete();
  settle();
  settle();
  EXPECT_EQ(engine.count(QStringLiteral("image /shots/b.jpg ") + outputDir() + QStringLiteral("/b.png 98")), 0);
  EXPECT_TRUE(openedFolders.isEmpty());
  EXPECT_TRUE(telemetry.named(QStringLiteral("portrait_matting_task_finish")).isEmpty());
  // popRoute just counts here, so the page still exists and its controls can be read after the
  // close.
  EXPECT_EQ(controls(), (ExportControls{true, true, true, true, true})) << "a cancelled run gives the delete buttons back";
}

TEST_F(PmProjectDetailExportTest, ThePrintSheetButtonOpensTheDialogAndItsConfirmWritesTheSheets) {
  // Set before open(), because without a configuration the crop switch does not react and no photo
  // could be given a specification.
  specsConfig = IdPhotoSpecsConfig::parseConfigPayload(QJsonArray{
      QJsonObject{{"id", "one_inch"}, {"name", "一寸"}, {"category", "standard"}, {"widthPx", 295}, {"heightPx", 413}}});
  engine.tileAnswer = test_support::jpegOf(QSize(59, 83), Qt::blue);
  open();
  importPhotos({"/shots/a.jpg", "/shots/b.jpg"});
  // Neither photo has its crop on yet, so pressing the button brings a message and no dialog.
  clickInWindow(page->layoutExportButton());
  ASSERT_FALSE(bars->bars.empty());
  EXPECT_EQ(bars->bars.back().content, QStringLiteral("没有可拼版导出的照片，请开启证件照裁切并选择规格"));
  EXPECT_EQ(page->findChild<PmIdPhotoLayoutExportDialog*>(), nullptr);

  // The crop switched on for the second photo, as the user does.
  clickInWindow(page->photoList()->thumbnail(1));
  ASSERT_TRUE(test_support::settleUntil([this] { return page->logic().currentIndex() == 1; }));
  clickInWindow([this] { return static_cast<QWidget*>(page->cropSection()->checkBox()); });
  ASSERT_TRUE(test_support::settleUntil([this] { return page->logic().images()[1].idPhotoCropEnabled; }));
  clickInWindow(page->layoutExportButton());
  PmIdPhotoLayoutExportDialog* dialog = nullptr;
  // The dialog's tile arrives asynchronously and its confirm button stays disabled until then, so
  // the wait covers both the dialog and its tile.
  ASSERT_TRUE(test_support::settleUntil([&] {
    dialog = page->findChild<PmIdPhotoLayoutExportDialog*>();
    return dialog && dialog->tileReady();
  }));
  // The 40 × 30 photo is requested at the specification's 295 × 413 pixels, and once.
  EXPECT_EQ(engine.count(QStringLiteral("tile 40x30 295x413")), 1);
  // Makes the file manager refuse, so that the run ends with a second bar naming the folder.
  fileManagerShows = false;
  const std::size_t barsBefore = bars->bars.size();
  clickInWindow(dialog->confirmButton());
  ASSERT_TRUE(test_support::settleUntil([this] {
    // The pause runs on the test clock, so each poll has to move it on; otherwise the export would
    // stay in its pause and the wait would time out.
    clock()->advanceBy(PmSheetExport::kPauseMs);  // the pause after each sheet
    return !openedFolders.isEmpty();
  }));
  settle();
  const QString folder = QDir(exportRoot.path()).filePath(QStringLiteral("证件照拼版"));
  EXPECT_EQ(engine.count(QStringLiteral("sheet /shots/b.jpg ") + folder + QStringLiteral("/b_拼版.jpg")), 1);
  // The summary, then the warning naming the folder the file manager could not show.
  ASSERT_EQ(bars->bars.size(), barsBefore + 2);
  EXPECT_EQ(bars->bars[barsBefore].title, QStringLiteral("拼版导出完成"));
  // One sheet for the second photo; the first is the skipped one, as its crop was left off.
  EXPECT_EQ(bars->bars[barsBefore].content, QStringLiteral("成功导出 1 张拼版，跳过 1 张（未开启裁切或无规格）"));
  EXPECT_EQ(bars->bars.back().content, filesLieInText(folder));
  EXPECT_EQ(bars->bars.back().severity, InfoBarSeverity::Warning);
  EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open after the export";
  clickInWindow(dialog->closeButton());
  ASSERT_TRUE(test_support::settleUntil([this] { return page->findChild<PmIdPhotoLayoutExportDialog*>() == nullptr; }));
  // Read through the fixture's own store, the one the page was given, after the dialog has gone.
  EXPECT_TRUE(settingsStore->read(QStringLiteral("pm_id_photo_layout_settings_v1")).has_value()) << "stored on closing";
}

}  // namespace
}  // namespace pm_page_test
