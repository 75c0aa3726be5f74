// The preview's pan and zoom: the fit to the viewport, a pending refit, following the viewport while fitted,
// keeping the centre point on a resize after a manual zoom, and the wheel and pinch zooms about the pointer.
#pragma once

#include <QPointF>
#include <QSizeF>

#include <optional>

#include "app_export.h"
#include "utils/preview_zoom_pointer.h"

class APP_EXPORT PrPreviewViewport {
 public:
  double scale() const { return _scale; }
  QPointF offset() const { return _offset; }
  double fitScale() const { return _fitScale; }
  bool autoFit() const { return _autoFit; }
  bool refitPending() const { return _refitPending; }

  // Fit and centre at the next layout, and follow the viewport from then on.
  void requestRefit();
  // One layout; without content nothing changes (a pending refit waits). What the frame draws with follows.
  void layout(QSizeF viewport, std::optional<QSizeF> content);
  // The scale and offset to draw this frame with.
  double drawScale() const { return _refitPending ? _fitScale : _scale; }
  QPointF drawOffset() const;

  void wheelZoom(QPointF pointer, double dy);
  void pinchZoom(QPointF pointer, double factor);
  // A trackpad pan-zoom update: its pan zooms as a wheel, its cumulative scale as pinch steps.
  void panZoomStart() { _tracker.onStart(); }
  void panZoomUpdate(QPointF pointer, QPointF panDelta, double cumulativeScale);
  // A drag moved the picture by `movement`: it stays within the viewport's bounds and leaves the fit.
  void dragPan(QPointF movement);
  // 0 fits; another percentage sets that scale, centred.
  void selectScale(double percent);

 private:
  QPointF _centred(double scale) const;
  QPointF _clamped(QPointF offset, double scale) const;
  void _apply(const std::optional<PreviewZoom>& zoom);

  double _scale = 1.0;
  QPointF _offset;
  double _fitScale = 1.0;
  std::optional<QSizeF> _lastViewport;
  std::optional<QSizeF> _content;
  bool _refitPending = false;
  bool _autoFit = true;
  PreviewPanZoomScaleTracker _tracker;
};
