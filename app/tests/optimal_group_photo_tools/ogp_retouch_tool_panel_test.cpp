// The retouch tool strip: its buttons with and without AI repaint, their veils and icon colours, and clicks.
#include <QApplication>
#include <QEnterEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

#include "optimal_group_photo/tools/ogp_retouch_tool_button.h"
#include "optimal_group_photo/tools/ogp_retouch_tool_panel.h"

namespace {

// Drives the retouch panel through setInputs and Qt events, then reads the outcome from its
// buttons. The inputs choose the active tool, the callback for clicks and whether AI repaint is
// offered. Hover is faked by ogpTestHover, so the real pointer plays no part. Tooltips and clicks
// are collected in the order of panel.buttons(), so the expected lists check the order of the
// tools as well.
std::vector<QString> ogpTestTooltips(const OgpRetouchToolPanel& panel) {
  std::vector<QString> tips;
  for (const auto& [tool, button] : panel.buttons()) tips.push_back(button->toolTip());
  return tips;
}

// sendEvent delivers before it returns, so the events can live on the stack and the button's state
// can be read straight after.
void ogpTestHover(QWidget& widget, bool in) {
  if (in) {
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), widget.mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(&widget, &enter);
  } else {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&widget, &leave);
  }
}

}  // namespace

TEST(OgpRetouchToolPanelTest, StripHoldsTheAiButtonOnlyWhenOffered) {
  OgpRetouchToolPanel panel;
  // Read before any setInputs: a new panel already has its four buttons and one divider.
  EXPECT_EQ(ogpTestTooltips(panel), (std::vector<QString>{"换脸", "仿制图章", "橡皮擦", "模糊"}));
  EXPECT_EQ(panel.dividerCount(), 1);
  EXPECT_EQ(panel.buttonFor(OgpRetouchTool::aiInpaint), nullptr);

  panel.setInputs({.tool = OgpRetouchTool::eraser, .onSelect = {}, .aiInpaintOffered = true});
  EXPECT_EQ(ogpTestTooltips(panel), (std::vector<QString>{"换脸", "仿制图章", "橡皮擦", "模糊", "AI重绘"}));
  EXPECT_EQ(panel.dividerCount(), 2);
  ASSERT_NE(panel.buttonFor(OgpRetouchTool::aiInpaint), nullptr);
  EXPECT_FALSE(panel.buttonFor(OgpRetouchTool::aiInpaint)->icon().has_value());

  // Withdrawing the offer must take away both the button and the divider that came with it.
  panel.setInputs({.tool = OgpRetouchTool::eraser, .onSelect = {}, .aiInpaintOffered = false});
  EXPECT_EQ(panel.buttons().size(), 4u);
  EXPECT_EQ(panel.dividerCount(), 1);
}

TEST(OgpRetouchToolPanelTest, OnlyTheActiveToolIsSelectedAndEveryButtonIsEnabled) {
  OgpRetouchToolPanel panel;
  panel.setInputs({.tool = OgpRetouchTool::blur, .onSelect = {}, .aiInpaintOffered = true});
  for (const auto& [tool, button] : panel.buttons()) {
    // Compares in both directions: blur must be selected and the other four must not.
    EXPECT_EQ(button->selected(), tool == OgpRetouchTool::blur);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
  }
}

TEST(OgpRetouchToolPanelTest, VeilAndIconColourFollowHoverAndSelection) {
  struct Case {
    bool hovered;
    bool selected;
    double veil;
    QColor glyph;
  };
  const QColor grey(0x8C, 0x8C, 0x8C);
  // The veil is looked up per state, not added up: hover gives 0.06 and selection 0.12, but both
  // together give 0.16, not 0.18. The glyph is grey only when neither applies.
  for (const Case& c : {Case{true, true, 0.16, Qt::white}, Case{true, false, 0.06, Qt::white},
                        Case{false, true, 0.12, Qt::white}, Case{false, false, 0, grey}}) {
    // A new panel for each case, so hover from the case before cannot carry over.
    OgpRetouchToolPanel panel;
    // One tool is active in either case, so the unselected cases make select active to leave the
    // clone stamp off.
    const OgpRetouchTool tool = c.selected ? OgpRetouchTool::cloneStamp : OgpRetouchTool::select;
    panel.setInputs({.tool = tool, .onSelect = {}, .aiInpaintOffered = false});
    OgpRetouchToolButton* button = panel.buttonFor(OgpRetouchTool::cloneStamp);
    ogpTestHover(*button, c.hovered);
    EXPECT_DOUBLE_EQ(button->veilOpacity(), c.veil) << c.hovered << c.selected;
    EXPECT_EQ(button->glyphColour(), c.glyph) << c.hovered << c.selected;
  }
}

TEST(OgpRetouchToolPanelTest, HoverLeavesWithThePointer) {
  OgpRetouchToolPanel panel;
  OgpRetouchToolButton* button = panel.buttonFor(OgpRetouchTool::eraser);
  ogpTestHover(*button, true);
  EXPECT_TRUE(button->hovered());
  ogpTestHover(*button, false);
  EXPECT_FALSE(button->hovered());
  // The veil returns to 0 only because the eraser is not the active tool; a selected button would
  // keep 0.12.
  EXPECT_DOUBLE_EQ(button->veilOpacity(), 0);
}

TEST(OgpRetouchToolPanelTest, ClicksReportTheirToolEvenWhenActive) {
  std::vector<OgpRetouchTool> picked;
  OgpRetouchToolPanel panel;
  panel.setInputs({.tool = OgpRetouchTool::select,
                   .onSelect = [&picked](OgpRetouchTool tool) { picked.push_back(tool); },
                   .aiInpaintOffered = true});
  panel.show();
  // The callback only records and never calls setInputs, so the button list is not changed while
  // the loop walks it. Select is active throughout and must still report its click.
  for (const auto& [tool, button] : panel.buttons()) QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(picked, (std::vector<OgpRetouchTool>{OgpRetouchTool::select, OgpRetouchTool::cloneStamp,
                                                 OgpRetouchTool::eraser, OgpRetouchTool::blur,
                                                 OgpRetouchTool::aiInpaint}));
}
