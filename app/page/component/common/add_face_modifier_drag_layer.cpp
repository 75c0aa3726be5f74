/*
 * Watches Alt through an event filter on the whole application and takes the mouse only while Alt
 * is held or a drag runs. onKeyboardEvent and onApplicationStateChanged keep _modifierHeld
 * current, and the mouse handlers drive the inherited drag. refresh turns that state into mouse
 * transparency, cursor and hint, so it has to follow each change of _enabled, _modifierHeld or the
 * start and end of a drag.
 */
#include "page/component/common/add_face_modifier_drag_layer.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "page/component/common/add_face_hint_label.h"

AddFaceModifierDragLayer::AddFaceModifierDragLayer(QWidget* parent, AltProbe altHeld)
    : AddFaceDragSurface(parent), _altHeld(std::move(altHeld)) {
  // Alt may already be down when the layer is created, and then no key press would report it.
  _modifierHeld = _altHeld();
  _hint = makeAddFaceHintLabel(QStringLiteral("Alt+拖动框选补检"), this);
  _hint->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Key events go to the focused widget, which need not be this layer; a filter on the application
  // sees them anyway.
  qApp->installEventFilter(this);
  connect(qApp, &QGuiApplication::applicationStateChanged, this, &AddFaceModifierDragLayer::onApplicationStateChanged);
  refresh();
}

AddFaceModifierDragLayer::~AddFaceModifierDragLayer() { qApp->removeEventFilter(this); }

AddFaceModifierDragLayer::AltProbe AddFaceModifierDragLayer::systemAltProbe() {
  return [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier); };
}

void AddFaceModifierDragLayer::setLayerEnabled(bool enabled) {
  _enabled = enabled;
  // A running drag is abandoned without emitting a box.
  if (!enabled) dropDrag();
  setVisible(enabled);
  refresh();
}

bool AddFaceModifierDragLayer::isCapturingPointer() const { return _enabled && (_modifierHeld || isDragging()); }

bool AddFaceModifierDragLayer::isHintShown() const { return _enabled && _modifierHeld && !isDragging(); }

void AddFaceModifierDragLayer::refresh() {
  setAttribute(Qt::WA_TransparentForMouseEvents, !isCapturingPointer());
  if (isCapturingPointer()) {
    setCursor(Qt::CrossCursor);
  } else {
    unsetCursor();
  }
  _hint->setVisible(isHintShown());
  // Bottom left corner: at a height of 600 a 24 pixel hint starts at 600 - 12 - 24 = 564. This
  // depends on the height, hence the refresh in resizeEvent.
  _hint->move(12, height() - 12 - _hint->height());
  update();
}

bool AddFaceModifierDragLayer::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) onKeyboardEvent(event);
  return AddFaceDragSurface::eventFilter(watched, event);  // never consumed
}

void AddFaceModifierDragLayer::onKeyboardEvent(QEvent* event) {
  const auto* key = static_cast<QKeyEvent*>(event);
  // The same key event reaches the filter once per receiver on its way up; only the state matters.
  const bool held = (event->type() == QEvent::KeyRelease && key->key() == Qt::Key_Alt) ? false : _altHeld();
  // Auto-repeat and repeated deliveries end here, before they can cause a repaint.
  if (held == _modifierHeld) return;
  _modifierHeld = held;
  // Releasing Alt before the mouse button drops the box.
  if (!held) dropDrag();
  refresh();
}

void AddFaceModifierDragLayer::onApplicationStateChanged(Qt::ApplicationState state) {
  if (state == Qt::ApplicationActive || (!_modifierHeld && !isDragging())) return;
  // An Alt released while the app was in the background would otherwise leave the layer stuck.
  _modifierHeld = false;
  dropDrag();
  refresh();
}

void AddFaceModifierDragLayer::paintEvent(QPaintEvent*) {
  if (!isDragging()) return;
  QPainter painter(this);
  paintSelection(painter, false);
}

void AddFaceModifierDragLayer::resizeEvent(QResizeEvent* event) {
  AddFaceDragSurface::resizeEvent(event);
  refresh();
}

void AddFaceModifierDragLayer::mousePressEvent(QMouseEvent* event) {
  event->accept();
  // The probe is asked again instead of reading _modifierHeld, so a release the filter did not see
  // cannot start a drag.
  if (_enabled && event->button() == Qt::LeftButton && _altHeld()) beginDrag(event->position());
  refresh();
}

void AddFaceModifierDragLayer::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (isDragging()) moveDrag(event->position());
}

void AddFaceModifierDragLayer::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (!isDragging() || event->button() != Qt::LeftButton) return;
  finishDrag();
  refresh();
}
