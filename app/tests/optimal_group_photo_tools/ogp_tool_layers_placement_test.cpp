// The photo preview lays the repaint selection layer, the protection layer with its panel and the repaint
// panel over its viewport while their tools are active, and hides them under other tools.
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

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
