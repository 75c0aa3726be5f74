// The inpaint editor page in a real window, driven with the mouse through the window: the import box of an
// empty project, a stroke drawn on the canvas, "单张修复" and what the title bar, the list and the canvas then
// show, and "导出" writing the repaired photo. With VEXILO_IP_SCREENSHOTS set, the page is written there with a
// pending mask and with the repaired preview.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "inpaint/page/ip_canvas_area.h"
#include "inpaint/page/ip_mask_canvas.h"
#include "inpaint/page/ip_photo_list_item.h"
#include "inpaint/page/ip_project_detail_page.h"
#include "page/component/common/custom_slider.h"
#include "page/component/common/custom_slider_track_area.h"
#include "ip_detail_page_fixture.h"

namespace {

using test_support::ptClickOn;
using test_support::ptInWindow;

using IpProjectDetailPageTest = ip_test::IpDetailPageFixture;

// The steps run on one page and build on each other, so conditions that later steps need are
// ASSERTs that end the test, while the rest are EXPECTs that let it run on.
TEST_F(IpProjectDetailPageTest, ImportDrawRepairAndExportWithTheMouse) {
  ASSERT_NO_FATAL_FAILURE(openPage());
  ASSERT_TRUE(page->emptyState()->isVisible());
  ASSERT_NO_FATAL_FAILURE(chooseFromImportMenu(QStringLiteral("选择照片")));
  ASSERT_EQ(page->state().images().size(), 1u);
  ASSERT_TRUE(page->canvas()->isVisible());
  EXPECT_EQ(page->repairedCount()->text(), QStringLiteral("已修复 0/1"));
  EXPECT_FALSE(page->exportButton()->isEnabled());
  EXPECT_FALSE(page->singleButton()->isEnabled());
  // The radius is the brush ratio times the photo's shorter side: 0.15 of 300 gives 45.
  EXPECT_EQ(page->brushLabel()->text(), QStringLiteral("笔刷大小 (45px)"));

  IpMaskCanvas* canvas = page->canvas();
  const QPoint centre = canvas->rect().center();
  // The 80-pixel stroke runs through the centre, so the pixel read there afterwards lies inside
  // the mask.
  test_support::ptDragOn(canvas, centre - QPoint(40, 0), centre + QPoint(40, 0));
  settlePage();
  ASSERT_EQ(page->state().current()->strokes.size(), 1u);
  EXPECT_TRUE(page->singleButton()->isEnabled());
  const QColor pending = canvasPixel(centre);
  EXPECT_GT(pending.red(), pending.green() + 40) << "the pending mask is red";
  screenshot("ip_editor_pending.png");

  ptClickOn(page->singleButton());
  settlePage();
  // The count moves only now: the pending stroke alone left it at 0/1, and the repair makes it 1/1
  // and enables the export.
  EXPECT_EQ(page->repairedCount()->text(), QStringLiteral("已修复 1/1"));
  EXPECT_TRUE(page->exportButton()->isEnabled());
  EXPECT_FALSE(page->singleButton()->isEnabled()) << "nothing left to repair";
  // Below 30 on the 0 to 255 lightness scale is nearly black, well apart from the original photo,
  // which reads above 100 at the same spot in the next test.
  EXPECT_LT(canvasPixel(centre).lightness(), 30) << "the repaired preview shows where the mask was";
  screenshot("ip_editor_repaired.png");

  ptClickOn(page->exportButton());
  settlePage();
  const QString results = QDir(photos.filePath("out")).filePath(QStringLiteral("修复结果"));
  EXPECT_TRUE(QFile::exists(QDir(results).filePath(QStringLiteral("shot.jpg"))));
  // Comparing with a one-entry list also proves that the folder was opened exactly once.
  EXPECT_EQ(opened, QStringList{results});
  ASSERT_FALSE(recordedBars.bars.empty());
  EXPECT_EQ(recordedBars.bars.back().content, QStringLiteral("保存完成：成功处理 1 张图片")) << "the export's end";

  folderShown = false;  // no file manager takes the folder now
  // Emptied so that indexes 0 and 1 below are the bars of the second export and not those left by
  // the first.
  recordedBars.bars.clear();
  ptClickOn(page->exportButton());
  settlePage();
  // This list is not cleared, so 2 is the first export's folder plus the second attempt, which is
  // recorded even though it fails.
  EXPECT_EQ(opened.size(), 2);
  // An ASSERT, because the next lines index both entries. The success bar still comes first:
  // failing to show the folder does not turn the export into a failure, it only adds a warning.
  ASSERT_EQ(recordedBars.bars.size(), 2U);
  EXPECT_EQ(recordedBars.bars[0].content, QStringLiteral("保存完成：成功处理 1 张图片"));
  EXPECT_EQ(recordedBars.bars[1].content, QStringLiteral("无法打开文件管理器，文件位于：") + results)
      << "a folder the desktop could not show is named";
  EXPECT_EQ(recordedBars.bars[1].severity, InfoBarSeverity::Warning);
}

// Compare and clear both need a repair to act on, so the test first draws a stroke and repairs it,
// then holds compare, zooms, fits and clears in that order.
TEST_F(IpProjectDetailPageTest, TheToolbarZoomsFitsComparesAndClears) {
  ASSERT_NO_FATAL_FAILURE(openPage());
  ASSERT_NO_FATAL_FAILURE(chooseFromImportMenu(QStringLiteral("选择照片")));
  IpCanvasArea* area = page->canvasArea();
  IpMaskCanvas* canvas = page->canvas();
  ASSERT_NE(area, nullptr);
  EXPECT_FALSE(area->compareButton()->isVisible()) << "no repaired preview yet";
  // Taken before any zooming, as the text that the fit button has to bring back.
  const QString fitted = area->zoomLabel()->text();
  const QPoint centre = canvas->rect().center();
  test_support::ptDragOn(canvas, centre - QPoint(30, 0), centre + QPoint(30, 0));
  ptClickOn(page->singleButton());
  settlePage();
  ASSERT_TRUE(area->compareButton()->isVisible());
  ASSERT_LT(canvasPixel(centre).lightness(), 30);

  QWindow* window = page->windowHandle();
  const QPoint onCompare = ptInWindow(area->compareButton(), area->compareButton()->rect().center());
  // Press and release are sent apart, because the original shows only while the button is down and
  // has to be checked in between.
  QTest::mousePress(window, Qt::LeftButton, {}, onCompare);
  EXPECT_TRUE(page->state().showOriginal());
  EXPECT_GT(canvasPixel(centre).lightness(), 100) << "held: the original photo";
  QTest::mouseRelease(window, Qt::LeftButton, {}, onCompare);
  EXPECT_LT(canvasPixel(centre).lightness(), 30) << "released: the repair again";

  test_support::ptWheelOn(canvas, centre, -1);
  const double fitScale = canvas->view().scale() / 0.9;
  // The label is the view's scale as a rounded whole percent: a scale of 0.45 reads 45%.
  EXPECT_EQ(area->zoomLabel()->text(), QStringLiteral("%1%").arg(std::lround(fitScale * 0.9 * 100)));
  EXPECT_NE(area->zoomLabel()->text(), fitted);
  ptClickOn(area->fitButton());
  settlePage();
  // repaint() paints at once, where update() would only queue it, so the label is read after the
  // canvas has drawn itself with the fitted view.
  canvas->repaint();
  EXPECT_EQ(area->zoomLabel()->text(), fitted);

  // Clearing drops the finished repair along with the strokes: the count falls from 1/1 back to
  // 0/1, and compare hides again for want of a preview.
  ptClickOn(area->clearButton());
  settlePage();
  EXPECT_TRUE(page->state().current()->strokes.empty());
  EXPECT_EQ(page->repairedCount()->text(), QStringLiteral("已修复 0/1"));
  EXPECT_FALSE(area->compareButton()->isVisible());
}

// The shortcuts are the page's: once a click on a thumbnail or a repair button has taken the focus from the
// canvas, undo, redo, the arrows, Enter and Ctrl+Enter still act.
TEST_F(IpProjectDetailPageTest, TheKeysWorkWhicheverWidgetOfThePageHasTheFocus) {
  ASSERT_NO_FATAL_FAILURE(openPage());
  // Set before the menu is used, since the import takes its files from here; the engine double
  // needs a size for each of them as well.
  pickedFiles = numberedPhotos(3);
  for (const QString& path : pickedFiles) engine.sizes[path] = QSize(400, 300);
  ASSERT_NO_FATAL_FAILURE(chooseFromImportMenu(QStringLiteral("选择照片")));
  ASSERT_EQ(page->state().images().size(), 3u);
  QWindow* window = page->windowHandle();
  IpMaskCanvas* canvas = page->canvas();
  const QPoint centre = canvas->rect().center();
  // Looks the thumbnail up afresh on each call, so no pointer is kept across list changes. value()
  // yields null for an index past the end.
  const auto item = [this](int index) -> QWidget* {
    return page->photoList()->findChildren<IpPhotoListItem*>(Qt::FindDirectChildrenOnly).value(index);
  };
  // An ASSERT inside a lambda returns from the lambda only, so callers wrap this in
  // ASSERT_NO_FATAL_FAILURE to stop the test itself.
  const auto clickAway = [&](QWidget* widget) {
    ptClickOn(widget);
    settlePage();
    ASSERT_NE(QApplication::focusWidget(), canvas) << "the click took the focus from the canvas";
  };
  // Keys go to the window and not to a chosen widget, so Qt routes them by focus and shortcut as
  // it would for a real keyboard.
  const auto key = [&](Qt::Key pressed, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(window, pressed, modifiers);
    settlePage();
  };

  test_support::ptDragOn(canvas, centre - QPoint(30, 0), centre + QPoint(30, 0));
  settlePage();
  ASSERT_NO_FATAL_FAILURE(clickAway(item(0)));
  key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(page->state().current()->strokes.empty()) << "Ctrl+Z after a click on the thumbnail";
  // The redo also puts back the stroke that Enter needs, as the undo left nothing to repair.
  key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(page->state().current()->strokes.size(), 1u) << "Ctrl+Y";
  key(Qt::Key_Return);
  EXPECT_EQ(engine.previewPaths.size(), 1) << "Enter repairs the photo";
  EXPECT_TRUE(page->state().current()->hasEdits);

  ASSERT_NO_FATAL_FAILURE(clickAway(item(0)));
  key(Qt::Key_Down);
  EXPECT_EQ(page->state().currentIndex(), 1) << "↓ after a click on the thumbnail";
  test_support::ptDragOn(canvas, centre - QPoint(30, 0), centre + QPoint(30, 0));
  settlePage();
  // This click does two things: it takes the focus and repairs photo 1, so the preview count is
  // already 2 before the arrow key is tried.
  ASSERT_NO_FATAL_FAILURE(clickAway(page->singleButton()));
  EXPECT_EQ(engine.previewPaths.size(), 2) << "the button repaired photo 1";
  key(Qt::Key_Up);
  EXPECT_EQ(page->state().currentIndex(), 0) << "↑ after a click on the repair button";

  // Two steps down lead from photo 0 to photo 2, the only one not yet repaired.
  key(Qt::Key_Down);
  key(Qt::Key_Down);
  test_support::ptDragOn(canvas, centre - QPoint(30, 0), centre + QPoint(30, 0));
  settlePage();
  // Going back to photo 0 leaves the pending stroke on a photo that is not current, so Ctrl+Enter
  // has to reach past the current one.
  ASSERT_NO_FATAL_FAILURE(clickAway(item(0)));
  EXPECT_EQ(page->state().currentIndex(), 0);
  key(Qt::Key_Return, Qt::ControlModifier);
  // One confirmation is recorded as title and text joined by a bar. It counts 1 photo of the
  // three, since 0 and 1 have nothing pending, and the previews go from 2 to 3.
  EXPECT_EQ(confirms, (QStringList{"批量修复|当前有 1 张照片存在待修复的涂抹，确认后将依次修复。"}));
  EXPECT_EQ(engine.previewPaths.size(), 3) << "Ctrl+Enter repairs the pending photo";
}

// One brush size shown once as the label's radius and once in the slider's readout, on photos of different
// sizes, after a tap on the track and after a typed radius (whose Enter repairs nothing).
TEST_F(IpProjectDetailPageTest, TheBrushLabelAndTheSliderReadoutShowTheSameRadius) {
  ASSERT_NO_FATAL_FAILURE(openPage());
  // The file on disk is 80 by 120 but the engine reports 800 by 1200. The radius follows the
  // engine's size: 0.25 gives 200, not 20.
  const QString portrait = photo(QStringLiteral("portrait.png"), QSize(80, 120));
  engine.sizes[portrait] = QSize(800, 1200);
  pickedFiles = {photoPath, portrait};
  ASSERT_NO_FATAL_FAILURE(chooseFromImportMenu(QStringLiteral("选择照片")));
  CustomSlider* slider = page->brushSlider();
  using Shown = std::pair<std::string, std::string>;  // the label, the readout
  // Both texts become std::string, which gtest prints readably when they differ.
  const auto shown = [&] {
    return std::pair(page->brushLabel()->text().toStdString(), slider->readout()->text().toStdString());
  };
  EXPECT_EQ(shown(), Shown("笔刷大小 (45px)", "45")) << "0.15 of 300";

  QWidget* track = slider->trackArea();
  // The last pixel column is width - 1; a point at width would already lie outside the track.
  ptClickOn(track, QPoint(track->width() - 1, track->height() / 2));
  settlePage();
  EXPECT_NEAR(page->state().brushRatio(), 0.25, 1e-9);
  EXPECT_EQ(shown(), Shown("笔刷大小 (75px)", "75")) << "the track's end";

  // The ratio belongs to the page and survives the change of photo, while the radius is worked out
  // anew: 0.25 was 75 on the first photo and is 200 here.
  QTest::keyClick(page->windowHandle(), Qt::Key_Down);
  settlePage();
  ASSERT_EQ(page->state().currentIndex(), 1);
  EXPECT_EQ(shown(), Shown("笔刷大小 (200px)", "200")) << "0.25 of 800";

  const QPoint centre = page->canvas()->rect().center();
  // Leaves a stroke pending, so that Enter would have something to repair. Without it the last
  // check would pass whatever the key did.
  test_support::ptDragOn(page->canvas(), centre - QPoint(20, 0), centre + QPoint(20, 0));
  settlePage();
  ptClickOn(slider->readout());
  ASSERT_TRUE(slider->isEditing());
  // With the old value selected, the typed digits replace the 200 instead of joining it.
  QTest::keyClick(page->windowHandle(), Qt::Key_A, Qt::ControlModifier);  // select the shown value
  QTest::keyClicks(slider->valueField(), QStringLiteral("120"));
  // Sent to the window, so the field and the page's own Enter shortcut both stand to receive it.
  QTest::keyClick(page->windowHandle(), Qt::Key_Return);
  settlePage();
  EXPECT_NEAR(page->state().brushRatio(), 0.15, 1e-9) << "120 of 800";
  EXPECT_EQ(shown(), Shown("笔刷大小 (120px)", "120"));
  EXPECT_TRUE(engine.previewPaths.isEmpty()) << "the field's Enter is the field's";
}

// The model is marked missing before the page opens, so that the page comes up with the download
// prompt in place of the import box.
TEST_F(IpProjectDetailPageTest, AMissingModelIsDownloadedFromTheEmptyPageThenPhotosCanBeImported) {
  engine.missing.insert(QStringLiteral("https://host/lama/lama_fourier_fp32.onnx"), QStringLiteral("/models/lama"));
  ASSERT_NO_FATAL_FAILURE(openPage());
  QPushButton* download = nullptr;
  // The button is found by its text; if none matches, the pointer stays null and the ASSERT below
  // stops the test before the click.
  for (auto* button : page->emptyState()->findChildren<QPushButton*>()) {
    if (button->text() == QStringLiteral("下载模型")) download = button;
  }
  ASSERT_NE(download, nullptr) << "the download prompt";
  ptClickOn(download);
  settlePage();
  EXPECT_EQ(downloads, (QStringList{"穿帮修复"}));
  EXPECT_TRUE(page->state().modelReady());
  // Exactly one holder: the finished download loads the model without waiting for a first repair,
  // and does so once.
  EXPECT_EQ(packs.holders.value("inpaint"), 1) << "preloaded after the download";
  ASSERT_NE(importBox(), nullptr) << "the import box replaced the prompt";
  EXPECT_EQ(importBox()->text(), QStringLiteral("＋"));
  ASSERT_NO_FATAL_FAILURE(chooseFromImportMenu(QStringLiteral("选择照片")));
  EXPECT_EQ(page->state().images().size(), 1u);
}

}  // namespace
