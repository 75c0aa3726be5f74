// The app-wide window state the title bars show: whether the main window is maximised.
#pragma once

#include "app_export.h"
#include "page/component/window/window_maximized_state.h"

class APP_EXPORT MainController : public WindowMaximizedState {
  Q_OBJECT

 public:
  using WindowMaximizedState::WindowMaximizedState;

  bool isMaximized() const override { return _isMaximized; }
  // Notifies only when the value changes.
  void setMaximized(bool maximized);

 private:
  bool _isMaximized = false;
};
