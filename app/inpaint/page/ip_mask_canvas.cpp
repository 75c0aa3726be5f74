/*
 * Draws the photo, its repair and the mask, and turns mouse, wheel, pinch and key input into
 * strokes and view changes. Strokes live in IpProjectDetailState in photo units, while
 * IpCanvasView holds the mapping to the widget. Layout happens inside paintEvent, so input
 * handlers convert points with the view of the last paint. A stroke begins on a press, grows with
 * moves and is committed on release. While a repair runs, strokes and drags are refused, but the
 * wheel still zooms.
 */
#include "inpaint/page/ip_mask_canvas.h"

#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QGesture>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "inpaint/controller/ip_project_detail_state.h"
#include "utils/backslash_key.h"

namespace {

const QColor kRingColour(0x00, 0xFF, 0x88);
constexpr Qt::KeyboardModifiers kCompareBlockers =
    Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier;

}  // namespace

IpMaskCanvas::IpMaskCanvas(IpProjectDetailState& state, QWidget* parent) : QWidget(parent), _state(state) {
  // Moves without a pressed button are needed too, as the brush ring follows the pointer in place
  // of the hidden cursor.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::BlankCursor);
  // Qt no longer clears the background, so paintEvent has to cover the whole widget itself; its
  // black fill does that.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_AcceptTouchEvents);
  grabGesture(Qt::PinchGesture);
}

bool IpMaskCanvas::busy() const { return _state.isRepairing() || _state.isBatchRepairing(); }

std::optional<IpCanvasPhoto> IpMaskCanvas::photo() const {
  const IpImageEditState* current = _state.current();
  if (!current) return std::nullopt;
  return IpCanvasPhoto{.size = QSizeF(current->width, current->height),
                       .pixelWidth = current->pixelWidth,
                       .pixelHeight = current->pixelHeight,
                       .pixelRatio = devicePixelRatioF()};
}

void IpMaskCanvas::layoutView() {
  const std::optional<IpCanvasPhoto> shown = photo();
  const bool fit = _state.takeFitRequest();
  if (!shown) return;
  const double before = _view.scale();
  _view.layout(QSizeF(size()), shown->size, fit);
  reportView(before);
}

void IpMaskCanvas::reportView(double scaleBefore) {
  // The exact comparison keeps a repaint at an unchanged scale silent; otherwise a listener that
  // repaints the canvas would set off endless paints. Drags are not reported, since they leave the
  // scale alone.
  if (viewChanged && _view.scale() != scaleBefore) viewChanged();
}

const QImage& IpMaskCanvas::photoImage() {
  const IpImageEditState* current = _state.current();
  const QString path = current ? current->path : QString();
  if (path != _photoPath) {
    QImageReader reader(path);
    reader.setAutoTransform(true);  // as measured: EXIF orientation applied
    QImage decoded = reader.read();
    // The previous photo stays until the new one decodes.
    if (!decoded.isNull() || path.isEmpty()) _photo = std::move(decoded);
    // Remembered even when reading failed, so an unreadable file is tried once and not on each
    // paint. The cache goes by path alone: a file replaced under the same path is not read again.
    _photoPath = path;
  }
  return _photo;
}

void IpMaskCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  const IpImageEditState* current = _state.current();
  if (!current) return;
  if (!current->dimensionsLoaded) {
    painter.setPen(QPen(QColor(255, 255, 255, 180), 3));
    // Qt counts arc angles in sixteenths of a degree, so this is three quarters of a circle.
    painter.drawArc(QRectF(width() / 2.0 - 12, height() / 2.0 - 12, 24, 24), 0, 270 * 16);
    return;
  }
  // Comes after the check for loaded dimensions, so neither a fit nor a fit request is spent on a
  // photo whose size is unknown.
  layoutView();
  const QSizeF photoSize(current->width, current->height);
  const QRectF target(_view.panOffset(), photoSize * _view.scale());
  painter.setClipRect(rect());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (const QImage& image = photoImage(); !image.isNull()) painter.drawImage(target, image);
  const bool comparing = _state.showOriginal();
  // Drawn into the photo's own rectangle, so the repair covers it exactly whatever its pixel size.
  if (_state.repairedPreview() && !comparing) painter.drawImage(target, *_state.repairedPreview());
  if (!busy() && !comparing) {
    // A negative count is raised to 0 before the cast, which would otherwise make it huge.
    const std::size_t confirmed = std::size_t(std::max(0, current->confirmedStrokeCount));
    const std::vector<IpStroke> pending =
        confirmed < current->strokes.size()
            ? std::vector<IpStroke>(current->strokes.begin() + std::ptrdiff_t(confirmed), current->strokes.end())
            : std::vector<IpStroke>();
    const std::optional<IpStroke>& drawing = _state.currentStroke();
    _mask.paint(painter, size(), _view, photoSize, pending, _state.revision(), drawing ? &*drawing : nullptr,
                _state.strokeGeneration());
    if (_cursor) {
      const double radius =
          std::min(2000.0, std::max(1.5, ipBrushRadius(photoSize, _state.brushRatio()) * _view.scale()));
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(QPen(kRingColour, 1.5));
      painter.setBrush(Qt::NoBrush);
      painter.drawEllipse(*_cursor, radius, radius);
    }
  }
  // Painted last so that it lies on top of the photo. A batch repair hides the mask as well but
  // shows no note here.
  if (_state.isRepairing()) paintBusyNote(painter);
}

void IpMaskCanvas::paintBusyNote(QPainter& painter) {
  const QString text = QStringLiteral("正在修复，请稍候...");
  const QFontMetrics metrics(font());
  const QRectF box(12, height() - 12 - 32, 40 + metrics.horizontalAdvance(text) + 12, 32);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 180));
  painter.drawRoundedRect(box, 6, 6);
  painter.setPen(QPen(Qt::white, 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawArc(QRectF(box.left() + 10, box.top() + 8, 16, 16), 0, 270 * 16);
  painter.drawText(QRectF(box.left() + 34, box.top(), box.width() - 34, box.height()), Qt::AlignVCenter, text);
}

void IpMaskCanvas::startStroke(QPointF at, bool erase) {
  const std::optional<IpCanvasPhoto> shown = photo();
  if (!shown) return;
  const QPointF point = _view.toImage(at);
  // A stroke has to begin on the photo. Once begun it may leave it, and mouseMoveEvent then holds
  // its points at the edge.
  if (!shown->contains(point)) return;
  _state.beginStroke(IpStroke{.points = {point},
                              .brushRadius = ipBrushRadius(shown->size, _state.brushRatio()),
                              .isErase = erase});
}

void IpMaskCanvas::mousePressEvent(QMouseEvent* event) {
  if (busy() || _state.showOriginal()) return;
  setFocus(Qt::MouseFocusReason);
  const Qt::MouseButtons buttons = event->buttons();
  // The whole set of pressed buttons is compared, so a second button pressed during a stroke
  // matches no branch and starts nothing. Ctrl with the left button is tested before the plain
  // left button, which would otherwise draw.
  if (buttons == Qt::MiddleButton || (buttons == Qt::LeftButton && event->modifiers().testFlag(Qt::ControlModifier))) {
    _panning = true;
    _lastPanPosition = event->position();
  } else if (buttons == Qt::RightButton) {
    startStroke(event->position(), true);
  } else if (buttons == Qt::LeftButton && _state.current() && !_state.isRepairing()) {
    startStroke(event->position(), false);
  }
  update();
}

void IpMaskCanvas::mouseMoveEvent(QMouseEvent* event) {
  // Kept up to date during a repair too, so the ring reappears under the pointer when the repair
  // ends.
  _cursor = event->position();
  if (!busy()) {
    const std::optional<IpCanvasPhoto> shown = photo();
    if (_panning && _lastPanPosition && shown) {
      _view.pan(event->position() - *_lastPanPosition, shown->size);
      // Each move pans by the distance since the previous one, so the position has to advance
      // every time.
      _lastPanPosition = event->position();
    } else if (_state.currentStroke() && shown) {
      _state.extendStroke(shown->clamped(_view.toImage(event->position())));
    }
  }
  update();
}

void IpMaskCanvas::mouseReleaseEvent(QMouseEvent*) {
  if (busy()) return;
  if (_panning) {
    _panning = false;
    _lastPanPosition.reset();
    // The end of a drag returns before the commit, as panning is no stroke.
    return;
  }
  _state.commitCurrentStrokeIfAny();
  update();
}

void IpMaskCanvas::wheelEvent(QWheelEvent* event) {
  const std::optional<IpCanvasPhoto> shown = photo();
  if (!shown) return;
  // Qt reports scrolling away from the user as positive and wheelZoom expects the opposite, hence
  // the minus signs. A wheel notch is 120 angle units, so one notch gives kWheelPixelsPerNotch;
  // pixel deltas are used directly when there are any.
  const double dy = event->pixelDelta().y() != 0 ? -double(event->pixelDelta().y())
                                                 : -event->angleDelta().y() / 120.0 * kWheelPixelsPerNotch;
  const double before = _view.scale();
  _view.wheelZoom(event->position(), dy, shown->size);
  reportView(before);
  event->accept();
  update();
}

bool IpMaskCanvas::event(QEvent* event) {
  if (event->type() == QEvent::NativeGesture) return nativeGesture(*static_cast<QNativeGestureEvent*>(event));
  if (event->type() == QEvent::Gesture) return touchGesture(*static_cast<QGestureEvent*>(event));
  return QWidget::event(event);
}

// The platform's pinch: each event's value is the change of scale since the last one.
bool IpMaskCanvas::nativeGesture(QNativeGestureEvent& gesture) {
  if (gesture.gestureType() == Qt::BeginNativeGesture || gesture.gestureType() == Qt::EndNativeGesture) {
    _pinchTracker.onStart();
  } else if (gesture.gestureType() == Qt::ZoomNativeGesture) {
    // The tracker takes a total scale but the event carries only a change, so the total is
    // rebuilt: after 1.2, a value of 0.05 gives 1.26.
    pinchBy(gesture.position(), _pinchTracker.consumeScaleDelta(_pinchTracker.lastScale() * (1 + gesture.value())));
  }
  return true;
}

// A touch screen's pinch: its total scale since it began, applied as the step since the last update (so a
// held pinch does not compound); not while a repair runs.
bool IpMaskCanvas::touchGesture(QGestureEvent& gestures) {
  auto* pinch = static_cast<QPinchGesture*>(gestures.gesture(Qt::PinchGesture));
  if (!pinch) return QWidget::event(&gestures);
  gestures.accept(pinch);
  if (pinch->state() == Qt::GestureStarted) {
    _touchPinchTracker.onStart();
    _state.cancelStroke();  // the first finger's press, passed on as the mouse, began one
    update();
  }
  // The start only resets the tracker; zooming begins with the updates. The event still counts as
  // handled during a repair.
  if (pinch->state() != Qt::GestureUpdated || busy()) return true;
  const std::optional<double> step = _touchPinchTracker.consumeScaleDelta(pinch->totalScaleFactor());
  // Steps this close to 1 are skipped, as fingers held still would cause needless zooming and
  // repainting.
  if (step && std::abs(*step - 1) > 1e-6) pinchBy(mapFromGlobal(pinch->centerPoint()), step);
  return true;
}

void IpMaskCanvas::pinchBy(QPointF anchor, std::optional<double> factor) {
  const std::optional<IpCanvasPhoto> shown = photo();
  if (!shown || !factor) return;
  const double before = _view.scale();
  _view.pinchZoom(anchor, *factor, shown->size);
  reportView(before);
  update();
}

void IpMaskCanvas::leaveEvent(QEvent*) {
  _cursor.reset();
  update();
}

bool IpMaskCanvas::handleCompareKey(QKeyEvent& event, bool press) {
  if (!isBackslashKey(event)) return false;
  if (!_state.repairedPreview() || _state.isRepairing() || (event.modifiers() & kCompareBlockers)) return false;
  // A held key sends repeated releases and presses, which would make the picture flicker between
  // original and repair.
  if (event.isAutoRepeat()) return false;
  _state.setShowOriginal(press);
  update();
  return true;
}

void IpMaskCanvas::keyPressEvent(QKeyEvent* event) {
  if (handleCompareKey(*event, true)) return;
  QWidget::keyPressEvent(event);
}

void IpMaskCanvas::keyReleaseEvent(QKeyEvent* event) {
  if (handleCompareKey(*event, false)) return;
  QWidget::keyReleaseEvent(event);
}

void IpMaskCanvas::focusOutEvent(QFocusEvent* event) {
  // Once the focus is elsewhere, the release of a held backslash no longer reaches this widget, so
  // the state is told here.
  _state.onFocusLost();
  update();
  QWidget::focusOutEvent(event);
}
