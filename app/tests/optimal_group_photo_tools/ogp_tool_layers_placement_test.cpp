// The photo preview lays the repaint selection layer, the protection layer with its panel and the repaint
// panel over its viewport while their tools are active, and hides them under other tools.
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include "optimal_group_photo/page/detail/ogp_detail_tool_layers.h"
#include "optimal_group_photo/preview/ogp_image_face_overlay.h"
#include "optimal_group_photo/tools/ogp_ai_inpaint_overlay.h"
#include "optimal_group_photo/tools/ogp_ai_inpaint_panel.h"
#include "optimal_group_photo/tools/ogp_eraser_protection_overlay.h"
#include "page/component/common/zoomable_viewport.h"

namespace {

// No preview files: the layers are placed without a decoded photo.
OgpPackedFileLoader ogpNoFiles() {
  return [](QString, int, int) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; };
}

}  // namespace

TEST(OgpToolLayersPlacementTest, LayersCoverTheViewportOnlyUnderTheirTools) {
  OgpImageFaceOverlay preview(ogpNoFiles());
  preview.resize(900, 600);
  preview.show();
  auto selection = std::make_unique<OgpAiInpaintOverlay>();
  auto protection = std::make_unique<OgpEraserProtectionOverlay>();
  auto panel = std::make_unique<OgpAiInpaintPanel>();
  QPointer<OgpAiInpaintOverlay> selectionLayer = selection.get();
  QPointer<OgpEraserProtectionOverlay> protectionLayer = protection.get();

  OgpImageFaceOverlayInputs in;
  in.faces = std::make_shared<const std::vector<OgpFaceModel>>();
  in.aiInpaintOverlay = selection.release();
  in.eraserProtectionOverlay = protection.release();
  in.aiInpaintPanel = panel.release();
  in.tool = OgpRetouchTool::eraser;
  in.retouchToolActive = true;
  preview.setInputs(in);
  QWidget* area = preview.viewport()->parentWidget();
  ASSERT_EQ(protectionLayer->parentWidget(), area);
  EXPECT_EQ(protectionLayer->geometry(), preview.viewport()->geometry());
  EXPECT_TRUE(protectionLayer->isVisible());
  EXPECT_EQ(protectionLayer->panel()->parentWidget(), area);
  EXPECT_TRUE(protectionLayer->panel()->isVisible());
  EXPECT_EQ(protectionLayer->panel()->pos(), protectionLayer->pos() + OgpEraserProtectionOverlay::kPanelOffset);
  EXPECT_FALSE(selectionLayer->isVisible());

  in.tool = OgpRetouchTool::aiInpaint;
  preview.setInputs(in);
  EXPECT_FALSE(protectionLayer->isVisible());
  EXPECT_FALSE(protectionLayer->panel()->isVisible());
  ASSERT_EQ(selectionLayer->parentWidget(), area);
  EXPECT_TRUE(selectionLayer->isVisible());
  EXPECT_EQ(selectionLayer->geometry(), preview.viewport()->geometry());
  // The repaint panel lies above the selection layer at the right edge.
  const QPoint onPanel = in.aiInpaintPanel->geometry().center();
  EXPECT_EQ(in.aiInpaintPanel->geometry().right(), area->rect().right());
  QWidget* hit = area->childAt(onPanel);
  EXPECT_TRUE(hit == in.aiInpaintPanel || in.aiInpaintPanel->isAncestorOf(hit));

  in.tool = OgpRetouchTool::select;
  preview.setInputs(in);
  EXPECT_FALSE(selectionLayer->isVisible());
  EXPECT_FALSE(protectionLayer->isVisible());
}

// As the page hands them over: each tool's inputs carry only that tool's layers, so a layer the inputs no
// longer carry must still go when its tool does, and no hint may lie over the panel that stays.
TEST(OgpToolLayersPlacementTest, SwitchingToolsLeavesOnlyTheNewToolsLayersOnScreen) {
  OgpImageFaceOverlay preview(ogpNoFiles());
  preview.resize(900, 600);
  preview.show();
  QWidget owner;  // where the page keeps the layers while no tool takes them
  auto* selection = new OgpAiInpaintOverlay(&owner);
  auto* protection = new OgpEraserProtectionOverlay(&owner);
  auto* panel = new OgpAiInpaintPanel(&owner);
  struct Step {
    OgpRetouchTool tool;
    bool repaintLayers;
    bool protectionLayer;
  };
  const Step steps[] = {{OgpRetouchTool::eraser, false, true},   {OgpRetouchTool::aiInpaint, true, false},
                        {OgpRetouchTool::cloneStamp, false, false}, {OgpRetouchTool::eraser, false, true},
                        {OgpRetouchTool::blur, false, false},      {OgpRetouchTool::aiInpaint, true, false},
                        {OgpRetouchTool::select, false, false}};
  for (const Step& step : steps) {
    SCOPED_TRACE(static_cast<int>(step.tool));
    OgpImageFaceOverlayInputs in;
    in.faces = std::make_shared<const std::vector<OgpFaceModel>>();
    in.tool = step.tool;
    in.retouchToolActive = step.tool != OgpRetouchTool::select;
    if (step.repaintLayers) {
      in.aiInpaintOverlay = selection;
      in.aiInpaintPanel = panel;
    }
    if (step.protectionLayer) in.eraserProtectionOverlay = protection;
    preview.setInputs(in);
    EXPECT_EQ(selection->isVisible(), step.repaintLayers);
    EXPECT_EQ(panel->isVisible(), step.repaintLayers);
    EXPECT_EQ(protection->isVisible(), step.protectionLayer);
    EXPECT_EQ(protection->panel()->isVisible(), step.protectionLayer);
    const QLabel* hint = preview.spacePanHint();
    if (hint->isVisible() && panel->isVisible()) {
      EXPECT_FALSE(hint->geometry().intersects(panel->geometry())) << "the pan hint lies over the repaint panel";
    }
  }
}

// The page keeps the layers as hidden children until a tool takes them: a page with no tool active, or no
// photo at all, shows none of them, the protection panel included.
TEST(OgpToolLayersPlacementTest, ThePagesLayersStayHiddenUntilAToolTakesThem) {
  QWidget page;
  page.resize(900, 600);
  OgpDetailToolLayers layers(page, {});
  page.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  for (QWidget* child : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    SCOPED_TRACE(child->metaObject()->className());
    EXPECT_FALSE(child->isVisible());
  }
  EXPECT_FALSE(layers.eraserOverlay()->panel()->isVisible());
}
