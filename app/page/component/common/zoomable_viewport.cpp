/*
 * Turns Qt input, resizes and paints into calls on one ZoomableViewportState and carries out the
 * effects it returns. Input changes the state first, then goes through apply, which repaints,
 * moves the content widget and raises signals. Reports of the transform are mostly queued until
 * control is back in the event loop, so a burst of input gives one report. The state knows no
 * viewport size until relayout has passed it one, and zooms and direct pans before that do
 * nothing.
 */
#include "page/component/common/zoomable_viewport.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>

ZoomableViewport::ZoomableViewport(QWidget* parent) : QWidget(parent) {}

void ZoomableViewport::setContentSize(QSizeF contentSize) {
  const bool refit = _state.setContentSize(contentSize);
  update();
  placeContentWidget();
  // Only a view that still follows its fit is refitted; after a zoom or pan the scale and offset
  // stay as they are.
  if (refit) relayout();
}

void ZoomableViewport::setContentPainter(ContentPainter painter) {
  _painter = std::move(painter);
  update();
}

void ZoomableViewport::setImage(QImage image) {
  setContentSize(image.size());
  // The closure owns the image, so the caller's copy may go. Drawing at (0, 0) is right because
  // paintEvent has already moved and scaled the painter.
  setContentPainter([image = std::move(image)](QPainter& painter, QSizeF) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QPointF(0, 0), image);
  });
}

void ZoomableViewport::setFitKey(const QVariant& fitKey) {
  if (_state.setFitKey(fitKey)) relayout();
}

void ZoomableViewport::setPanEnabled(bool enabled) {
  apply(_state.setPanEnabled(enabled));
  updateCursor();
}

void ZoomableViewport::setPanCursor(std::optional<QCursor> cursor) {
  _panCursor = std::move(cursor);
  // The state needs to know this because only with a pan cursor does it mark a drag as active and
  // later report its end.
  _state.setHasPanCursor(_panCursor.has_value());
  updateCursor();
}

void ZoomableViewport::addOverlay(QWidget* overlay) {
  overlay->setParent(this);
  overlay->setGeometry(rect());
  overlay->show();
  overlay->raise();
  // Held through QPointer: an overlay deleted elsewhere turns null and resizeEvent skips it.
  _overlays.append(overlay);
}

void ZoomableViewport::setContentWidget(QWidget* content) {
  _content = content;
  content->setParent(this);
  content->show();
  content->lower();
  placeContentWidget();
}

void ZoomableViewport::placeContentWidget() {
  if (!_content || !_state.viewportSize()) return;
  const QSizeF scaled = _state.contentSize() * _state.scale();
  // Rounds outward to whole pixels: a left edge of 0.5 and a right edge of 99.7 give 0 to 100, so
  // no fraction of the content is left uncovered.
  _content->setGeometry(QRectF(_state.offset(), scaled).toAlignedRect());
}

void ZoomableViewport::fitToViewport() {
  _state.fitToViewport();
  relayout();
}

void ZoomableViewport::applyPanDelta(QPointF delta) {
  const ZoomableViewportEffects effects = _state.applyPanDelta(delta);
  // A refused pan (no layout yet, panning off, zero delta) ends here. Otherwise the transform goes
  // out at once instead of being queued; a report already queued then finds nothing new to send.
  if (!effects.changed) return;
  apply(effects);
  emitTransformNow();
}

void ZoomableViewport::relayout() {
  // Before it is resized or shown, a widget has only a default size, and a fit to that would be
  // meaningless. After the first layout the stored size lets every later call through.
  if (!_state.viewportSize() && !testAttribute(Qt::WA_Resized) && !isVisible()) return;
  apply(_state.layout(size()));
  scheduleTransformReport();
}

void ZoomableViewport::apply(const ZoomableViewportEffects& effects) {
  if (effects.changed) {
    update();
    placeContentWidget();
  }
  if (effects.panStarted) Q_EMIT panActiveChanged(true);
  if (effects.panEnded) Q_EMIT panActiveChanged(false);
  if (effects.reportScale) reportScaleAfterFrame();
}

void ZoomableViewport::reportScaleAfterFrame() {
  // The scale of this moment, delivered once the frame is done; dropped with the widget.
  const double scale = _state.scale();
  // Each call posts its own signal with its own value; unlike transform reports, these are not
  // merged.
  QMetaObject::invokeMethod(this, [this, scale] { Q_EMIT scaleChanged(scale); }, Qt::QueuedConnection);
}

void ZoomableViewport::scheduleTransformReport() {
  if (_transformReportScheduled) return;
  _transformReportScheduled = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before the signal, so that a listener that moves the view again can schedule
        // another report.
        _transformReportScheduled = false;
        emitTransformNow();
      },
      Qt::QueuedConnection);
}

void ZoomableViewport::emitTransformNow() {
  if (const std::optional<ZoomableViewportTransform> report = _state.takeTransformReport()) {
    Q_EMIT transformChanged(*report);
  }
}

void ZoomableViewport::updateCursor() {
  if (_state.panEnabled() && _panCursor) {
    setCursor(*_panCursor);
  } else {
    unsetCursor();
  }
}

void ZoomableViewport::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  for (const QPointer<QWidget>& overlay : _overlays) {
    if (overlay) overlay->setGeometry(rect());
  }
  // Comes after the overlays have their new geometry, so they already cover the viewport when the
  // new transform reaches them.
  relayout();
}

void ZoomableViewport::paintEvent(QPaintEvent*) {
  if (!_painter) return;
  QPainter painter(this);
  painter.setClipRect(rect());
  // Translate must come before scale, or the offset would be scaled too. With offset (10, 20) and
  // scale 2, content point (5, 5) lands on (20, 30).
  painter.translate(_state.offset());
  painter.scale(_state.scale(), _state.scale());
  _painter(painter, _state.contentSize());
}

void ZoomableViewport::wheelEvent(QWheelEvent* event) {
  event->accept();
  const QPointF position = event->position();
  // Qt counts a turn away from the user as positive; the zoom rules count scrolling down as positive.
  if (!event->pixelDelta().isNull()) {
    apply(_state.applyWheelZoom(position, previewPanZoomWheelDy(event->pixelDelta())));
  } else {
    // A wheel notch of +120 away from the user becomes a dy of -120.
    apply(_state.applyWheelZoom(position, -event->angleDelta().y()));
  }
  scheduleTransformReport();
}

bool ZoomableViewport::event(QEvent* event) {
  if (event->type() != QEvent::NativeGesture) return QWidget::event(event);
  auto* gesture = static_cast<QNativeGestureEvent*>(event);
  switch (gesture->gestureType()) {
    case Qt::BeginNativeGesture:
    case Qt::EndNativeGesture:
      _pinchScale = 1.0;
      _state.scaleTracker().onStart();
      break;
    case Qt::ZoomNativeGesture:
      // The platform reports each step's change; the tracker works on the running product.
      _pinchScale *= 1.0 + gesture->value();
      if (const std::optional<double> ratio = _state.scaleTracker().consumeScaleDelta(_pinchScale)) {
        apply(_state.applyPinchZoom(gesture->position(), *ratio));
        scheduleTransformReport();
      }
      break;
    default:
      break;
  }
  event->accept();
  return true;
}

void ZoomableViewport::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  _dragPosition = event->position();
  event->accept();
}

void ZoomableViewport::mouseMoveEvent(QMouseEvent* event) {
  if (!_dragPosition || !(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
  // Measured from the last event, not from the press, so movement lost against an edge is not
  // stored up: when the pointer turns back, the content follows at once.
  const QPointF delta = event->position() - *_dragPosition;
  _dragPosition = event->position();
  apply(_state.gestureUpdate(event->position(), delta, 1.0));
  scheduleTransformReport();
  event->accept();
}

void ZoomableViewport::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !_dragPosition) return QWidget::mouseReleaseEvent(event);
  _dragPosition.reset();
  apply(_state.gestureEnd());
  event->accept();
}
