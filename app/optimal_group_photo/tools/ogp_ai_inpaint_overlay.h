// The AI repaint tool's layer over the photo: the user drags out the rectangle to repaint, sees it
// highlighted, drags again to replace it and clears it with a right-click. While a repaint runs the
// selection is locked and the label says so.
#pragma once

#include <functional>
#include <optional>

#include "app_export.h"
#include "optimal_group_photo/preview/ogp_retouch_painters.h"
#include "optimal_group_photo/service/ogp_inpaint_rect_geometry.h"
#include "optimal_group_photo/tools/ogp_rect_drag_surface.h"

class QLabel;

struct OgpAiInpaintOverlayInputs {
  int width = 0;  // the photo's preview size
  int height = 0;
  std::optional<ZoomableViewportTransform> viewportTransform;
  std::optional<OgpEdgeRect> selection;  // preview pixels, of the current photo
  std::function<void(std::optional<OgpEdgeRect>)> onSelection;
  bool enabled = false;  // Space is not held and no repaint runs
  bool running = false;
  std::function<void(QWheelEvent*)> onWheel;
};

// "重绘中，选区已锁定" while running, "拖动框选需要 AI 重绘的区域" without a selection, else
// "拖动可重新框选，右键取消".
APP_EXPORT QString ogpAiInpaintOverlayLabel(bool running, bool hasSelection);

class APP_EXPORT OgpAiInpaintOverlay : public OgpRectDragSurface {
  Q_OBJECT

 public:
  static constexpr double kMinSelectionSide = 48;

  explicit OgpAiInpaintOverlay(QWidget* parent = nullptr);

  void setInputs(OgpAiInpaintOverlayInputs inputs);
  const OgpAiInpaintOverlayInputs& inputs() const { return _in; }
  QLabel* label() const { return _label; }
  // What the selection layer draws now: the live drag, else the confirmed selection.
  OgpAiInpaintSelectionPaint paint() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  OgpAiInpaintOverlayInputs _in;
  QLabel* _label = nullptr;
};
