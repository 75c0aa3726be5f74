/*
 * Shows one photo under a scale and an offset. Wheel, drag and animation all change them through
 * setTransform, which stores the value, requests a repaint and tells the listener. The wheel and
 * the drag stop a running animation first, since its next tick would overwrite what they set. The
 * transform applies on top of photoBox, which follows the widget's size, so a resize refits the
 * photo without touching the zoom.
 */
#include "page/eye_detection/eye_gallery_viewer.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "page/eye_detection/eye_detection_tile_painter.h"

EyeGalleryViewer::EyeGalleryViewer(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("galleryViewer"));
  _animation = new QVariantAnimation(this);
  _animation->setDuration(kAnimationMs);
  _animation->setStartValue(0.0);
  _animation->setEndValue(1.0);
  _animation->setEasingCurve(QEasingCurve::OutQuad);
  // Scale and offset move by the same eased t, so a point that is in place at both ends stays
  // there throughout. Zooming from identity about p, halfway gives scale 2 and offset −p, and p
  // still shows at p.
  connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    const double t = value.toDouble();
    setTransform({_from.scale + (_to.scale - _from.scale) * t, _from.offset + (_to.offset - _from.offset) * t});
  });
}

// Keeps the two pointers without copying, so both objects must live until they are replaced here.
// The zoom and pan stay as they were.
void EyeGalleryViewer::setPhoto(const EyePhotoState* photo, const QImage* image) {
  _photo = photo;
  _image = image;
  update();
}

void EyeGalleryViewer::setTransform(EyeGalleryTransform transform) {
  _transform = transform;
  update();
  if (_onTransformed) _onTransformed();
}

// Starts from the transform shown at this moment, so a new target in mid-animation causes no jump.
// Both ends are set before start because the ticks read them.
void EyeGalleryViewer::animateTo(EyeGalleryTransform target) {
  _animation->stop();
  _from = _transform;
  _to = target;
  _animation->start();
}

QRectF EyeGalleryViewer::photoBox() const {
  // A photo without a checked size takes 1 for each missing side.
  const double width = _photo && _photo->imageWidth > 0 ? _photo->imageWidth : 1;
  const double height = _photo && _photo->imageHeight > 0 ? _photo->imageHeight : 1;
  // The smaller ratio shows the photo whole: 4000×3000 in an 800×800 view gives 0.2 and a box of
  // 800×600 at (0, 100).
  const double fit = std::min(this->width() / width, this->height() / height);
  const QSizeF box(width * fit, height * fit);
  return {QPointF((this->width() - box.width()) / 2, (this->height() - box.height()) / 2), box};
}

void EyeGalleryViewer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.translate(_transform.offset);
  painter.scale(_transform.scale, _transform.scale);
  const QRectF box = photoBox();
  if (_image && !_image->isNull()) painter.drawImage(box, *_image);
  if (!_photo || !_photo->showsRegions()) return;
  const double pixel = box.width() / _photo->imageWidth;  // view units per photo pixel
  painter.translate(box.topLeft());
  painter.scale(pixel, pixel);
  painter.setPen(QPen(QColor::fromRgba(kEyeClosedRed), 2));
  painter.setBrush(Qt::NoBrush);
  for (const bridge::ClosedEyeRegion& region : _photo->closedRegions)
    painter.drawRect(QRectF(region.x, region.y, region.width, region.height));
}

void EyeGalleryViewer::wheelEvent(QWheelEvent* event) {
  // The exponential makes equal turns cancel: an angle of 120 multiplies by about 1.27 and −120 by
  // about 0.79, as long as the limits do not step in.
  const double wanted = _transform.scale * std::exp(event->angleDelta().y() / kWheelFactor);
  const double scale = std::clamp(wanted, kMinScale, kMaxScale);
  const QPointF at = event->position();
  // The point under the pointer stays there.
  const QPointF content = (at - _transform.offset) / _transform.scale;
  _animation->stop();
  // From scale 1 and no offset, zooming to 2 with the pointer at 100 gives an offset of −100, and
  // 100 · 2 − 100 is 100 again.
  setTransform({scale, at - content * scale});
  event->accept();
}

void EyeGalleryViewer::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) _dragFrom = event->position();
}

void EyeGalleryViewer::mouseMoveEvent(QMouseEvent* event) {
  if (!_dragFrom || !(event->buttons() & Qt::LeftButton)) return;
  const QPointF moved = event->position() - *_dragFrom;
  // Moves the start along, so that the next event adds just its own step.
  _dragFrom = event->position();
  _animation->stop();
  setTransform({_transform.scale, _transform.offset + moved});
}

void EyeGalleryViewer::mouseReleaseEvent(QMouseEvent*) { _dragFrom.reset(); }

// Does not set _dragFrom, so holding the button after a double click does not pan.
void EyeGalleryViewer::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPointF p = event->position();
  // Zoom by 3 keeping the clicked point in place: q shows at 3 · q − 2 · p.
  animateTo(_transform.isIdentity() ? EyeGalleryTransform{3.0, -2.0 * p} : EyeGalleryTransform{});
}
