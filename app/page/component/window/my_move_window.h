// An empty strip 40 pixels high by which the frameless window is dragged. With `maximizeOnDoubleClick`, a
// double-click restores a maximised window and maximises any other.
#pragma once

#include <QWidget>

#include "app_export.h"
#include "page/component/window/window_chrome.h"

class APP_EXPORT MyMoveWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 40;

  MyMoveWindow(WindowChrome chrome, bool maximizeOnDoubleClick, QWidget* parent = nullptr);

  bool maximizeOnDoubleClick() const { return _maximizeOnDoubleClick; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  WindowChrome _chrome;
  bool _maximizeOnDoubleClick;
  bool _pressed = false;
};
