// The title bar of the home frame and of the tools' detail pages: on dark grey, the leading part, a drag
// strip that maximises on double-click, the trailing part, then the window buttons. A detail page's bar
// (not the main window's) has only a close button, which returns to the home frame.
#pragma once

#include <QWidget>

#include "app_export.h"
#include "page/component/window/window_chrome.h"

class MyMoveWindow;
class WindowButtons;

class APP_EXPORT TitleBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kBackground = 0xFF232326;

  // Takes ownership of `leading` and `trailing` (either may be null).
  TitleBar(WindowChrome chrome, QWidget* leading, QWidget* trailing, bool isMainWindow = true,
           QWidget* parent = nullptr);

  MyMoveWindow* moveArea() const { return _moveArea; }
  WindowButtons* windowButtons() const { return _buttons; }

 private:
  MyMoveWindow* _moveArea = nullptr;
  WindowButtons* _buttons = nullptr;
};
