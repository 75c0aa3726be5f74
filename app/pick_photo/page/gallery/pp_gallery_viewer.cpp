/*
 * Turns wheel, drag, double click and button steps into changes of one zoom state, which
 * paintEvent applies to the image and the overlay together. The Qt animation holds no picture
 * value: it counts elapsed milliseconds, and the zoom state works out the transform for that
 * moment. Wheel, drag and reset stop this clock before they change the zoom.
 */
#include "pick_photo/page/gallery/pp_gallery_viewer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QWheelEvent>

#include "page/component/common/image_fit.h"

PpGalleryViewer::PpGalleryViewer(QWidget* parent) : QWidget(parent), _animation(new QVariantAnimation(this)) {
  // The value runs linearly from 0 to 300 over 300 ms, so at half time it reads 150.0, the elapsed
  // milliseconds; the easing is applied in advanceTo.
  _animation->setStartValue(0.0);
  _animation->setEndValue(static_cast<double>(PpGalleryZoom::kAnimationMs));
  _animation->setDuration(PpGalleryZoom::kAnimationMs);
  connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& elapsed) {
    _zoom.advanceTo(elapsed.toDouble());
    update();
    Q_EMIT zoomChanged();
  });
  connect(_animation, &QVariantAnimation::finished, this, [this] {
    _zoom.advanceTo(PpGalleryZoom::kAnimationMs);
    update();
    Q_EMIT zoomChanged();
  });
}

void PpGalleryViewer::setPhoto(const QImage& image, QSizeF storedSize) {
  _image = image;
  _storedSize = storedSize;
  update();
}

void PpGalleryViewer::setOverlay(OverlayPainter overlay) {
  _overlay = std::move(overlay);
  update();
}

QRectF PpGalleryViewer::photoRect() const {
  if (_image.isNull()) return {};
  return fittedRect(_image.deviceIndependentSize(), QRectF(rect()), ImageFit::Contain);
}

QRectF PpGalleryViewer::overlayRect() const {
  if (!(_storedSize.width() > 0 && _storedSize.height() > 0)) return QRectF(rect());
  return fittedRect(_storedSize, QRectF(rect()), ImageFit::Contain);
}

void PpGalleryViewer::_animate() {
  // start() does nothing on a running animation, so without the stop a new target would begin
  // partway through its time.
  _animation->stop();
  _animation->start();
}

void PpGalleryViewer::zoomStep(bool zoomIn, QSizeF windowSize) {
  // Checked here too, because a refused step must not restart the clock of a run already under
  // way.
  if (zoomIn ? !_zoom.canZoomIn() : !_zoom.canZoomOut()) return;
  _zoom.zoomStep(zoomIn, windowSize);
  _animate();
}

void PpGalleryViewer::resetZoom() {
  _animation->stop();
  _zoom.reset();
  update();
  Q_EMIT zoomChanged();
}

void PpGalleryViewer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const PpZoomTransform& transform = _zoom.transform();
  // Translating before scaling draws p at offset + p × scale; the other way round the offset would
  // be scaled as well.
  painter.translate(transform.offset);
  painter.scale(transform.scale, transform.scale);
  if (!_image.isNull()) painter.drawImage(photoRect(), _image);
  if (_overlay) {
    const QRectF area = overlayRect();
    painter.save();
    painter.setClipRect(area);
    _overlay(painter, area);
    painter.restore();
  }
}

void PpGalleryViewer::wheelEvent(QWheelEvent* event) {
  _animation->stop();
  // Qt counts a turn away from the user as positive: that scrolls up and zooms in.
  _zoom.wheel(-event->angleDelta().y(), event->position());
  update();
  Q_EMIT zoomChanged();
  event->accept();
}

void PpGalleryViewer::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) _dragFrom = event->position();
  event->accept();
}

void PpGalleryViewer::mouseMoveEvent(QMouseEvent* event) {
  if (!_dragFrom) return;
  _animation->stop();
  _zoom.pan(event->position() - *_dragFrom);
  // Moved along with the pointer, so that each move pans only by the distance since the last one.
  _dragFrom = event->position();
  update();
  Q_EMIT zoomChanged();
}

void PpGalleryViewer::mouseReleaseEvent(QMouseEvent*) { _dragFrom.reset(); }

void PpGalleryViewer::mouseDoubleClickEvent(QMouseEvent* event) {
  _zoom.doubleClick(event->position());
  _animate();
}
