// The brush options: sizes and preset tooltips, the bar's size, the picker's presets and slider rows, and
// the clone stamp's switch for setting the source.
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

#include "optimal_group_photo/tools/ogp_brush_picker.h"
#include "optimal_group_photo/tools/ogp_brush_preset_cell.h"
#include "optimal_group_photo/tools/ogp_brush_presets.h"
#include "optimal_group_photo/tools/ogp_clone_options_bar.h"
#include "optimal_group_photo/tools/ogp_labeled_slider.h"
#include "page/component/common/app_flyout_controller.h"
#include "page/component/common/custom_slider.h"
#include "page/component/common/custom_slider_track_area.h"
#include "page/component/common/toggle_switch.h"

namespace {

// A picker over a brush whose every report is recorded.
struct OgpTestPicker {
  // Declared before the picker and so destroyed after it: the callbacks write into these lists,
  // which must outlive it.
  std::vector<double> ratios, hardnesses, opacities;
  std::unique_ptr<OgpBrushPicker> picker;

  // The default ratio and hardness match none of the presets, so a picker built from them starts
  // with no cell selected. The callbacks capture this, so the object must not be moved.
  explicit OgpTestPicker(double shortSide, double ratio = 0.015, double hardness = 0.5, double opacity = 1) {
    OgpBrushSettingsInputs in;
    in.radiusRatio = ratio;
    in.hardness = hardness;
    in.opacity = opacity;
    in.previewShortSide = shortSide;
    in.onRadiusRatioChanged = [this](double v) { ratios.push_back(v); };
    in.onHardnessChanged = [this](double v) { hardnesses.push_back(v); };
    in.onOpacityChanged = [this](double v) { opacities.push_back(v); };
    picker = std::make_unique<OgpBrushPicker>(std::move(in));
    picker->show();
  }

  // Numbers start at 1 while the cells are indexed from 0: the cell at index 8 is returned as 9. A
  // list is returned so that a test also notices two cells selected at once.
  std::vector<int> selectedPresets() const {
    std::vector<int> selected;
    for (std::size_t i = 0; i < picker->presetCells().size(); ++i) {
      if (picker->presetCells()[i]->selected()) selected.push_back(static_cast<int>(i) + 1);
    }
    return selected;
  }
};

QWidget& ogpTestTrack(const OgpLabeledSlider& row) { return *row.slider()->trackArea(); }

// One press and release at half the track's height. Two calls in a row at the same x make a double
// tap.
void ogpTestTap(QWidget& track, int x) {
  const QPoint at(x, track.height() / 2);
  QTest::mousePress(&track, Qt::LeftButton, {}, at);
  QTest::mouseRelease(&track, Qt::LeftButton, {}, at);
}

}  // namespace

TEST(OgpBrushPresetsTest, DiameterIsRoundedAndNeverBelowOne) {
  struct Case {
    double ratio, shortSide;
    int px;
  };
  // The diameter is twice the ratio times the short side: 2 × 0.015 × 2000 = 60. A result of 0.6
  // rounds up to 1, a preview of size 0 still gives 1, and the huge one is capped at 100000.
  for (const Case& c : {Case{0.015, 2000, 60}, Case{0.08, 2000, 320}, Case{0.001, 300, 1}, Case{0.001, 1000, 2},
                        Case{0.12, 1e9, 100000}, Case{0.02, 0, 1}}) {
    EXPECT_EQ(ogpBrushDiameterPx(c.ratio, c.shortSide), c.px) << c.ratio << " " << c.shortSide;
  }
}

TEST(OgpBrushPresetsTest, TooltipsNameSizeAndEdge) {
  struct Case {
    OgpBrushPreset preset;
    QString tooltip;
  };
  // Hardness from 0.99 up counts as hard and 0.01 or less as soft, with both limits included.
  // 0.011 is just above the lower one and reads as medium.
  for (const Case& c : {Case{{0.008, 1}, "32 px · 硬边"}, Case{{0.02, 0.5}, "80 px · 中等"},
                        Case{{0.045, 0}, "180 px · 柔边"}, Case{{0.08, 1}, "320 px · 硬边"},
                        Case{{0.02, 0.99}, "80 px · 硬边"}, Case{{0.02, 0.011}, "80 px · 中等"},
                        Case{{0.02, 0.01}, "80 px · 柔边"}}) {
    EXPECT_EQ(ogpBrushPresetTooltip(c.preset, 2000), c.tooltip);
    // The cell must show the same text as the function, so the two cannot drift apart.
    EXPECT_EQ(OgpBrushPresetCell(c.preset, 2000).toolTip(), c.tooltip);
  }
}

TEST(OgpBrushPresetsTest, LargerPresetsShowLargerTips) {
  // The smallest and the largest ratio give the ends of the range, 0.35 and 0.95 of the cell. The
  // comparisons below check that the presets between them keep their order.
  EXPECT_DOUBLE_EQ(ogpBrushPresetTipFraction(0.001), 0.35);
  EXPECT_DOUBLE_EQ(ogpBrushPresetTipFraction(0.12), 0.95);
  EXPECT_LT(ogpBrushPresetTipFraction(0.008), ogpBrushPresetTipFraction(0.02));
  EXPECT_LT(ogpBrushPresetTipFraction(0.045), ogpBrushPresetTipFraction(0.08));
}

TEST(OgpBrushOptionsBarTest, ButtonShowsTheDiameterAndTheSwitchOnlyForTheCloneStamp) {
  OgpCloneOptionsBar bar;
  bar.show();
  std::vector<bool> picks;
  OgpCloneOptionsBarInputs in;
  in.brush.previewShortSide = 2000;
  in.cloneStamp = false;
  in.onPickSourceChanged = [&picks](bool on) { picks.push_back(on); };
  bar.setInputs(in);
  // The brush ratio is left at its default, and 60 px at a short side of 2000 corresponds to
  // 0.015.
  EXPECT_EQ(bar.brushButton()->diameterPx(), 60);
  EXPECT_EQ(bar.brushButton()->size(), QSize(86, 27));
  EXPECT_FALSE(bar.pickSourceSwitch()->isVisible());

  in.cloneStamp = true;
  bar.setInputs(in);
  ASSERT_TRUE(bar.pickSourceSwitch()->isVisible());
  EXPECT_EQ(bar.pickSourceLabel()->text(), "设置取样点");
  // The click only reports the wish to set a source. The page answers by sending the inputs again,
  // as the next steps do.
  QTest::mouseClick(bar.pickSourceSwitch(), Qt::LeftButton);
  EXPECT_EQ(picks, std::vector<bool>{true});
  // The page turns it on, and off again once the click on the photo has set the source.
  in.pickSourceOnNextClick = true;
  bar.setInputs(in);
  EXPECT_TRUE(bar.pickSourceSwitch()->isChecked());
  in.pickSourceOnNextClick = false;
  bar.setInputs(in);
  EXPECT_FALSE(bar.pickSourceSwitch()->isChecked());
  EXPECT_EQ(picks, std::vector<bool>{true});  // the page's own changes are not reported back
}

TEST(OgpBrushOptionsBarTest, PressingTheButtonOpensThePickerWithTheBarsBrush) {
  OgpCloneOptionsBar bar;
  bar.move(400, 200);  // away from the screen's edges, which would push the flyout aside
  bar.show();
  OgpCloneOptionsBarInputs in;
  in.brush.previewShortSide = 2000;
  in.brush.radiusRatio = 0.08;
  in.brush.hardness = 1;
  in.brush.opacity = 0.4;
  bar.setInputs(in);
  // Null as long as no picker is open, so callers must check before using it.
  EXPECT_EQ(bar.openPicker(), nullptr);
  QTest::mouseClick(bar.brushButton(), Qt::LeftButton);
  OgpBrushPicker* picker = bar.openPicker();
  ASSERT_NE(picker, nullptr);
  EXPECT_DOUBLE_EQ(picker->ratio(), 0.08);
  EXPECT_DOUBLE_EQ(picker->opacity(), 0.4);
  EXPECT_EQ(picker->sizeRow()->valueLabel()->text(), "320 px");
  // Index 3 is the fourth preset, ratio 0.08 with hardness 1. The opacity of 0.4 plays no part in
  // the match.
  EXPECT_TRUE(picker->presetCells()[3]->selected());
  // Below the button, centred on it.
  const QRect button(bar.brushButton()->mapToGlobal(QPoint()), bar.brushButton()->size());
  // Both rectangles are in screen coordinates, because the picker opens outside the bar and their
  // local positions could not be compared.
  const QRect shown(picker->mapToGlobal(QPoint()), picker->size());
  EXPECT_GT(shown.top(), button.bottom());
  // The tolerance of 2 pixels allows for rounding when widths are halved.
  EXPECT_NEAR(shown.center().x(), button.center().x(), 2);
  bar.flyout().dismissIfOpen();
  EXPECT_EQ(bar.openPicker(), nullptr);
}

// A brush button at the window's right edge, as in the preview's toolbar: the picker moves left to stay
// whole inside the window, still below the button and under it.
TEST(OgpBrushOptionsBarTest, ThePickerOfAButtonAtTheWindowsRightEdgeStaysInsideTheWindow) {
  QWidget window;
  window.setGeometry(100, 100, 700, 400);
  auto* bar = new OgpCloneOptionsBar(&window);
  OgpCloneOptionsBarInputs in;
  in.brush.previewShortSide = 2000;
  bar->setInputs(in);
  // The bar needs its final size first, since the move below uses its width to place its right
  // side at the window's edge.
  bar->adjustSize();
  bar->move(window.width() - bar->width(), 10);
  window.show();
  // Positions on the screen are dependable only once the window is actually exposed.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTest::mouseClick(bar->brushButton(), Qt::LeftButton);
  OgpBrushPicker* picker = bar->openPicker();
  ASSERT_NE(picker, nullptr);
  // The top-level window that holds the picker is measured, not just the picker, so its whole
  // frame must fit.
  const QRect flyout = picker->window()->frameGeometry();
  EXPECT_TRUE(window.geometry().contains(flyout)) << flyout.x() << "," << flyout.y() << " " << flyout.width() << "×"
                                                  << flyout.height();
  const QRect button(bar->brushButton()->mapToGlobal(QPoint()), bar->brushButton()->size());
  EXPECT_GT(flyout.top(), button.bottom());
  // The flyout may move left only so far that it still reaches the button's right side.
  EXPECT_GE(flyout.right(), button.right());
  bar->flyout().dismissIfOpen();
}

TEST(OgpBrushPickerTest, RowsShowTheBrushWithTheirWidths) {
  OgpTestPicker t(2000, 0.015, 0.5, 0.55);
  EXPECT_EQ(t.picker->sizeRow()->caption()->text(), "大小");
  EXPECT_EQ(t.picker->sizeRow()->valueLabel()->text(), "60 px");
  EXPECT_EQ(t.picker->hardnessRow()->caption()->text(), "硬度");
  EXPECT_EQ(t.picker->hardnessRow()->valueLabel()->text(), "50%");
  EXPECT_EQ(t.picker->opacityRow()->caption()->text(), "不透明度");
  EXPECT_EQ(t.picker->opacityRow()->valueLabel()->text(), "55%");
  EXPECT_EQ(t.picker->sizeRow()->caption()->width(), 52);
  EXPECT_EQ(t.picker->sizeRow()->valueLabel()->width(), 44);
  // Five cells of 44 with four gaps of 8 take 252 of the 260 pixels. A sixth would need 304, hence
  // two rows of five.
  EXPECT_EQ(t.picker->width(), 260);
  EXPECT_EQ(t.picker->presetCells().size(), 10u);
  EXPECT_EQ(t.picker->presetCells()[0]->size(), QSize(44, 44));
  // Cells keep 8 pixels between them and wrap after the fifth.
  const auto& cells = t.picker->presetCells();
  // QRect::right() is the last pixel inside the rectangle, one less than x plus width, so a
  // further 1 is taken off to get the gap. The same holds for bottom() in the next check.
  EXPECT_EQ(cells[1]->x() - cells[0]->geometry().right() - 1, 8);
  EXPECT_EQ(cells[5]->y() - cells[0]->geometry().bottom() - 1, 8);
  EXPECT_EQ(cells[5]->x(), cells[0]->x());
  EXPECT_TRUE(t.selectedPresets().empty());
}

TEST(OgpBrushPickerTest, APresetSetsRatioAndHardnessAndKeepsTheOpacity) {
  // Ratio 0.02 with hardness 1 is the second preset. The ninth has the same ratio, so the hardness
  // must take part in the match as well.
  OgpTestPicker t(2000, 0.02, 1, 0.7);
  EXPECT_EQ(t.selectedPresets(), std::vector<int>{2});
  QTest::mouseClick(t.picker->presetCells()[8], Qt::LeftButton);  // (0.02, 0.5)
  EXPECT_EQ(t.selectedPresets(), std::vector<int>{9});
  // The ratio is reported even though it was 0.02 already: a preset sends both of its values,
  // whatever the brush had before.
  EXPECT_EQ(t.ratios, std::vector<double>{0.02});
  EXPECT_EQ(t.hardnesses, std::vector<double>{0.5});
  // A preset carries no opacity, so this callback stays silent and the 0.7 remains.
  EXPECT_TRUE(t.opacities.empty());
  EXPECT_DOUBLE_EQ(t.picker->opacity(), 0.7);
  EXPECT_EQ(t.picker->hardnessRow()->valueLabel()->text(), "50%");
  EXPECT_EQ(t.picker->opacityRow()->valueLabel()->text(), "70%");
}

TEST(OgpBrushPickerTest, SizeSliderAtItsLeftEndShowsOnePixel) {
  OgpTestPicker t(300);
  QWidget& track = ogpTestTrack(*t.picker->sizeRow());
  const QPoint start(track.width() / 2, track.height() / 2);
  QTest::mousePress(&track, Qt::LeftButton, {}, start);
  // A short first move starts the drag inside the track, before the next one goes far beyond its
  // left end.
  QTest::mouseMove(&track, QPoint(start.x() - 20, start.y()));
  QTest::mouseMove(&track, QPoint(-200, start.y()));
  QTest::mouseRelease(&track, Qt::LeftButton, {}, QPoint(-200, start.y()));
  ASSERT_FALSE(t.ratios.empty());
  // The position outside the track is limited to the smallest ratio. At a short side of 300 that
  // gives 2 × 0.001 × 300 = 0.6, which is shown as 1 px.
  EXPECT_DOUBLE_EQ(t.ratios.back(), 0.001);
  EXPECT_DOUBLE_EQ(t.picker->ratio(), 0.001);
  EXPECT_EQ(t.picker->sizeRow()->valueLabel()->text(), "1 px");
}

TEST(OgpBrushPickerTest, DoubleTapSetsEachSliderToItsMinimum) {
  OgpTestPicker t(2000, 0.05, 0.8, 0.9);
  // Each row points to its own list of reports, so the count of two below is not mixed with the
  // other sliders.
  struct Case {
    OgpLabeledSlider* row;
    const std::vector<double>* reports;
    double minimum;
  };
  // The minimum differs by row: hardness may reach 0, while opacity stops at 0.05, so the brush
  // never becomes fully transparent.
  for (const Case& c : {Case{t.picker->sizeRow(), &t.ratios, 0.001}, Case{t.picker->hardnessRow(), &t.hardnesses, 0},
                        Case{t.picker->opacityRow(), &t.opacities, 0.05}}) {
    QWidget& track = ogpTestTrack(*c.row);
    // Three quarters along the track lies well above the minimum, so reaching it must come from
    // the double tap and not from the position.
    ogpTestTap(track, track.width() * 3 / 4);
    ogpTestTap(track, track.width() * 3 / 4);
    // One report for each tap: the first sets the value under the pointer, the second completes
    // the double tap and sends the minimum.
    ASSERT_EQ(c.reports->size(), 2u) << c.row->caption()->text().toStdString();
    EXPECT_DOUBLE_EQ(c.reports->back(), c.minimum) << c.row->caption()->text().toStdString();
  }
  // The picker's own values must follow the reports, although no host sends them back to it here.
  EXPECT_DOUBLE_EQ(t.picker->ratio(), 0.001);
  EXPECT_DOUBLE_EQ(t.picker->hardness(), 0);
  EXPECT_DOUBLE_EQ(t.picker->opacity(), 0.05);
  EXPECT_EQ(t.picker->opacityRow()->valueLabel()->text(), "5%");
}
