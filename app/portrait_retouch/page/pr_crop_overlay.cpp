/*
 * Turns mouse input over the preview into changes of an angle and of a crop rectangle held as
 * fractions of the image box. A press picks a handle and records the pointer, rectangle and angle;
 * later moves compute their result from that record, repaint and emit an update on the bus.
 * Updates from another source arrive under the same bus name and replace the working values.
 * Painting and hit testing both use cropScreenRect, so the rectangle drawn is the one that can be
 * grabbed.
 */
#include "portrait_retouch/page/pr_crop_overlay.h"

#include <QMouseEvent>
#include <QPainter>

#include "portrait_retouch/page/painters/pr_crop_overlay_painter.h"

PrCropOverlay::PrCropOverlay(QRectF imageBox, PrCropRect crop, double angle, EventBus& bus, QWidget* parent)
    : QWidget(parent),
      _imageBox(imageBox),
      _crop(crop),
      _angle(angle),
      _inputCrop(crop),
      _inputAngle(angle),
      _bus(bus) {
  // Without tracking, Qt sends moves only while a button is held, and the hover cursor and rotate
  // icon would not follow the pointer.
  setMouseTracking(true);
  _onCropRectUpdate = bus.on(QString::fromLatin1(kPrCropRectUpdate), [this](const QVariant& v) { onCropRectUpdate(v); });
}

PrCropOverlay::~PrCropOverlay() = default;

void PrCropOverlay::setImageBox(QRectF imageBox) {
  _imageBox = imageBox;
  update();
}

void PrCropOverlay::setCropInputs(PrCropRect crop, double angle) {
  // Compared with the last inputs, not with the working values, so a parent that passes the same
  // inputs again during a drag does not undo it.
  if (crop == _inputCrop && angle == _inputAngle) return;
  _inputCrop = _crop = crop;
  _inputAngle = _angle = angle;
  update();
}

QRectF PrCropOverlay::cropScreenRect() const {
  const double w = _imageBox.width();
  const double h = _imageBox.height();
  return QRectF(QPointF(_imageBox.left() + _crop.left * w, _imageBox.top() + _crop.top * h),
                QPointF(_imageBox.left() + _crop.right * w, _imageBox.top() + _crop.bottom * h));
}

std::optional<QPointF> PrCropOverlay::rotateIconCentre() const {
  // An active drag outranks hover: the icon stays hidden while an edge is dragged, wherever the
  // pointer goes.
  const bool rotating = _activeHandle == PrCropHandle::Rotate ||
                        (_activeHandle == PrCropHandle::None && _hoverHandle == PrCropHandle::Rotate);
  if (!rotating || !_pointer) return std::nullopt;
  return _pointer;
}

void PrCropOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  prPaintCropOverlay(painter, size(), cropScreenRect());
  if (auto centre = rotateIconCentre()) {
    prPaintRotateIcon(painter, *centre - QPointF(kPrRotateIconSide / 2, kPrRotateIconSide / 2));
  }
}

void PrCropOverlay::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPointF p = event->position();
  _activeHandle = prCropHitTest(p, cropScreenRect());
  _dragStart = p;
  // Moves are measured from this copy, not from the previous move. After overshooting a limit by
  // 50 pixels, the pointer has to come back those 50 before the edge follows again.
  _dragStartCrop = _crop;
  _dragStartAngle = _angle;
  setCursor(prCropHandleCursor(_activeHandle));
}

void PrCropOverlay::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) {
    onPanUpdate(event->position());
  } else {
    onHover(event->position());
  }
}

void PrCropOverlay::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  _activeHandle = PrCropHandle::None;
  _dragStart.reset();
  onHover(event->position());
}

void PrCropOverlay::leaveEvent(QEvent*) {
  if (_hoverHandle == PrCropHandle::None && !_pointer) return;
  _hoverHandle = PrCropHandle::None;
  _pointer.reset();
  setCursor(Qt::ArrowCursor);
  update();
}

void PrCropOverlay::onHover(QPointF position) {
  const PrCropHandle handle = prCropHitTest(position, cropScreenRect());
  // The icon is drawn at the pointer, so in the rotate area a repaint is due on each move;
  // elsewhere only a new handle needs one.
  const bool redraw = handle != _hoverHandle || handle == PrCropHandle::Rotate;
  _pointer = position;
  _hoverHandle = handle;
  if (!redraw) return;
  setCursor(prCropHandleCursor(handle));
  update();
}

void PrCropOverlay::onPanUpdate(QPointF position) {
  if (_activeHandle == PrCropHandle::None || !_dragStart) return;
  _pointer = position;
  if (_activeHandle == PrCropHandle::Rotate) {
    _angle = prCropRotateAngle(_dragStartAngle, *_dragStart, position, cropScreenRect().center());
  } else {
    // An empty box would make the divisions below divide by zero.
    if (_imageBox.width() <= 0 || _imageBox.height() <= 0) return;
    const double dx = (position.x() - _dragStart->x()) / _imageBox.width();
    const double dy = (position.y() - _dragStart->y()) / _imageBox.height();
    _crop = prCropDragRect(_activeHandle, _dragStartCrop, dx, dy);
  }
  update();
  emitCropUpdate();
}

void PrCropOverlay::emitCropUpdate() {
  PrCropValues values;
  values.left = _crop.left;
  values.top = _crop.top;
  values.right = _crop.right;
  values.bottom = _crop.bottom;
  // Mirrors and turns stay at their defaults in this event; the panel copies only the four edges
  // and the angle from it.
  values.angle = _angle;
  _bus.emit(QString::fromLatin1(kPrCropRectUpdate),
            QVariant::fromValue(PrCropRectEvent{values, QString::fromLatin1(kPrCropSourceOverlay)}));
}

void PrCropOverlay::onCropRectUpdate(const QVariant& payload) {
  if (!payload.canConvert<PrCropRectEvent>()) return;
  const PrCropRectEvent event = payload.value<PrCropRectEvent>();
  if (event.source == QLatin1String(kPrCropSourceOverlay)) return;
  _crop = {event.crop.left, event.crop.top, event.crop.right, event.crop.bottom};
  _angle = event.crop.angle;
  update();
}
