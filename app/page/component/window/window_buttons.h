// The custom window buttons of the frameless window, 44 pixels high with 5 pixels between them: minimise
// and maximise/restore for the main window (maximise only where it may), and always close. The maximise
// symbol follows the app's maximised flag. Close runs `onClose` when given; else a dialog's bar closes its
// dialog or page, and the main window's bar closes the window (whose close guard asks first).
#pragma once

#include <QWidget>

#include <functional>

#include "app_export.h"
#include "page/component/window/window_chrome.h"

class WindowButton;

struct WindowButtonsOptions {
  bool isDialog = false;
  bool canMaximize = true;
  std::function<void()> onClose;
};

class APP_EXPORT WindowButtons : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 44;
  static constexpr int kSpacing = 5;

  WindowButtons(WindowChrome chrome, WindowButtonsOptions options, QWidget* parent = nullptr);

  WindowButton* minimiseButton() const { return _minimise; }
  WindowButton* maximiseButton() const { return _maximise; }
  WindowButton* closeButton() const { return _close; }

 private:
  void syncMaximiseSymbol();
  void toggleMaximised();
  void close();

  WindowChrome _chrome;
  WindowButtonsOptions _options;
  WindowButton* _minimise = nullptr;
  WindowButton* _maximise = nullptr;
  WindowButton* _close = nullptr;
};
