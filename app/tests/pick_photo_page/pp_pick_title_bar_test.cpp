// The pick page's title bar in a window over the real controller: the list condition and the star filter
// button, the thumbnail slider, the export group by phase and mode, the share button by configuration and
// what sharing opens, the close and play buttons, and the tick-mode text and workbook exports read back by
// Python and openpyxl, with a failed write reported.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "page/component/common/app_flyout_controller.h"
#include "page/component/common/custom_slider.h"
#include "page/component/common/custom_slider_track_area.h"
#include "page/component/common/my_drop_down_button.h"
#include "photo_tools/pt_dialog_input.h"
#include "pick_photo/page/slide_show/pick_slide_play_page.h"
#include "pp_pick_title_page_fixture.h"
#include "support/pump_until.h"
#include "support/python_run.h"

namespace {

using pp_test::PickSettings;
using pp_test::ShotRow;
using test_support::ptClickOn;
using test_support::pumpUntil;

class PpPickTitleBarTest : public pp_test::PpPickTitlePageFixture {
 protected:
  // Opens the drop-down and leaves its menu open, so that the caller can go on to click an entry.
  // It uses EXPECT with an early return because a function that returns a value cannot use ASSERT.
  QStringList conditionEntries() {
    auto* dropDown = shown<MyDropDownButton>("ppConditionDropDown");
    EXPECT_NE(dropDown, nullptr);
    if (dropDown == nullptr) return {};
    ptClickOn(dropDown->face());
    QMenu* menu = dropDown->flyout().openMenu();
    EXPECT_NE(menu, nullptr);
    QStringList texts;
    if (menu != nullptr)
      for (QAction* action : menu->actions()) texts.append(action->text());
    return texts;
  }
  void tapTrack(double fraction) {
    CustomSliderTrackArea* track = page->titleBar()->slider()->trackArea();
    // A fraction of 1 lands on the last pixel of the track, width - 1, and not one past it, where
    // the click would miss.
    ptClickOn(track, QPoint(static_cast<int>(fraction * (track->width() - 1)), track->height() / 2));
    clock()->advanceBy(1000);  // no double tap
    settlePage();
  }
};

TEST_F(PpPickTitleBarTest, TheConditionDropDownOffersItsEntriesAndChangesTheCondition) {
  struct Case {
    const char* name;
    std::int64_t passMode;
    QStringList entries;
  };
  // Three photos with one selected give the counts 3 and 1. Elimination mode offers the selected
  // photos alone.
  for (const Case& c : {Case{"tick mode", 0, {QStringLiteral("全部照片 3"), QStringLiteral("已选照片 1")}},
                        Case{"elimination mode", 1, {QStringLiteral("已选照片 1")}}}) {
    SCOPED_TRACE(c.name);
    openPage(projectWith({{"a.jpg", 1}, {"b.jpg"}, {"c.jpg"}}, {.pickMode = 0, .passMode = c.passMode}, 1));
    EXPECT_EQ(conditionEntries(), c.entries);
    QMenu* menu = shown<MyDropDownButton>("ppConditionDropDown")->flyout().openMenu();
    ASSERT_NE(menu, nullptr);
    // "Selected" is the last entry in both modes, so one step serves both cases.
    QAction* selected = menu->actions().last();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(selected).center());
    ASSERT_TRUE(pumpUntil([&] { return pageController().condition() == 1; }));
    settlePage();
    // Looked up again because the title bar may have made a new drop-down once the condition
    // changed. Just the start of the text is compared, as a count can follow it.
    auto* face = qobject_cast<QLabel*>(shown<MyDropDownButton>("ppConditionDropDown")->face());
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->text().startsWith(QStringLiteral("已选照片"))) << face->text().toStdString();
    page.reset();
  }
}

TEST_F(PpPickTitleBarTest, TheStarFilterButtonReadsFilteredInGreenWhileAFilterIsOnAndTogglesTheBar) {
  // The numbers after a name are the selected status, the star and the flag. So a.jpg has two
  // stars and b.jpg has flag 1, the one photo that passes the filter set below.
  openPage(projectWith({{"a.jpg", 0, 2}, {"b.jpg", 0, 0, 1}}, {.pickMode = 1}, 1));
  auto* toggle = shown<QPushButton>("ppStarFilterToggle");
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->text(), QStringLiteral("未筛选"));
  EXPECT_EQ(greenPixels(toggle), 0);

  pageController().changeFlagFilter(1);  // the bar stays closed
  settlePage();
  ASSERT_FALSE(pageController().isStarFilterBarShown());
  // Fetched afresh, since the old pointer need not survive the update of the bar.
  toggle = shown<QPushButton>("ppStarFilterToggle");
  EXPECT_EQ(toggle->text(), QStringLiteral("已筛选"));
  EXPECT_GT(greenPixels(toggle), 10) << "the text and glyph in green";

  ptClickOn(toggle);
  settlePage();
  EXPECT_TRUE(pageController().isStarFilterBarShown());
  EXPECT_NE(shown("ppStarFilterBar"), nullptr);
}

// The scale is not linear: 200 lies at the left end and 600 at the right, yet the middle stands
// for 300 and not 400. Whoever changes the mapping has to keep all three points.
TEST_F(PpPickTitleBarTest, TheSliderSitsAtTheMiddleForThreeHundredAndItsEndsGiveTwoAndSixHundred) {
  openPage(projectWith({{"a.jpg"}}, {.pickMode = 0}, 1));
  CustomSlider* slider = page->titleBar()->slider();
  ASSERT_EQ(pageController().gridThumbnailSize(), 300);
  EXPECT_DOUBLE_EQ(slider->config().value, 0.5);
  const QRect bar = page->titleBar()->rect();
  EXPECT_NEAR(slider->geometry().center().x(), bar.center().x(), 1) << "centred over the bar";
  tapTrack(0);
  EXPECT_EQ(pageController().gridThumbnailSize(), 200);
  tapTrack(1);
  EXPECT_EQ(pageController().gridThumbnailSize(), 600);
  EXPECT_DOUBLE_EQ(slider->config().value, 1.0);
}

TEST_F(PpPickTitleBarTest, TheExportGroupShowsOnceThePickIsConfirmedAndSomethingIsPicked) {
  struct Case {
    const char* name;
    std::int64_t pickMode;
    std::int64_t phase;
    std::vector<ShotRow> rows;
    bool shown;
  };
  // What counts as picked depends on the mode: the selected status in tick mode, a star or a flag
  // in star mode. The phase has to be 2 or later as well; phase 1 hides the group even with a
  // selected photo.
  for (const Case& c : {
           Case{"tick mode while picking", 0, 1, {{"a.jpg", 1}}, false},
           Case{"tick mode confirmed", 0, 2, {{"a.jpg", 1}}, true},
           Case{"tick mode done", 0, 3, {{"a.jpg", 1}}, true},
           Case{"tick mode confirmed, nothing selected", 0, 2, {{"a.jpg"}}, false},
           Case{"star mode confirmed, no star or flag", 1, 2, {{"a.jpg"}}, false},
           Case{"star mode confirmed, a flag", 1, 2, {{"a.jpg", 0, 0, 2}}, true},
       }) {
    SCOPED_TRACE(c.name);
    openPage(projectWith(c.rows, {.pickMode = c.pickMode}, c.phase));
    // The three buttons come and go together, so each is held against the same expectation.
    for (const char* button : {"ppExportTxt", "ppExportExcel", "ppExportPhotos"})
      EXPECT_EQ(shown(button) != nullptr, c.shown) << button;
    page.reset();
  }
}

TEST_F(PpPickTitleBarTest, TheShareButtonIsThereOnlyWhileTheConfigurationAllowsDirectConnections) {
  for (const bool allowed : {true, false}) {
    SCOPED_TRACE(allowed);
    // The server is made before the page opens, so that the bar starts from the configuration
    // under test.
    makeServer(allowed);
    openPage(projectWith({{"a.jpg"}}, {.pickMode = 0}, 1));
    EXPECT_EQ(shown("ppPickShare") != nullptr, allowed);
    // Withdrawn by a later configuration: the bar follows the server.
    test_support::runUntilDone(server->applySystemConfig({{QStringLiteral("ipv6_enable"), QStringLiteral("0")}}));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown("ppPickShare"), nullptr);
    page.reset();
  }
}

TEST_F(PpPickTitleBarTest, SharingWhileRemotePickingIsOffOpensTheSwitchDialogAndThenOnlyWhenSwitchedOn) {
  struct Case {
    const char* name;
    bool switchedOnInDialog;
    QStringList opened;
  };
  for (const Case& c : {Case{"switched on", true, {QStringLiteral("qr")}}, Case{"left off", false, {}}}) {
    SCOPED_TRACE(c.name);
    makeServer(true);
    QStringList opened;
    int serverDialogs = 0;
    // `on` is copied into the function, while the counter and the list are captured by reference
    // and belong to this pass of the loop.
    hooks.showRemotePickServerDialog = [&, on = c.switchedOnInDialog](QWidget*) -> QCoro::Task<> {
      ++serverDialogs;
      // Stands in for the user turning the switch on. The stored value is all that differs between
      // the two cases, so the title bar has to look at it again after the dialog has closed.
      if (on) store->write(QString::fromLatin1(kRemoteServerEnabledKey), QJsonValue(true));
      co_return;
    };
    hooks.showPickRemoteQrDialog = [&](QWidget*, std::int64_t) { opened.append(QStringLiteral("qr")); };
    hooks.showPickDeliveryDialog = [&](QWidget*, std::int64_t) { opened.append(QStringLiteral("delivery")); };
    openPage(projectWith({{"a.jpg"}}, {.pickMode = 0}, 1));
    ptClickOn(shown("ppPickShare"));
    QMenu* menu = page->titleBar()->shareFlyout().openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("选片分享"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("交付分享"));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[0]).center());
    ASSERT_TRUE(pumpUntil([&] { return serverDialogs == 1; }));
    // Gives a dialog that should not open the chance to do so, which matters for the "left off"
    // case with its empty list.
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, c.opened);
    EXPECT_FALSE(page->titleBar()->shareFlyout().isOpen());
    // Drops the page while the locals its hooks refer to still exist.
    page.reset();
  }
}

TEST_F(PpPickTitleBarTest, TheCloseButtonLeavesThePageAndThePlayButtonPushesTheSlideShow) {
  openPage(projectWith({{"a.jpg"}, {"b.jpg"}}, {.pickMode = 0}, 1));
  ptClickOn(shown("ppPickPlay"));
  ASSERT_NE(qobject_cast<PickSlidePlayPage*>(pushed.get()), nullptr);
  EXPECT_EQ(qobject_cast<PickSlidePlayPage*>(pushed.get())->photos().size(), 2u);
  ptClickOn(shown("ppPickClose"));
  // The close button asks for the page to be popped and the fixture merely counts that, so the
  // page itself is still there.
  EXPECT_EQ(pops, 1);
}

TEST_F(PpPickTitleBarTest, TheDisplayButtonOpensTheDisplayOptionsBelowIt) {
  openPage(projectWith({{"a.jpg"}}, {.pickMode = 0}, 1));
  auto* display = shown("ppPickDisplay");
  ptClickOn(display);
  QWidget* panel = page->titleBar()->displayFlyout().openPanel();
  ASSERT_NE(panel, nullptr);
  // Compared in global coordinates, since panel and button need not share a parent: the panel's
  // top is 4 pixels under the button, give or take one.
  EXPECT_NEAR(panel->mapToGlobal(QPoint(0, 0)).y(), display->mapToGlobal(QPoint(0, display->height() + 4)).y(), 1);
}

TEST_F(PpPickTitleBarTest, TheTextExportWritesTheSelectedNamesJoinedByCommaAndLineFeed) {
  // b.jpg is not selected and must be left out. The last name has a space and characters beyond
  // ASCII, so the encoding is tested along with the list.
  openPage(projectWith({{"a.jpg", 1}, {"b.jpg"}, {"c.jpg", 1}, {"照片 d.jpg", 1}}, {.pickMode = 0}, 2));
  const QString path = exportFolder() + QStringLiteral("/names.txt");
  // The answer the save chooser will give; it has to be set before the click.
  saveAnswer = path;
  // Read before the click because the suggested file name carries this moment. The clock is
  // advanced in the wait below, so the name has to be formed ahead of that.
  const qint64 clickedAt = clock()->now().toMSecsSinceEpoch();
  ptClickOn(shown("ppExportTxt"));
  ASSERT_TRUE(pumpUntil([&] {
    clock()->advanceBy(50);
    return bars.texts().contains(QStringLiteral("已保存"));
  }));
  EXPECT_EQ(confirmTitles, QStringList{QStringLiteral("确定将已选照片导出到TXT吗？")});
  ASSERT_EQ(suggestedNames.size(), 1);
  EXPECT_EQ(suggestedNames[0], QStringLiteral("已选照片_%1.txt").arg(clickedAt));
  EXPECT_GE(overlayWhileChoosing, 1) << "the overlay covers the save chooser";
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
  // The separator stands between names, so nothing follows the last one.
  EXPECT_EQ(readFile(path), QByteArray("a.jpg,\nc.jpg,\n") + QStringLiteral("照片 d.jpg").toUtf8());
  // Reads the file as another program would: no byte order mark at the start, and splitting at
  // comma and line feed gives back exactly the selected names. The path goes in as an argument and
  // so needs no quoting in the snippet.
  const QString read = test_support::runPython3Snippet(
      QStringLiteral("import sys\ndata = open(sys.argv[1], 'rb').read()\n"
                     "print(data[:3] == b'\\xef\\xbb\\xbf', repr(data.decode('utf-8').split(',\\n')))"),
      {path});
  EXPECT_EQ(read, QStringLiteral("False ['a.jpg', 'c.jpg', '照片 d.jpg']"));
}

TEST_F(PpPickTitleBarTest, TheWorkbookExportHoldsNameTagsAndRemarkWithEmptyCellsForAPhotoWithout) {
  const std::int64_t projectId = projectWith({{"a.jpg", 1}, {"b.jpg", 1}, {"c.jpg"}}, {.pickMode = 0}, 2);
  // The tags and the remark are written before the page opens, so that they are loaded with the
  // photos. b.jpg gets neither and stands for the empty cells.
  exec(QStringLiteral("UPDATE pp_images SET tags = '眼神,构图', remark = '放大一点' WHERE name = 'a.jpg' AND project_id = %1")
           .arg(projectId));
  openPage(projectId);
  const QString path = exportFolder() + QStringLiteral("/picked.xlsx");
  saveAnswer = path;
  ptClickOn(shown("ppExportExcel"));
  ASSERT_TRUE(pumpUntil([&] {
    clock()->advanceBy(50);
    return bars.texts().contains(QStringLiteral("已保存"));
  }));
  EXPECT_EQ(confirmTitles, QStringList{QStringLiteral("确定将已选照片导出到Excel吗？")});
  EXPECT_TRUE(suggestedNames.value(0).startsWith(QStringLiteral("已选照片_")));
  EXPECT_TRUE(suggestedNames.value(0).endsWith(QStringLiteral(".xlsx")));
  // openpyxl reads an empty cell as None, which the snippet turns into an empty string before
  // comparing.
  const QString rows = test_support::runPython3Snippet(
      QStringLiteral("import sys, json, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).active\n"
                     "print(ws.max_row, json.dumps([[c if c is not None else '' for c in r] for r in "
                     "ws.iter_rows(values_only=True)], ensure_ascii=False))"),
      {path});
  // Three rows are the heading and the two selected photos; c.jpg is not selected.
  EXPECT_EQ(rows, QStringLiteral("3 [[\"文件名\", \"标记\", \"备注\"], [\"a.jpg\", \"眼神,构图\", \"放大一点\"], [\"b.jpg\", \"\", \"\"]]"));
}

TEST_F(PpPickTitleBarTest, ACancelledOrFailedListExportGivesTheOverlayBackAndSaysWhatFailed) {
  openPage(projectWith({{"a.jpg", 1}}, {.pickMode = 0}, 2));
  // No path means that the chooser was cancelled.
  saveAnswer = std::nullopt;
  ptClickOn(shown("ppExportTxt"));
  // Waits until the chooser has been asked, as the checks below would also hold if the export had
  // never begun.
  ASSERT_TRUE(pumpUntil([&] { return suggestedNames.size() == 1; }));
  QCoreApplication::processEvents();
  // The overlay is counted by references, so every way out of an export has to give its own back.
  // Otherwise the count stays above 0 and the overlay remains.
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
  EXPECT_TRUE(bars.texts().isEmpty());

  // A folder that is not there: the write fails.
  saveAnswer = exportFolder() + QStringLiteral("/missing/names.txt");
  ptClickOn(shown("ppExportTxt"));
  ASSERT_TRUE(pumpUntil([&] { return !bars.bars.isEmpty(); }));
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
  ASSERT_EQ(bars.bars.size(), 1);
  EXPECT_EQ(bars.bars[0].severity, InfoBarSeverity::Error);
  EXPECT_TRUE(bars.texts()[0].startsWith(QStringLiteral("导出失败: "))) << bars.texts()[0].toStdString();
  EXPECT_GT(bars.texts()[0].size(), QStringLiteral("导出失败: ").size()) << "the reason follows";
  EXPECT_FALSE(QFileInfo::exists(*saveAnswer));

  // Declining the question asks for no file.
  confirmAnswer = false;
  ptClickOn(shown("ppExportExcel"));
  QCoreApplication::processEvents();
  // Still the two names from the text exports above: the declined workbook export never reached
  // the chooser.
  EXPECT_EQ(suggestedNames.size(), 2);
}

}  // namespace
