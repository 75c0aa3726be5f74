/*
 * Builds a fresh parameter set from the controller's settings on each call and keeps no state. The
 * unit caps and the font size derive from the clamped preview size, so a missing size of 0 counts
 * as 1 pixel.
 */
#include "photo_tools/page/wm_tool_layer_params.h"

#include <algorithm>
#include <cmath>

#include "photo_tools/controller/watermark_tool_controller.h"
#include "photo_tools/data/wm_tool_sizing.h"

namespace {

// The engine keeps this free space between the nine-grid unit and the photo's edges.
constexpr double kEdgeMargin = 16;
constexpr int kMaxSide = 200000;
const QString kWatermarkFile = QStringLiteral("wm_custom.png");

}  // namespace

QSize wmToolPreviewSize(const WatermarkToolController& controller) {
  return {std::clamp(controller.previewWidth(), 1, kMaxSide), std::clamp(controller.previewHeight(), 1, kMaxSide)};
}

PpWatermarkLayerParams wmToolLayerParams(const WatermarkToolController& controller) {
  const PtWmToolSettings& settings = controller.settings();
  const QSize photo = wmToolPreviewSize(controller);
  const bool image = settings.wmType == 1;
  PpWatermarkVisualConfig config;
  config.wmEnabled = 1;
  config.wmType = settings.wmType;
  config.wmLayout = settings.wmLayout;
  config.wmGridIndex = settings.wmGridIndex;
  config.wmOpacity = settings.wmOpacity;
  config.wmText = settings.wmText;
  config.wmTextColor = settings.wmTextColor;
  if (image) config.wmImageFile = kWatermarkFile;
  // Only a picture is scaled through the caps: a cap of 300 at 50 percent becomes 150. Text keeps
  // the full cap and gets its size from fontSize below.
  const double scale = image ? settings.imageScalePercent / 100.0 : 1.0;
  PpWatermarkLayerParams params;
  params.config = config;
  params.imageDir = controller.workDir();
  params.imageEpoch = controller.wmImageEpoch();
  params.gridUnitCap = wmToolGridUnitMaxPx(photo.width(), photo.height()) * scale;
  params.tiledUnitCap = wmToolTiledUnitMaxPx(photo.width(), photo.height()) * scale;
  params.edgePadding = kEdgeMargin;
  // The shorter side sets the text size, so a 4000 by 3000 photo and its upright twin get the same
  // font.
  params.fontSize = wmToolTextFontPxFromMinSide(std::min(photo.width(), photo.height()), settings.fontSizeLogical);
  params.textShadow = false;
  // The engine writes regular-weight text cut to its inked pixels.
  params.textWeight = QFont::Normal;
  params.inkBoxText = true;
  // The setting is in degrees, the layer's value in radians: 90 becomes about 1.571.
  params.rotation = settings.angleDeg * M_PI / 180.0;
  return params;
}
