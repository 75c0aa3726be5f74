/*
 * Tracks a left press and passes the drag to the window system at the first movement, or toggles
 * the maximised state on a double-click. The pressed flag links the handlers: every way out of a
 * press clears it.
 */
#include "page/component/window/my_move_window.h"

#include <QMouseEvent>

#include "page/component/window/main_window_control.h"

MyMoveWindow::MyMoveWindow(WindowChrome chrome, bool maximizeOnDoubleClick, QWidget* parent)
    : QWidget(parent), _chrome(std::move(chrome)), _maximizeOnDoubleClick(maximizeOnDoubleClick) {
  setFixedHeight(kHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MyMoveWindow::mousePressEvent(QMouseEvent* event) {
  _pressed = event->button() == Qt::LeftButton;
  QWidget::mousePressEvent(event);
}

void MyMoveWindow::mouseMoveEvent(QMouseEvent* event) {
  // The window system's own move takes over from the first drag movement.
  if (_pressed && (event->buttons() & Qt::LeftButton) && _chrome.window) {
    // Cleared first, so one press asks for a single system move however many move events follow.
    _pressed = false;
    _chrome.window->startMove();
  }
  QWidget::mouseMoveEvent(event);
}

void MyMoveWindow::mouseReleaseEvent(QMouseEvent* event) {
  _pressed = false;
  QWidget::mouseReleaseEvent(event);
}

void MyMoveWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double-click arrives here, not in mousePressEvent; with the flag off, a
  // slight movement afterwards starts no drag.
  _pressed = false;
  if (!_maximizeOnDoubleClick || !_chrome.window || event->button() != Qt::LeftButton) return;
  if (_chrome.window->isMaximized()) {
    _chrome.window->restore();
  } else {
    _chrome.window->maximize();
  }
}
