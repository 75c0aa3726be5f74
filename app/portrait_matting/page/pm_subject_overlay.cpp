/*
 * Feeds the widget's mouse events to one of two gesture objects and passes their reports on as
 * signals. A press decides the route: with the person unselected it goes to the tap gesture,
 * otherwise to the overlay gesture, and `_tapping` or `_lastPoint` keeps later moves and the
 * release on that route. The viewport mapping is asked for afresh at each event and paint, so the
 * frame and the hit tests follow zooming and panning.
 */
#include "portrait_matting/page/pm_subject_overlay.h"

#include <QMouseEvent>
#include <QPainter>

#include "portrait_matting/page/pm_subject_overlay_painter.h"

PmSubjectOverlay::PmSubjectOverlay(Mapping mapping, QWidget* parent)
    : QWidget(parent),
      _mapping(std::move(mapping)),
      _gesture(PmSubjectOverlayCallbacks{
          .onSelectionChanged = [this](bool selected) { Q_EMIT selectionChanged(selected); },
          .onLayoutChanged = [this](const PortraitMattingSubjectLayout& layout) { Q_EMIT layoutChanged(layout); },
          .onPanDelta = [this](QPointF delta) { Q_EMIT panDelta(delta); },
          .onDragActiveChanged =
              [this](bool active) {
                // The flag changes before the signal goes out, so the next paint shows the
                // stronger frame whatever the listeners do.
                _dragging = active;
                update();
                Q_EMIT dragActiveChanged(active);
              },
      }),
      _tap([this] { Q_EMIT selectionChanged(true); }) {
  setAttribute(Qt::WA_TranslucentBackground);
  // Without tracking, moves arrive only while a button is held, so each belongs to a press.
  setMouseTracking(false);
}

// The overlay gesture is not told here; it receives the new inputs with the next mouse event.
void PmSubjectOverlay::setState(bool selected, PmSubjectOverlayInputs inputs, QByteArray rgba, QSize rgbaSize) {
  _selected = selected;
  _inputs = std::move(inputs);
  _rgba = std::move(rgba);
  _rgbaSize = rgbaSize;
  update();
}

// The transform in the stored inputs is always replaced by the live one, so callers of setState()
// need not fill it in.
PmSubjectOverlayInputs PmSubjectOverlay::_currentInputs() const {
  PmSubjectOverlayInputs inputs = _inputs;
  inputs.transform = _mapping ? _mapping() : std::nullopt;
  return inputs;
}

bool PmSubjectOverlay::_onPerson(QPointF viewportPoint) const {
  const std::optional<PmViewportMapping> mapping = _mapping ? _mapping() : std::nullopt;
  if (!mapping || mapping->scale <= 0) return false;
  // Undoes the view mapping, then adds the crop's corner to reach full content coordinates: with
  // point 150, offset 50, scale 2 and origin 10 the result is (150 − 50) / 2 + 10 = 60.
  const QPointF content = (viewportPoint - mapping->offset) / mapping->scale + _inputs.contentOrigin;
  return hitTestForegroundAtContent(content, _inputs.layout, _rgba, _rgbaSize.width(), _rgbaSize.height(),
                                    _inputs.contentSize.width(), _inputs.contentSize.height());
}

void PmSubjectOverlay::paintEvent(QPaintEvent*) {
  if (!_selected) return;
  // A throwaway gesture computes the bounds, so painting leaves the state of a running drag
  // untouched.
  PmSubjectOverlayGesture probe({});
  probe.setInputs(_currentInputs());
  const std::optional<QRectF> bounds = probe.boundsInViewport();
  if (!bounds) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  pmPaintSubjectOverlay(painter, *bounds, _dragging);
}

void PmSubjectOverlay::mousePressEvent(QMouseEvent* event) {
  const bool primaryAlone = event->button() == Qt::LeftButton && event->buttons() == Qt::LeftButton;
  const QPointF point = event->position();
  if (!_selected) {
    // Only a press on the person is a possible tap; any other goes on to the viewport.
    if (!_onPerson(point)) {
      event->ignore();
      return;
    }
    // Set for any button, so that the matching release is consumed here as well; the tap gesture
    // itself turns down all but the left button alone.
    _tapping = true;
    _tap.pointerDown(event->globalPosition(), primaryAlone, true);
    return;
  }
  _gesture.setInputs(_currentInputs());
  _lastPoint = point;
  _gesture.pointerDown(point, primaryAlone);
}

void PmSubjectOverlay::mouseMoveEvent(QMouseEvent* event) {
  if (_tapping) {
    _tap.pointerMove(event->globalPosition());
    return;
  }
  if (!_lastPoint) return;
  const QPointF point = event->position();
  _gesture.setInputs(_currentInputs());
  // The gesture needs both: the position for moving and scaling, the step since the last event for
  // panning.
  _gesture.pointerMove(point, point - *_lastPoint);
  _lastPoint = point;
  update();
}

void PmSubjectOverlay::mouseReleaseEvent(QMouseEvent* event) {
  if (_tapping) {
    _tapping = false;
    // The person is tested again under the release point, with the mapping of that moment.
    _tap.pointerUp(event->globalPosition(), _onPerson(event->position()));
    return;
  }
  if (!_lastPoint) return;
  _lastPoint.reset();
  _gesture.setInputs(_currentInputs());
  _gesture.pointerUp(event->position());
  update();
}
