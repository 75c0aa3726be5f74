// The retouch page in a window, driven as a user does: the import prompt of an empty project, the panel
// toolbar's clicks, crop mode, and the keys (compare, undo) delivered to the window.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "portrait_retouch/page/pr_adjust_side_toolbar.h"
#include "portrait_retouch/page/pr_adjust_view.h"
#include "portrait_retouch/page/pr_color_adjust_view.h"
#include "portrait_retouch/page/pr_crop_tool_view.h"
#include "portrait_retouch/page/list/pr_effect_mode_bar.h"
#include "portrait_retouch/page/list/pr_photo_list_view.h"
#include "page/component/common/content_dialog.h"
#include "page/component/common/desktop_image_drop_target.h"
#include "page/component/common/info_bar.h"
#include "page/component/common/info_bar_entry.h"
#include "portrait_retouch/page/pr_page_title_bar.h"
#include "portrait_retouch/page/pr_project_detail_page.h"
#include "portrait_retouch/page/preview/pr_preview_pane.h"
#include "portrait_retouch/page/preview/pr_preview_toolbar.h"
#include "portrait_retouch/page/preview/pr_toolbar_glyph_button.h"
#include "portrait_retouch/page/preview/pr_preview_pipeline.h"
#include "portrait_retouch/service/pr_retouching_service.h"
#include "pr_page_fixture.h"
#include "pr_recording_retouch_calls.h"
#include "support/window_drop.h"

namespace {

// Builds the real page window over a preview pipeline whose engine is a recording double, then
// sends mouse, key and drop events to that window and checks the widgets, the page state, the
// database and the sidecars. A test first stores its rows, photos, sidecars and dependency
// changes, then calls show(), which opens the page and puts the window over it. Input goes to the
// window's handle at mapped coordinates, so the widget really lying under the point has to react.
// The helpers settle after each click, and checks made after them see the work it started.
class PrProjectDetailPageTest : public pr_test::PrPageFixture {
 protected:
  // The window was built on references to the pipeline and the page, so it goes first, then the
  // pipeline is disposed, and the base fixture closes last. The null check covers a test that ends
  // before show() made a pipeline.
  void TearDown() override {
    window.reset();
    if (pipeline) pipeline->dispose();
    PrPageFixture::TearDown();
  }
  // open() has to come first because page is dereferenced for the window below. What a test stores
  // before this call is what the page loads.
  void show() {
    open();
    pipeline = std::make_unique<PrPreviewPipeline>(PrPreviewPipelineDeps{
        .service = service, .events = events, .clock = clock(), .log = [](const QString&) {}});
    pipeline->start();
    PrPageShell shell;
    // Leaving the page is only counted. The window stays alive after a close, so one test can
    // press the close button several times.
    shell.chrome.popRoute = [this] { ++pops; };
    window = std::make_unique<PrProjectDetailPage>(*page, *pipeline, events, clock(), std::move(shell));
    window->resize(1200, 760);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    window->setFocus();
  }
  void clickToolbar(int index) {
    PrAdjustSideToolbar* toolbar = window->sideToolbar();
    // The toolbar gives its button rectangles in its own coordinates, so the centre is mapped to
    // the window before the click is sent there.
    const QPoint at = toolbar->mapTo(window.get(), toolbar->buttonRect(index).center());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    settle();
  }
  // Because the click passes through the window, a disabled button swallows it and a widget
  // covered by a dialog does not get it.
  void clickOn(QWidget* widget) {
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      widget->mapTo(window.get(), widget->rect().center()));
    settle();
  }
  // Drags the paths over the page's centre and drops them there, delivered as the window delivers a drag:
  // to the widget under the pointer that takes drops, or its nearest ancestor that does.
  void dropOnCentre(const QStringList& paths) {
    test_support::dropThroughWindow(window.get(), window->dropTarget()->mapTo(window.get(), window->dropTarget()->rect().center()),
                                    paths);
    settle();
  }
  // Finds the question shown before leaving during an export, or null when none is up. Hidden
  // dialogs are passed over because a dismissed one can remain a child of the window until its
  // deferred delete runs.
  ContentDialog* closeQuestion() const {
    for (ContentDialog* dialog : window->findChildren<ContentDialog*>()) {
      if (dialog->isVisible() && dialog->title() == QStringLiteral("确定关闭吗？")) return dialog;
    }
    return nullptr;
  }
  QPushButton* dialogButton(ContentDialog* dialog, const QString& text) const {
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
      if (button->text() == text) return button;
    }
    return nullptr;
  }

  // The contents of the info bars on show or on their way in, none closing.
  QStringList openBars() const {
    QStringList contents;
    for (InfoBarEntry* entry : window->findChildren<InfoBarEntry*>()) {
      // An entry may hold another kind of bar, for which the cast gives null and the entry is
      // skipped.
      const auto* bar = qobject_cast<InfoBar*>(entry->bar());
      if (bar != nullptr && !entry->isClosing() && !entry->isRemoved()) contents << bar->content();
    }
    return contents;
  }

  // The service is built on the engine double, so engine is declared before it and outlives it. In
  // the same way window follows pipeline.
  pr_test::PrRecordingRetouchCalls engine;
  PrRetouchingService service{engine, [](QString) -> QCoro::Task<> { co_return; }};
  std::unique_ptr<PrPreviewPipeline> pipeline;
  std::unique_ptr<PrProjectDetailPage> window;
  int pops = 0;
};

TEST_F(PrProjectDetailPageTest, AnEmptyProjectShowsTheImportPromptAndNoCount) {
  // The second argument is the stored panel: 1 is the portrait panel, which is why a PrAdjustView
  // is expected below.
  storeRow(0, 1);
  show();
  EXPECT_TRUE(window->importPrompt()->isVisible());
  EXPECT_TRUE(window->editedCountText().isEmpty());
  EXPECT_NE(qobject_cast<PrAdjustView*>(window->shownPanel()), nullptr) << "the stored panel opens";
}

TEST_F(PrProjectDetailPageTest, TheToolbarSwitchesPanelsAndEntersAndLeavesCropMode) {
  const auto ids = addPhotos(2);
  // Only the first of the two photos gets a non-zero adjustment, which gives the count 1/2 below.
  writeSidecar(ids[0], {.skinClarityDegree = 4.0});
  show();
  EXPECT_FALSE(window->importPrompt()->isVisible());
  EXPECT_EQ(window->editedCountText(), QStringLiteral("已初修 1/2"));
  clickToolbar(0);
  EXPECT_NE(qobject_cast<PrColorAdjustView*>(window->shownPanel()), nullptr);
  // The switch is also written to the project's row, as 0 for the colour panel.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT current_panel FROM pr_projects")), 0);
  clickToolbar(2);
  EXPECT_NE(qobject_cast<PrCropToolView*>(window->shownPanel()), nullptr);
  clickToolbar(1);
  EXPECT_NE(qobject_cast<PrAdjustView*>(window->shownPanel()), nullptr) << "another panel leaves crop mode";
  EXPECT_EQ(page->currentPanel(), PrPanel::Portrait);
}

TEST_F(PrProjectDetailPageTest, TheBackslashHeldShowsTheOriginalAndCtrlZUndoes) {
  const auto ids = addPhotos(1);
  writeSidecar(ids[0], {.skinWhiteningDegree = 30.0});
  std::vector<bool> original;
  // Listening starts before show(), so an event sent while the page opens would be recorded too.
  // The exact comparison with {true, false} below therefore also shows that opening sends none.
  auto watching = events.on(QString::fromLatin1(kPrShowOriginal), [&](const QVariant& v) { original.push_back(v.toBool()); });
  show();
  // Press and release are sent apart so that the state can be read while the key is still down.
  QTest::keyPress(window->windowHandle(), Qt::Key_Backslash);
  EXPECT_TRUE(pipeline->showOriginal());
  QTest::keyRelease(window->windowHandle(), Qt::Key_Backslash);
  EXPECT_EQ(original, (std::vector<bool>{true, false}));
  QTest::keyClick(window->windowHandle(), Qt::Key_Backslash, Qt::ShiftModifier);
  EXPECT_EQ(original.size(), 2u) << "a modifier leaves the key to others";
  // No slider was moved in this test, so the undo takes the stored whitening of 30 back to 0.
  QTest::keyClick(window->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
  settle();
  EXPECT_TRUE(page->adjustState()->isSameAsInitial());
  // The sidecar is still there after an undo and holds the zero value, unlike after the toolbar's
  // reset, which removes it.
  EXPECT_EQ(sidecar(ids[0])->skinWhiteningDegree, 0.0);
}

TEST_F(PrProjectDetailPageTest, TheStripShowsThePhotosAndACellClickMakesItsPhotoCurrent) {
  const auto ids = addPhotos(3);
  show();
  settle();
  PrPhotoListView* list = window->photoList();
  ASSERT_TRUE(list->isVisible());
  EXPECT_EQ(list->countLabel()->text(), QStringLiteral("已选中 1 张 / 共 3 张"));
  EXPECT_EQ(list->strip()->content().currentIndex, page->currentIndex());
  // cellRect() is in the coordinates of the strip's viewport, so the point is mapped from the
  // viewport and not from the strip itself.
  const QPoint cell = list->strip()->cellRect(2).center();
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                    list->strip()->viewport()->mapTo(window.get(), cell));
  settle();
  // A cell's place in the strip is turned into a photo index by indexAt() before ids is read, so
  // the check does not assume that the strip keeps the order in which the photos were added.
  EXPECT_EQ(page->currentPhoto()->id, ids[list->strip()->indexAt(2)]);
  EXPECT_EQ(list->strip()->content().currentIndex, page->currentIndex()) << "the strip follows the page";
}

TEST_F(PrProjectDetailPageTest, ThePreviewToolbarsResetAsksThePageToResetAndTheModeBarShowsWithTheColourPanel) {
  const auto ids = addPhotos(1);
  writeSidecar(ids[0], {.skinWhiteningDegree = 30.0});
  show();
  settle();
  PrEffectModeBar* modeBar = window->photoList()->effectModeBar();
  // Goes to the portrait panel first, so the bar's absence and its later appearance are both
  // caused by clicks made here.
  clickToolbar(1);
  EXPECT_FALSE(modeBar->isVisible());
  clickToolbar(0);
  EXPECT_TRUE(modeBar->isVisible()) << "only while the colour panel is open";
  PrToolbarGlyphButton* reset = window->previewPane()->toolbar()->resetButton();
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                    reset->mapTo(window.get(), reset->rect().center()));
  settle();
  EXPECT_TRUE(page->adjustState()->isSameAsInitial());
  EXPECT_FALSE(sidecarExists(ids[0])) << "reset all deletes the sidecar";
}

TEST_F(PrProjectDetailPageTest, TheExportButtonNeedsPhotosAndGivesWayWhileAnExportRuns) {
  show();
  QPushButton* exportButton = window->titleBar()->exportButton();
  EXPECT_TRUE(exportButton->isVisible());
  EXPECT_FALSE(exportButton->isEnabled()) << "no photos";
  int asked = 0;
  QObject::connect(window.get(), &PrProjectDetailPage::exportRequested, [&] { ++asked; });
  // A disabled button emits nothing, so the request count has to stay at 0. The same click counts
  // once the import has enabled the button.
  clickOn(exportButton);
  EXPECT_EQ(asked, 0);
  page->importDropped({DropItem{.path = shotFile(QStringLiteral("a.jpg")), .isDirectory = false}});
  settle();
  ASSERT_TRUE(exportButton->isEnabled());
  clickOn(exportButton);
  EXPECT_EQ(asked, 1);
  // The export is only flagged as running, which is enough for the title bar to hide the button.
  page->setExporting(true);
  EXPECT_FALSE(exportButton->isVisible());
}

TEST_F(PrProjectDetailPageTest, TheCloseButtonClosesAtOnceUnlessAnExportRuns) {
  int cancels = 0;
  // The hook changes the page's dependencies, so it is set before show() opens the page. The
  // replacement only counts the call and ends at once.
  deps = [&](PrPageStateDeps& d) {
    d.cancelExport = [&]() -> QCoro::Task<> {
      ++cancels;
      co_return;
    };
  };
  addPhotos(1);
  show();
  QAbstractButton* close = window->titleBar()->closeButton();
  clickOn(close);
  EXPECT_EQ(pops, 1) << "nothing runs: closed without a question";
  EXPECT_EQ(closeQuestion(), nullptr);
  page->setExporting(true);
  clickOn(close);
  ContentDialog* question = closeQuestion();
  ASSERT_NE(question, nullptr);
  // Declining leaves all as it was: no further pop, no cancel, and the export still flagged as
  // running.
  clickOn(dialogButton(question, QStringLiteral("再想想")));
  EXPECT_EQ(pops, 1);
  EXPECT_EQ(cancels, 0);
  EXPECT_TRUE(page->isExporting());
  // Runs the deferred delete of the dismissed dialog by naming its event type, so the next search
  // can only find the new question.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  clickOn(close);
  question = closeQuestion();
  ASSERT_NE(question, nullptr);
  clickOn(dialogButton(question, QStringLiteral("确定")));
  EXPECT_EQ(cancels, 1) << "the export is stopped first";
  // The cancel double does not touch the flag, so it is the page that clears it once the cancel
  // has returned.
  EXPECT_FALSE(page->isExporting());
  EXPECT_EQ(pops, 2);
}

TEST_F(PrProjectDetailPageTest, PhotosDroppedOnTheEmptyPageAreImportedAndTheFirstIsShown) {
  const QString folderPhoto = shotFile(QStringLiteral("set/IMG_2.jpg"));
  const QString loose = shotFile(QStringLiteral("IMG_10.png"));
  // A text file in the dropped folder, which must not be counted among the imported photos.
  shotFile(QStringLiteral("set/notes.txt"));
  show();
  ASSERT_TRUE(window->importPrompt()->isVisible());
  dropOnCentre({QFileInfo(folderPhoto).path(), loose});
  ASSERT_EQ(page->photos().size(), 2u);
  // Numbers in names compare by value. Compared character by character, IMG_10 would come first,
  // since 1 sorts before 2.
  EXPECT_EQ(page->photos()[0].path, folderPhoto) << "file-name order: IMG_2 before IMG_10";
  EXPECT_EQ(page->photos()[1].path, loose);
  EXPECT_FALSE(window->importPrompt()->isVisible());
  ASSERT_FALSE(previewRequests.empty());
  EXPECT_EQ(previewRequests.back().path, folderPhoto);
  // One path is already in the project and one is new, so the count goes from 2 to 3 and not to 4.
  dropOnCentre({loose, shotFile(QStringLiteral("IMG_11.jpg"))});
  EXPECT_EQ(page->photos().size(), 3u) << "drops on the preview import too, without the repeat";
}

}  // namespace

namespace {

// 瘦腰 leaving zero on a group photo puts the engine's notice in an info bar over the page; choosing another photo in the strip closes it, and that photo's own notice waits for its own
// body slider.
TEST_F(PrProjectDetailPageTest, TheBodyNoticeShowsWhenABodySliderLeavesZeroAndClosesWithThePhoto) {
  // Both photos have a notice ready and neither has a body adjustment. A notice for the second
  // photo would therefore show up if it were asked for too early.
  const auto ids = addPhotos(2);
  for (const std::int64_t id : ids) writeSidecar(id, {.skinClarityDegree = 4.0});
  storeRow(ids[0], 1);
  const QString notice = QStringLiteral("从左数第 2、4 人未识别到完整的肩部和胯部，身体塑形对其不生效");
  engine.bodyNotices[ids[0]] = notice;
  engine.bodyNotices[ids[1]] = QStringLiteral("照片中 3 人均未识别到完整的肩部和胯部，身体塑形不生效");
  show();
  settle();
  ASSERT_EQ(page->currentPhoto()->id, ids[0]);
  EXPECT_FALSE(openBars().contains(notice));

  // What the portrait panel reports while a slider moves and when it is let go.
  const auto moveAndRelease = [this](const PrAdjustChanges& changes) {
    // The two calls stand for one drag: the first carries the changed values, the second marks the
    // release.
    page->onPortraitStateChanged(page->adjustState()->copyWith(changes));
    page->onPortraitCommitted();
    settle();
  };
  moveAndRelease({.skinClarityDegree = 6.0});  // the preview takes up the photo
  // Skin clarity went from 4 to 6, which is no body slider, so the engine is not asked.
  EXPECT_TRUE(engine.bodyNoticeAsks.empty());
  // The waist value goes from 0 to 0.3, and this step away from zero is what triggers the question
  // to the engine.
  moveAndRelease({.waistSlimming = 0.3});
  EXPECT_EQ(openBars(), QStringList{notice});

  PrPhotoListView* list = window->photoList();
  // Looks for the cell of the photo that is not current. With two photos the search ends at cell 0
  // or 1, whichever way the strip orders them.
  int other = 0;
  while (ids[list->strip()->indexAt(other)] == ids[0]) ++other;
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                    list->strip()->viewport()->mapTo(window.get(), list->strip()->cellRect(other).center()));
  settle();
  ASSERT_EQ(page->currentPhoto()->id, ids[1]);
  EXPECT_FALSE(openBars().contains(notice)) << "closed with its photo";
  EXPECT_EQ(engine.bodyNoticeAsks, (std::vector<std::int64_t>{ids[0]})) << "the next photo waits for its own slider";
}

}  // namespace
