// The pan and zoom state of a zoomable viewport, without a screen: the fit on layout, the rules that keep
// the content in view, pointer zoom, drags, and which transform is worth reporting. The widget feeds it
// sizes and input and performs the reports it asks for.
#pragma once

#include <QPointF>
#include <QSizeF>
#include <QVariant>

#include <optional>

#include "app_export.h"
#include "page/component/common/zoomable_viewport_transform.h"
#include "utils/preview_zoom_pointer.h"

inline constexpr double kZoomableMaxScale = 10.0;

// The scale at which the whole content fits (letterboxed on one axis); 1 for empty content.
APP_EXPORT double zoomableFitScale(QSizeF viewport, QSizeF content);
// The zoom floor: 5 % of the natural size, or the fit when that is smaller.
APP_EXPORT double zoomableMinScale(double fitScale);
APP_EXPORT QPointF zoomableCenterOffset(QSizeF viewport, QSizeF content, double scale);
// Content larger than the viewport shows no gap at an edge; smaller content stays wholly inside. A `margin`
// widens both bounds of each axis by that many viewport units.
APP_EXPORT QPointF zoomableClampPanOffset(QPointF offset, QSizeF viewport, QSizeF content, double scale,
                                          double margin = 0);

// What the widget must do after a state change.
struct ZoomableViewportEffects {
  bool changed = false;        // repaint
  bool reportScale = false;    // report the scale after the frame
  bool panStarted = false;     // tell the host a pan drag became active
  bool panEnded = false;       // tell the host the pan drag ended

  ZoomableViewportEffects& operator|=(const ZoomableViewportEffects& other);
};

class APP_EXPORT ZoomableViewportState {
 public:
  explicit ZoomableViewportState(QSizeF contentSize = {}, QVariant fitKey = {});

  // A content of another size is fitted again at the next layout while the view follows the fit (the user
  // has not zoomed or panned since); true then.
  bool setContentSize(QSizeF contentSize);
  // A different key refits at the next layout and reports the transform even if it did not change.
  bool setFitKey(const QVariant& fitKey);
  // Turning panning off ends an active pan drag.
  ZoomableViewportEffects setPanEnabled(bool enabled);
  void setHasPanCursor(bool hasPanCursor) { _hasPanCursor = hasPanCursor; }
  // Fixed zoom bounds in place of the fit-relative floor and the default ceiling.
  void setScaleLimits(double min, double max) { _limits = ScaleLimits{min, max, false}; }
  // Zoom bounds as multiples of the fit scale, so they follow the viewport's size.
  void setFitRelativeScaleLimits(double min, double max) { _limits = ScaleLimits{min, max, true}; }
  // How far (viewport units) a pan may take the content past the bounds that keep it in view.
  void setPanMargin(double margin) { _panMargin = margin; }

  // One layout pass at the given viewport size.
  ZoomableViewportEffects layout(QSizeF viewportSize);
  // Fits at the next layout and follows the fit on resizes from then on.
  void fitToViewport();
  // Pans by `delta` (viewport units); nothing before the first layout, without panning or for (0, 0).
  ZoomableViewportEffects applyPanDelta(QPointF delta);
  ZoomableViewportEffects applyWheelZoom(QPointF pointer, double dy);
  ZoomableViewportEffects applyPinchZoom(QPointF pointer, double factor);
  // A drag (gestureScale 1) or a pinch over the viewport: `focalDelta` is the move since the last update.
  ZoomableViewportEffects gestureUpdate(QPointF focalPoint, QPointF focalDelta, double gestureScale);
  ZoomableViewportEffects gestureEnd();

  // The transform to report now, or none when it near-equals the last one reported (or before layout).
  std::optional<ZoomableViewportTransform> takeTransformReport();
  std::optional<ZoomableViewportTransform> transform() const;

  double scale() const { return _scale; }
  QPointF offset() const { return _offset; }
  double fitScale() const { return _fitScale; }
  double minScale() const;
  double maxScale() const;
  double panMargin() const { return _panMargin; }
  const std::optional<QSizeF>& viewportSize() const { return _viewportSize; }
  QSizeF contentSize() const { return _contentSize; }
  bool autoFit() const { return _autoFit; }
  bool panEnabled() const { return _panEnabled; }
  bool panActive() const { return _panActive; }
  PreviewPanZoomScaleTracker& scaleTracker() { return _scaleTracker; }

 private:
  void fit(QSizeF viewport);
  QPointF clampPan(QPointF offset, double scale) const;
  ZoomableViewportEffects adopt(const std::optional<PreviewZoom>& zoom);

  QSizeF _contentSize;
  QVariant _fitKey;
  bool _panEnabled = true;
  bool _hasPanCursor = false;
  double _scale = 1.0;
  QPointF _offset;
  double _fitScale = 1.0;
  std::optional<QSizeF> _viewportSize;
  bool _fitPending = true;
  bool _autoFit = true;
  std::optional<ZoomableViewportTransform> _lastEmitted;
  bool _panActive = false;
  PreviewPanZoomScaleTracker _scaleTracker;
  double _panMargin = 0;
  struct ScaleLimits {
    double min;
    double max;
    bool relativeToFit;
  };
  std::optional<ScaleLimits> _limits;
};
