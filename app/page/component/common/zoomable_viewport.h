// Shows content of a known size (as a rule a photo), fitted at first, then zoomed with the wheel, trackpad
// scrolling and pinches around the pointer and panned by dragging. Overlays added with addOverlay cover the
// whole viewport and line up with the content through the reported transform.
#pragma once

#include <QCursor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

#include "app_export.h"
#include "page/component/common/zoomable_viewport_state.h"

class APP_EXPORT ZoomableViewport : public QWidget {
  Q_OBJECT

 public:
  // Paints the content in content units; the viewport has already applied its mapping and clip.
  using ContentPainter = std::function<void(QPainter& painter, QSizeF contentSize)>;

  explicit ZoomableViewport(QWidget* parent = nullptr);

  void setContentSize(QSizeF contentSize);
  void setContentPainter(ContentPainter painter);
  // Shows an image as the content, at its pixel size.
  void setImage(QImage image);
  // A different key (an image path, a hash, a counter) refits the view.
  void setFitKey(const QVariant& fitKey);
  void setPanEnabled(bool enabled);
  // Shown over the whole viewport while panning is enabled.
  void setPanCursor(std::optional<QCursor> cursor);
  // Zoom bounds of this view (by default the fit-relative floor and the common ceiling).
  void setScaleLimits(double min, double max) { _state.setScaleLimits(min, max); }
  void setFitRelativeScaleLimits(double min, double max) { _state.setFitRelativeScaleLimits(min, max); }
  void setPanMargin(double margin) { _state.setPanMargin(margin); }
  // The widget is kept covering the viewport, above the content.
  void addOverlay(QWidget* overlay);
  // The widget is kept on the content's rectangle in the viewport (content size × scale at the offset),
  // under the overlays; it paints the content itself, scaled to its size. Input it ignores reaches the viewport.
  void setContentWidget(QWidget* content);

  // Fits the content again and follows the fit on resizes until the next zoom or pan.
  void fitToViewport();
  // Pans by `delta`, as a drag would; for hosts whose overlay captures the drags.
  void applyPanDelta(QPointF delta);

  const ZoomableViewportState& state() const { return _state; }
  std::optional<ZoomableViewportTransform> transform() const { return _state.transform(); }

 Q_SIGNALS:
  // After the frame in which the scale may have changed.
  void scaleChanged(double scale);
  // After the frame, when the mapping moved more than the screen can show.
  void transformChanged(const ZoomableViewportTransform& transform);
  void panActiveChanged(bool active);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void relayout();
  void apply(const ZoomableViewportEffects& effects);
  void reportScaleAfterFrame();
  void scheduleTransformReport();
  void emitTransformNow();
  void updateCursor();
  void placeContentWidget();

  ZoomableViewportState _state;
  ContentPainter _painter;
  std::optional<QCursor> _panCursor;
  std::optional<QPointF> _dragPosition;
  double _pinchScale = 1.0;
  bool _transformReportScheduled = false;
  QList<QPointer<QWidget>> _overlays;
  QPointer<QWidget> _content;
};
