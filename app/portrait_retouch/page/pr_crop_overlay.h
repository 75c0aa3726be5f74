// The crop overlay over the preview: dims the surround, resizes the rectangle by its corners and edges,
// moves it from inside and straightens the photo from outside. Each drag move is sent as an "overlay"
// crop update; the panel's updates come back the same way. Mirrors and turns are never touched.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <optional>

#include "app_export.h"
#include "portrait_retouch/page/pr_crop_events.h"
#include "portrait_retouch/page/pr_crop_overlay_geometry.h"
#include "utils/event_bus.h"

class APP_EXPORT PrCropOverlay : public QWidget {
  Q_OBJECT

 public:
  PrCropOverlay(QRectF imageBox, PrCropRect crop, double angle, EventBus& bus, QWidget* parent = nullptr);
  ~PrCropOverlay() override;

  void setImageBox(QRectF imageBox);
  // New crop inputs replace the working values only when one of the five changed.
  void setCropInputs(PrCropRect crop, double angle);
  const PrCropRect& working() const { return _crop; }
  double angle() const { return _angle; }
  QRectF cropScreenRect() const;
  PrCropHandle hoverHandle() const { return _hoverHandle; }
  // Where the rotate icon is drawn, while it is.
  std::optional<QPointF> rotateIconCentre() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void onHover(QPointF position);
  void onPanUpdate(QPointF position);
  void emitCropUpdate();
  void onCropRectUpdate(const QVariant& payload);

  QRectF _imageBox;
  PrCropRect _crop;
  double _angle;
  PrCropRect _inputCrop;
  double _inputAngle;
  EventBus& _bus;
  PrCropHandle _activeHandle = PrCropHandle::None;
  PrCropHandle _hoverHandle = PrCropHandle::None;
  std::optional<QPointF> _dragStart;
  std::optional<QPointF> _pointer;
  PrCropRect _dragStartCrop;
  double _dragStartAngle = 0;
  EventSubscription _onCropRectUpdate;
};
