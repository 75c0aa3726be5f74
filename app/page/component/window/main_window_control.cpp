#include "page/component/window/main_window_control.h"

#include <QCloseEvent>
#include <QScreen>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include "page/component/window/window_frame_fit.h"

namespace {

// A maximised frame may fall short of the available area by a window manager's border or rounding.
constexpr int kMaximisedSlack = 16;

}  // namespace

MainWindowControl::MainWindowControl(QWidget* window, QObject* parent) : QObject(parent), _window(window) {
  if (_window) {
    _minimumSize = _window->minimumSize();
    _maximized = isMaximized();
    _window->installEventFilter(this);
  }
}

QSizeF MainWindowControl::size() const { return _window ? QSizeF(_window->size()) : QSizeF(); }

void MainWindowControl::setResizable(bool resizable) {
  _resizable = resizable;
  applyResizeLimits();
}

void MainWindowControl::setMaximizable(bool maximizable) {
  // A flag of our own: changing the window's flags would hide a shown window. The frameless window has no
  // system maximise button; maximise requests are undone by the window listener.
  _maximizable = maximizable;
}

void MainWindowControl::setMinimumSize(QSize size) {
  _minimumSize = size;
  applyResizeLimits();
}

void MainWindowControl::applyResizeLimits() {
  if (!_window) return;
  if (_resizable) {
    _window->setMinimumSize(_minimumSize);
    _window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  } else {
    _window->setFixedSize(_window->size());
  }
}

bool MainWindowControl::isMaximized() const { return _window && _window->isMaximized() && fillsItsScreen(); }

bool MainWindowControl::fillsItsScreen() const {
  const QScreen* screen = _window->screen();
  if (screen == nullptr) return true;  // nothing to measure against: the state stands
  const QSize frame = _window->frameGeometry().size();
  const QSize area = screen->availableGeometry().size();
  return frame.width() + kMaximisedSlack >= area.width() && frame.height() + kMaximisedSlack >= area.height();
}
bool MainWindowControl::isMinimized() const { return _window && _window->isMinimized(); }
bool MainWindowControl::isFullScreen() const { return _window && _window->isFullScreen(); }

void MainWindowControl::maximize() {
  if (_window) _window->showMaximized();
}

void MainWindowControl::placeAt(QRect geometry) {
  if (!_window) return;
  if (_window->isMaximized() || _window->isFullScreen()) _window->showNormal();
  _window->setGeometry(geometry);
}

void MainWindowControl::keepOnScreen() {
  // A maximise the window manager refused leaves the window where it was: it is brought on screen too.
  if (!_window || isMaximized() || _window->isFullScreen()) return;
  const QScreen* screen = _window->screen();
  if (screen == nullptr) return;
  const QRect frame = _window->frameGeometry();
  const QRect fitted = fitFrameInto(frame, screen->availableGeometry());
  if (fitted == frame) return;
  // The frame's decoration stays as it is; the content takes the rest.
  const QMargins decoration(_window->geometry().left() - frame.left(), _window->geometry().top() - frame.top(),
                            frame.right() - _window->geometry().right(), frame.bottom() - _window->geometry().bottom());
  _window->setGeometry(fitted.marginsRemoved(decoration));
}

void MainWindowControl::unmaximize() {
  if (_window && _window->isMaximized()) showNormalOnScreen();
}

void MainWindowControl::showNormalOnScreen() {
  // The place the window comes back to may predate its minimum (the splash's corner, then the home frame's
  // larger size): the restored frame is put where it lies whole on the screen, its title bar's buttons too.
  const QRect normal = _window->normalGeometry();
  _window->showNormal();
  const QScreen* screen = _window->screen();
  if (screen == nullptr || !normal.isValid()) return;
  const QRect restored(normal.topLeft(), normal.size().expandedTo(_window->minimumSize()));
  const QRect fitted = fitFrameInto(restored, screen->availableGeometry());
  if (fitted != _window->geometry()) _window->setGeometry(fitted);
}

void MainWindowControl::restore() {
  if (!_window) return;
  if (_window->isMinimized()) {
    // Back to what it was before: a maximised window stays maximised.
    _window->setWindowState(_window->windowState() & ~Qt::WindowMinimized);
    _window->show();
    return;
  }
  if (_window->isMaximized() || _window->isFullScreen()) showNormalOnScreen();
}

void MainWindowControl::show() {
  if (_window) _window->show();
}

void MainWindowControl::focus() {
  if (!_window) return;
  _window->raise();
  _window->activateWindow();
}

bool MainWindowControl::startMove() {
  if (!_window || !_movable) return false;
  QWindow* handle = _window->windowHandle();
  return handle != nullptr && handle->startSystemMove();
}

void MainWindowControl::destroy() {
  _preventClose = false;
  if (_window) _window->close();
}

bool MainWindowControl::eventFilter(QObject* watched, QEvent* event) {
  if (watched != _window) return false;
  switch (event->type()) {
    case QEvent::Close:
      if (!_preventClose) return false;
      event->ignore();
      Q_EMIT closeRequested();
      return true;
    case QEvent::WindowStateChange:
      onStateChange(static_cast<QWindowStateChangeEvent*>(event)->oldState(), _window->windowState());
      return false;
    case QEvent::Resize:
      // A window manager maximises after the state is asked for, by resizing the window.
      syncMaximized();
      return false;
    case QEvent::WindowActivate:
      Q_EMIT focused();
      return false;
    default:
      return false;
  }
}

void MainWindowControl::onStateChange(Qt::WindowStates before, Qt::WindowStates now) {
  const auto changed = [&](Qt::WindowState state) { return before.testFlag(state) != now.testFlag(state); };
  if (changed(Qt::WindowFullScreen)) {
    if (now.testFlag(Qt::WindowFullScreen)) Q_EMIT enteredFullScreen();
    else Q_EMIT leftFullScreen();
  }
  if (changed(Qt::WindowMaximized)) syncMaximized();
}

void MainWindowControl::syncMaximized() {
  const bool now = isMaximized();
  if (now == _maximized) return;
  _maximized = now;
  if (now) Q_EMIT maximized();
  else Q_EMIT unmaximized();
}
