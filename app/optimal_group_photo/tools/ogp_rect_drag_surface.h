// A layer over the photo's viewport on which the user drags out a rectangle of the photo: the primary
// button drags, the secondary button cancels a drag or, without one, asks to leave. A finished drag is
// mapped into preview pixels, cut at the photo's edges, dropped when smaller than the minimum either way
// and snapped to whole pixels. While drawing is off the layer lets the pointer through to what lies below.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QWidget>

#include <functional>
#include <optional>

#include "app_export.h"
#include "page/component/common/zoomable_viewport_transform.h"

class QWheelEvent;

// The drag from `a` to `b` (viewport points) as a snapped rectangle in preview pixels of a `size` photo;
// none without a transform or when a side is under `minSide` after the cut.
APP_EXPORT std::optional<QRectF> ogpDragToSnappedRect(QPointF a, QPointF b, QSize size,
                                                      const std::optional<ZoomableViewportTransform>& transform,
                                                      double minSide);
// A preview-pixel rectangle in viewport coordinates.
APP_EXPORT QRectF ogpRectInViewport(const QRectF& rect, const ZoomableViewportTransform& transform);

struct OgpRectDragRules {
  QSize photoSize;  // preview pixels
  std::optional<ZoomableViewportTransform> transform;
  double minSide = 1;
  bool drawing = false;
  std::function<void(QRectF)> onRect;  // a finished drag, snapped
  std::function<void()> onSecondaryWithoutDrag;
  std::function<void(QWheelEvent*)> onWheel;  // the page zooms the viewport with it
};

class APP_EXPORT OgpRectDragSurface : public QWidget {
  Q_OBJECT

 public:
  explicit OgpRectDragSurface(QWidget* parent = nullptr);

  void setRules(OgpRectDragRules rules);
  const OgpRectDragRules& rules() const { return _rules; }
  bool dragging() const { return _start.has_value(); }
  // The live drag in viewport coordinates, ordered; none without a drag.
  std::optional<QRectF> liveDrag() const;
  // The photo's rectangle in the viewport cut to this layer; none without a transform.
  std::optional<QRectF> clipArea() const;

 Q_SIGNALS:
  void dragChanged();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void _cancelDrag();
  void _confirmDrag();

  OgpRectDragRules _rules;
  std::optional<QPointF> _start;
  std::optional<QPointF> _current;
};
