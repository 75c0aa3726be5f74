// The app's control of its one frameless main window: size and position constraints, the resizable,
// maximisable and movable flags, maximise and full-screen state, a close guard, and the window's events.
// The host creates the window; the app drives it only through this object and the window-layout channel.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QWidget>

#include "app_export.h"

class APP_EXPORT MainWindowControl : public QObject {
  Q_OBJECT

 public:
  explicit MainWindowControl(QWidget* window, QObject* parent = nullptr);

  // The window while it exists, else nullptr.
  QWidget* window() const { return _window; }
  // The window's size; an invalid size once it is gone.
  QSizeF size() const;

  // A window that is not resizable keeps its current size (its minimum and maximum equal it).
  void setResizable(bool resizable);
  bool isResizable() const { return _resizable; }
  void setMaximizable(bool maximizable);
  bool isMaximizable() const { return _maximizable; }
  // Whether dragging the title area moves the window.
  void setMovable(bool movable) { _movable = movable; }
  bool isMovable() const { return _movable; }
  void setMinimumSize(QSize size);

  // Maximised in fact: asked to be and filling its screen's available area. A window manager may refuse a
  // maximise (or there is none), and the window system still reports the state asked for.
  bool isMaximized() const;
  bool isMinimized() const;
  bool isFullScreen() const;
  void maximize();
  // Out of maximised or full screen, at `geometry` (without the decoration).
  void placeAt(QRect geometry);
  // Moves and, where needed, shrinks the window so that its whole frame lies on its screen's available area.
  void keepOnScreen();
  // Leaves the maximised state, whole on the screen; nothing otherwise.
  void unmaximize();
  // Out of the minimised state into the one before it; else out of maximised or full screen, whole on the
  // screen.
  void restore();
  void show();
  void focus();
  // Lets the window system move the window when it is movable; false otherwise.
  bool startMove();

  // While on, a close request does not close the window but emits closeRequested.
  void setPreventClose(bool prevent) { _preventClose = prevent; }
  bool preventClose() const { return _preventClose; }
  // Turns the close guard off and closes the window.
  void destroy();

 Q_SIGNALS:
  // The maximised state in fact changed (see isMaximized).
  void maximized();
  void unmaximized();
  void enteredFullScreen();
  void leftFullScreen();
  void focused();
  void closeRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void applyResizeLimits();
  void showNormalOnScreen();
  void onStateChange(Qt::WindowStates before, Qt::WindowStates now);
  bool fillsItsScreen() const;
  void syncMaximized();

  QPointer<QWidget> _window;
  QSize _minimumSize;
  bool _resizable = true;
  bool _maximizable = true;
  bool _movable = true;
  bool _preventClose = false;
  bool _maximized = false;  // as last announced
};
