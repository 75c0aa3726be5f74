// The project page driven through its window: the title bar's soft shadow over the grid, the progress ring until the first load while the name is
// already shown, what the title bar offers with no photos, before a pick, while it runs (the done count,
// the red stop button, the settings refused with a notice) and after it (re-run behind a question, export),
// the filter drop-down and its counts, the display flyout, the size slider, and the controller registered
// under the project's tag for the page's life.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include <memory>

#include "page/component/common/custom_slider.h"
#include "page/component/common/custom_slider_track_area.h"
#include "page/component/common/decoded_image_cache.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/pick_list_flyout_parts.h"
#include "page/component/common/toggle_switch.h"
#include "page/component/window/window_button.h"
#include "routes/service_registry.h"
#include "smart_pick/page/detail/sp_project_detail_page.h"
#include "smart_pick/page/detail/sp_project_detail_title_bar.h"
#include "smart_pick/page/detail/sp_title_bar_shadow.h"
#include "smart_pick/page/grid/sp_project_photo_grid.h"
#include "smart_pick_page/sp_page_fixture.h"
#include "support/project_pane_probe.h"
#include "widgets_shared/recording_view_util.h"

namespace {

using test_support::clickThroughWindow;
using test_support::dialogButtonOf;
using test_support::dialogOfShowsText;
using test_support::openDialogOf;
using sp_test::clickAt;

// Drives a whole project page over a controllable engine and clock: a test adds photos, opens the
// page, acts through the title bar or the controller, then waits for a state before it checks
// labels, buttons and the grid. The helpers here cover the two longer sequences, a pick held in
// mid-run and a choice from the filter list. A held pick must be released and its loop awaited
// before the test ends.
class SpProjectDetailPageTest : public sp_test::SpPageFixture {
 protected:
  // `count` photos, the page open and a pick started whose first three analyses wait for releaseWaiting.
  void startWithThreeHeld(int count) {
    addShots(count);
    // Set before the pick starts, so that the first analyses are caught instead of finishing at
    // once.
    engine.holdAll = true;
    openPage();
    press(SpTitleAction::startPick);
    // This ticker lives only until the helper returns; a test that goes on waiting for the pick
    // makes its own. A failed assertion here likewise leaves only the helper, not the calling
    // test.
    ClockTicker ticker(clock(), 100);
    ASSERT_TRUE(turnUntil([&] { return engine.waiting.size() == 3; })) << "three analyses in flight";
    settle();
  }
  // Opens the filter drop-down through the window; its list, shown.
  QAbstractItemView* openFilterList() {
    clickThroughWindow(bar().filterBox());
    QAbstractItemView* list = bar().filterBox()->view();
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
    EXPECT_TRUE(turnUntil([&] { return list->isVisible(); }));
    return list;
  }
  void chooseFilterRow(QAbstractItemView* list, int row) {
    // The item's rectangle is in viewport coordinates, so the click has to go to the viewport and
    // not to the list itself.
    clickAt(list->viewport(), list->visualRect(list->model()->index(row, 0)).center());
  }
};

TEST_F(SpProjectDetailPageTest, TheNameShowsAtOnceAndTheRingUntilTheFirstLoadHasEnded) {
  addShots(2);
  // Passing false leaves the first load undone until loadPage(), which gives the test time to look
  // at the ring.
  openPage(false);
  EXPECT_EQ(bar().nameLabel()->text(), QStringLiteral("外景"));
  EXPECT_EQ(pageView->shownBody(), pageView->loadingRing());
  EXPECT_TRUE(pageView->loadingRing()->isVisible());
  loadPage();
  EXPECT_EQ(pageView->shownBody(), pageView->photoGrid());
  EXPECT_EQ(pageView->photoGrid()->shownView(), pageView->photoGrid()->gridView());
}

TEST_F(SpProjectDetailPageTest, AnEmptyProjectShowsOnlyTheNameTheCloseButtonAndTheAddBox) {
  openPage();
  EXPECT_TRUE(bar().nameLabel()->isVisible());
  EXPECT_TRUE(bar().closeButton()->isVisible());
  EXPECT_FALSE(bar().displayButton()->isVisible());
  EXPECT_FALSE(bar().settingsButton()->isVisible());
  EXPECT_FALSE(bar().slider()->isVisible());
  EXPECT_FALSE(bar().filterRow()->isVisible());
  // Without photos the label does not exist at all, unlike the widgets above, which exist but are
  // hidden.
  EXPECT_EQ(bar().statusLabel(), nullptr);
  for (SpTitleAction action : {SpTitleAction::startPick, SpTitleAction::stopPick, SpTitleAction::reanalyze,
                               SpTitleAction::exportPhotos}) {
    EXPECT_FALSE(offered(action));
  }
  EXPECT_EQ(pageView->photoGrid()->shownView(), pageView->photoGrid()->addPhotosButton());
}

TEST_F(SpProjectDetailPageTest, BeforeAPickOnlyTheStartIsOfferedAndAMarkBringsTheFilterRow) {
  addShots(3);
  openPage();
  EXPECT_EQ(statusText(), QStringLiteral("3 张照片"));
  EXPECT_TRUE(offered(SpTitleAction::startPick));
  EXPECT_FALSE(offered(SpTitleAction::stopPick));
  EXPECT_FALSE(offered(SpTitleAction::reanalyze));
  EXPECT_FALSE(offered(SpTitleAction::exportPhotos));
  EXPECT_TRUE(bar().displayButton()->isVisible());
  EXPECT_EQ(bar().settingsButton()->toolTip(), QStringLiteral("检测设置"));
  ASSERT_TRUE(bar().slider()->isVisible());
  // Equal margins on both sides, written without a division: in a bar 1000 wide, a slider 200 wide
  // must start at 400, as 2 × 400 + 200 = 1000.
  EXPECT_EQ(bar().slider()->x() * 2 + bar().slider()->width(), bar().width()) << "centred over the whole bar";
  EXPECT_FALSE(bar().filterRow()->isVisible());

  tick(shown().setManualFlagFromMenu(firstPhotoId(), SpPhotoFilterKind::blur, true));
  settle();
  ASSERT_TRUE(bar().filterRow()->isVisible());
  QStringList items;
  // Kinds with a count of 0 stay in the list, so the row numbers are fixed: 1 is closed eyes and 2
  // is blur. The tests that choose by row rely on this order.
  for (int index = 0; index < bar().filterBox()->count(); ++index) items << bar().filterBox()->itemText(index);
  EXPECT_EQ(items, (QStringList{"全部 (3)", "闭眼 (0)", "模糊 (1)", "过曝 (0)", "欠曝 (0)", "重复 (0)"}));
}

TEST_F(SpProjectDetailPageTest, WhileRunningTheDoneCountTheRedStopAndARefusedSettingsButtonShow) {
  // One photo more than the three that run at once, so the done count and the started count can be
  // told apart.
  startWithThreeHeld(4);
  ClockTicker ticker(clock(), 100);
  ASSERT_TRUE(offered(SpTitleAction::stopPick));
  EXPECT_FALSE(offered(SpTitleAction::startPick));
  EXPECT_EQ(statusText(), QStringLiteral("正在分析（0 / 4）"));
  // The stop button's face is the red of the design.
  QPushButton* stop = bar().actionButton(SpTitleAction::stopPick);
  const QImage face = stop->grab().toImage();
  // Three pixels in from the left at half height, to miss the caption. The grabbed image is in
  // device pixels, hence the multiplication by its ratio.
  const QColor red = face.pixelColor(QPoint(3, face.height() / 2) * face.devicePixelRatio());
  EXPECT_NEAR(red.red(), 0xE5, 6);
  EXPECT_NEAR(red.green(), 0x39, 6);
  EXPECT_NEAR(red.blue(), 0x35, 6);

  // Three answers in: three done while four have been started.
  engine.releaseWaiting();
  // holdAll is still on, so the fourth call is held in its turn and the count rests at 3 instead
  // of running on to 4.
  ASSERT_TRUE(turnUntil([&] { return engine.calls.size() == 4; }));
  settle();
  EXPECT_EQ(statusText(), QStringLiteral("正在分析（3 / 4）"));

  EXPECT_EQ(bar().settingsButton()->toolTip(), QStringLiteral("挑图进行中，请先停止挑图后再修改检测设置"));
  // The button still takes clicks during a pick; it answers with one notice, and no dialog opens.
  clickThroughWindow(bar().settingsButton());
  ASSERT_EQ(bars->bars.size(), 1u);
  EXPECT_EQ(bars->bars[0].title, QStringLiteral("检测设置"));
  EXPECT_EQ(bars->bars[0].content, QStringLiteral("请先停止挑图后再修改检测设置"));
  EXPECT_EQ(bars->bars[0].severity, InfoBarSeverity::Info);
  EXPECT_EQ(openDialogOf(pageView.get()), nullptr);

  // The stop comes while the fourth analysis is still held. Holding is switched off before the
  // release, so that nothing is caught again and the loop can end.
  press(SpTitleAction::stopPick);
  engine.holdAll = false;
  engine.releaseWaiting();
  // Either button will do here: this test only needs the pick to be over, not a particular state
  // after it.
  ASSERT_TRUE(turnUntil([&] { return offered(SpTitleAction::startPick) || offered(SpTitleAction::reanalyze); }));
  await(shown().pickLoopEnded());
}

// A filter chosen while the pick runs, then the stop: the analysis marks are dropped, and with them the filter,
// so every photo shows again rather than "无匹配照片" behind a hidden drop-down.
TEST_F(SpProjectDetailPageTest, AStopWithAFilterChosenShowsEveryPhotoAgain) {
  startWithThreeHeld(4);
  ClockTicker ticker(clock(), 100);
  ASSERT_TRUE(bar().filterRow()->isVisible()) << "a running pick shows the filter";
  // Row 1 is closed eyes. No analysis has answered yet, so no photo matches and the grid gives way
  // to the no-match label.
  chooseFilterRow(openFilterList(), 1);
  ASSERT_TRUE(turnUntil([&] { return shown().display().filterKind == SpPhotoFilterKind::closedEye; }));
  settle();
  EXPECT_EQ(pageView->photoGrid()->shownView(), pageView->photoGrid()->noMatchLabel());

  press(SpTitleAction::stopPick);
  engine.holdAll = false;
  engine.releaseWaiting();
  // Waiting for the start button, not the re-run, is part of the check: stopped before any answer
  // was let through, the project is back where it was before the pick.
  ASSERT_TRUE(turnUntil([&] { return offered(SpTitleAction::startPick); }));
  await(shown().pickLoopEnded());
  settle();
  EXPECT_EQ(statusText(), QStringLiteral("4 张照片"));
  EXPECT_FALSE(bar().filterRow()->isVisible());
  // The controller's own filter must be reset too; hiding the drop-down alone would leave the grid
  // empty with no way to change it.
  EXPECT_EQ(shown().display().filterKind, SpPhotoFilterKind::all);
  EXPECT_EQ(pageView->photoGrid()->shownView(), pageView->photoGrid()->gridView());
  EXPECT_EQ(shown().displayImages().size(), 4u);
}

// The same when the last hand mark of the chosen kind is cleared before any pick: the drop-down goes, the
// photos come back.
TEST_F(SpProjectDetailPageTest, ClearingTheLastMarkOfTheChosenKindShowsEveryPhotoAgain) {
  addShots(3);
  openPage();
  tick(shown().setManualFlagFromMenu(firstPhotoId(), SpPhotoFilterKind::blur, true));
  settle();
  // Row 2 is blur, and one of the three photos carries that mark, so the grid narrows to one.
  chooseFilterRow(openFilterList(), 2);
  ASSERT_TRUE(turnUntil([&] { return shown().displayImages().size() == 1u; }));
  // This takes the only mark away while its kind is the chosen filter: the blur count drops from 1
  // to 0, the row hides, and all three photos must return.
  tick(shown().setManualFlagFromMenu(firstPhotoId(), SpPhotoFilterKind::blur, false));
  settle();
  EXPECT_FALSE(bar().filterRow()->isVisible());
  EXPECT_EQ(shown().display().filterKind, SpPhotoFilterKind::all);
  EXPECT_EQ(pageView->photoGrid()->shownView(), pageView->photoGrid()->gridView());
  EXPECT_EQ(shown().displayImages().size(), 3u);
}

TEST_F(SpProjectDetailPageTest, AfterAPickTheReRunAsksFirstAndExportIsOffered) {
  addShots(3);
  openPage();
  pickToTheEnd();
  EXPECT_EQ(statusText(), QStringLiteral("3 张照片，共 3 张正常"));
  EXPECT_TRUE(offered(SpTitleAction::reanalyze));
  EXPECT_TRUE(offered(SpTitleAction::exportPhotos));
  EXPECT_FALSE(offered(SpTitleAction::startPick));
  EXPECT_TRUE(bar().filterRow()->isVisible()) << "a completed session shows the filter";
  // A hand mark, set after the pick, serves as a witness: a re-run wipes it, a declined question
  // leaves it.
  tick(shown().setManualFlagFromMenu(firstPhotoId(), SpPhotoFilterKind::duplicate, true));
  settle();
  const int callsBefore = int(engine.calls.size());

  struct Case {
    const char* what;
    QString answer;
    bool reruns;
  };
  // The declined case has to come first, since the confirmed one clears the mark. The count of
  // calls taken before the loop serves both, because declining adds none.
  for (const Case& row : {Case{"declined", QStringLiteral("取消"), false}, Case{"confirmed", QStringLiteral("确定"), true}}) {
    SCOPED_TRACE(row.what);
    press(SpTitleAction::reanalyze);
    ASSERT_TRUE(dialogOfShowsText(pageView.get(), QStringLiteral("将清除本项目中所有照片的问题标记（含手工与 AI），并重新开始挑图分析。是否继续？")));
    clickThroughWindow(dialogButtonOf(pageView.get(), row.answer));
    ClockTicker ticker(clock(), 100);
    if (row.reruns) {
      // The calls are awaited before the button, as the re-run button may still be on offer from
      // the earlier pick just after the answer. Three photos mean exactly three more calls.
      ASSERT_TRUE(turnUntil([&] { return int(engine.calls.size()) == callsBefore + 3; }));
      ASSERT_TRUE(turnUntil([&] { return offered(SpTitleAction::reanalyze); }));
      await(shown().pickLoopEnded());
    }
    settle();
    EXPECT_EQ(openDialogOf(pageView.get()), nullptr);
    EXPECT_EQ(countWhere(QStringLiteral("m_duplicate = 1")), row.reruns ? 0 : 1);
    EXPECT_EQ(int(engine.calls.size()), callsBefore + (row.reruns ? 3 : 0));
  }
}

TEST_F(SpProjectDetailPageTest, TheFilterDropDownChoosesTheKindAndFollowsTheCountsWhileOpen) {
  addShots(3);
  openPage();
  tick(shown().setManualFlagFromMenu(firstPhotoId(), SpPhotoFilterKind::blur, true));
  settle();
  QComboBox* box = bar().filterBox();
  // The list is opened before the second mark is made, so the next checks see an open list being
  // updated and not one filled on opening.
  QAbstractItemView* list = openFilterList();
  // Another mark while the list is open: its count changes in place.
  tick(shown().setManualFlagFromMenu(shown().images().back().id, SpPhotoFilterKind::blur, true));
  settle();
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(list->model()->index(2, 0).data().toString(), QStringLiteral("模糊 (2)"));
  // The row is chosen from the list as updated, so both the narrowed grid and the box's text must
  // show 2.
  chooseFilterRow(list, 2);
  ASSERT_TRUE(turnUntil([&] { return shown().display().filterKind == SpPhotoFilterKind::blur; }));
  EXPECT_EQ(shown().displayImages().size(), 2u);
  EXPECT_EQ(box->currentText(), QStringLiteral("模糊 (2)"));
}

TEST_F(SpProjectDetailPageTest, TheDisplayFlyoutStaysOpenAndFollowsEachChoice) {
  addShots(2);
  openPage();
  clickThroughWindow(bar().displayButton());
  QWidget* panel = bar().flyout().openPanel();
  ASSERT_NE(panel, nullptr);
  // Finds a visible segment by its caption. It is called afresh after each click, so no pointer to
  // a button is kept across a change of the panel.
  const auto segment = [&](const QString& text) -> PickListSegmentButton* {
    for (auto* button : panel->findChildren<PickListSegmentButton*>()) {
      if (button->text() == text && button->isVisible()) return button;
    }
    return nullptr;
  };
  struct Case {
    QString segment;
    std::function<int()> value;
    int expected;
  };
  // Both values of each setting are chosen in turn, so at least one click per pair must change
  // something, whatever the setting was at the start.
  for (const Case& row : {
           Case{QStringLiteral("瀑布流"), [&] { return shown().display().pickListLayout; }, 0},
           Case{QStringLiteral("方格"), [&] { return shown().display().pickListLayout; }, 1},
           Case{QStringLiteral("铺满"), [&] { return shown().display().pickThumbFit; }, 0},
           Case{QStringLiteral("完整"), [&] { return shown().display().pickThumbFit; }, 1},
       }) {
    SCOPED_TRACE(row.segment.toStdString());
    ASSERT_NE(segment(row.segment), nullptr);
    clickThroughWindow(segment(row.segment));
    settle();
    EXPECT_EQ(row.value(), row.expected);
    // The same panel object is required, which rules out a flyout that closed and opened again.
    ASSERT_EQ(bar().flyout().openPanel(), panel) << "the flyout stays open";
    ASSERT_NE(segment(row.segment), nullptr);
    EXPECT_TRUE(segment(row.segment)->isSelected());
  }
  auto* toggle = panel->findChild<ToggleSwitch*>();
  ASSERT_NE(toggle, nullptr);
  clickThroughWindow(toggle);
  settle();
  EXPECT_EQ(shown().display().pickShowPhotoInfo, 1);
}

TEST_F(SpProjectDetailPageTest, ATapOnTheSliderSetsTheThumbnailWidth) {
  addShots(2);
  openPage();
  const int before = shown().display().gridThumbnailExtent;
  QWidget* track = bar().slider()->trackArea();
  // Three pixels from the right end lies close to the largest width. From a default of 300 with a
  // top of 600, the tap lands well beyond the 450 that the next check asks for.
  clickAt(track, QPoint(track->width() - 3, track->height() / 2));
  settle();
  EXPECT_GT(shown().display().gridThumbnailExtent, before + 150);
  // The slider's position must agree with the one the controller derives from the stored width, so
  // the two cannot drift apart.
  EXPECT_NEAR(bar().slider()->config().value, shown().gridThumbnailSliderT(), 1e-9);
}

TEST_F(SpProjectDetailPageTest, TheControllerIsRegisteredForThePagesLifeAndCloseGoesBack) {
  addShots(1);
  openPage();
  const QString tag = SpProjectDetailController::tagFor(projectId);
  EXPECT_EQ(tag, QStringLiteral("sp-%1").arg(projectId));
  EXPECT_EQ(registry.find<SpProjectDetailController>(tag), pageView->controller());
  QAbstractButton* close = nullptr;
  // The close button is a container, so the click is aimed at the visible button inside it.
  for (auto* button : bar().closeButton()->findChildren<QAbstractButton*>()) {
    if (button->isVisible()) close = button;
  }
  ASSERT_NE(close, nullptr);
  clickThroughWindow(close);
  EXPECT_EQ(pops, 1);
  // Going back only counts a pop here and leaves the page alive. Destroying the page is what must
  // take the controller out of the registry.
  pageView.reset();
  EXPECT_EQ(registry.find<SpProjectDetailController>(tag), nullptr);
}

TEST_F(SpProjectDetailPageTest, TheTitleBarCastsASoftShadowThatFadesIntoTheGridAndTakesNoClicks) {
  addShots(2);
  openPage();
  const QImage shot = pageView->grab().toImage();
  const qreal ratio = shot.devicePixelRatio();
  // QRect::bottom() is the last row inside the bar, so the shadow starts one row below. With a bar
  // of rows 0 to 49 and a depth of 8, it covers rows 50 to 57, and row 58 must already be plain
  // ground.
  const int barBottom = bar().geometry().bottom();
  // In the left margin beside the cells: only the page's ground and the shadow lie there.
  const auto blueAt = [&](int y) { return shot.pixelColor(QPoint(3, y) * ratio).blue(); };
  // Read 20 pixels past the shadow's end, as the reference for the other samples.
  const int ground = blueAt(barBottom + SpTitleBarShadow::kDepth + 20);
  const int edge = blueAt(barBottom + 1);
  const int middle = blueAt(barBottom + SpTitleBarShadow::kDepth / 2);
  EXPECT_LT(edge, middle) << "darkest at the bar";
  EXPECT_LT(middle, ground) << "fading into the ground";
  EXPECT_EQ(blueAt(barBottom + SpTitleBarShadow::kDepth + 1), ground) << "nothing below the shadow";
  EXPECT_GT(blueAt(bar().geometry().center().y()), ground) << "the bar itself is a lighter grey";

  // The shadow follows the page's width and lets the pointer through to what lies under it.
  pageView->resize(1200, 800);
  // Lets the posted layout events run, so the widths below are those after the resize.
  test_support::settlePosted();
  EXPECT_EQ(pageView->titleShadow()->width(), pageView->shownBody()->width());
  const QPoint underShadow = pageView->titleShadow()->geometry().center();
  // childAt() passes over widgets that are transparent to the mouse, so it must find something
  // other than the shadow at the shadow's own centre.
  EXPECT_NE(pageView->childAt(underShadow), pageView->titleShadow());
}

}  // namespace
