// What the frameless window's title bars act on: the window control (minimise, maximise, restore, close,
// move) and the app-wide maximised flag that the maximise button shows. `popRoute` closes the page a
// detail page's title bar sits on.
#pragma once

#include <QPointer>

#include <functional>

class MainWindowControl;
class WindowMaximizedState;

struct WindowChrome {
  QPointer<MainWindowControl> window;
  QPointer<WindowMaximizedState> mainController;  // the app's main controller
  std::function<void()> popRoute;
};
