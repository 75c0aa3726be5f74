// The eraser's protection layer over the photo: it draws the photo's protection regions, lets the user
// drag out a new one once a shape is chosen, and keeps the protection panel at its top left. The panel is
// a sibling of the layer, so it keeps working while the layer lets the pointer through.
#pragma once

#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/preview/ogp_retouch_painters.h"
#include "optimal_group_photo/tools/ogp_eraser_protection_panel.h"
#include "optimal_group_photo/tools/ogp_rect_drag_surface.h"

struct OgpEraserProtectionOverlayInputs {
  int width = 0;  // the photo's preview size
  int height = 0;
  std::optional<ZoomableViewportTransform> viewportTransform;
  std::optional<OgpEraserProtectionShape> shape;
  std::vector<OgpEraserProtectionRegion> regions;
  std::function<void(std::optional<OgpEraserProtectionShape>)> onShape;
  std::function<void(OgpEraserProtectionShape, QRectF)> onAddRegion;
  std::function<void(std::int64_t regionId)> onRemoveRegion;
  // A shape is chosen, Space is not held and the photo is not compared with its original.
  bool drawingEnabled = false;
  std::function<void(QWheelEvent*)> onWheel;
};

class APP_EXPORT OgpEraserProtectionOverlay : public OgpRectDragSurface {
  Q_OBJECT

 public:
  static constexpr double kMinRegionSide = 12;
  static constexpr QPoint kPanelOffset{12, 10};

  explicit OgpEraserProtectionOverlay(QWidget* parent = nullptr);
  ~OgpEraserProtectionOverlay() override;

  void setInputs(OgpEraserProtectionOverlayInputs inputs);
  const OgpEraserProtectionOverlayInputs& inputs() const { return _in; }
  OgpEraserProtectionPanel* panel() const { return _panel; }
  // What the region layer draws now.
  OgpEraserProtectionPaint paint() const;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void _placePanel();

  OgpEraserProtectionOverlayInputs _in;
  QPointer<OgpEraserProtectionPanel> _panel;
};
