// The inpaint editor's canvas region: a toolbar (the zoom in percent, "合适" to fit the photo again,
// "清空蒙版", and while a repaired preview shows and no repair runs the button held to see the original)
// above a divider and the mask canvas.
#pragma once

#include <QWidget>

#include "app_export.h"

class IpMaskCanvas;
class IpProjectDetailState;
class QLabel;
class QPushButton;

class APP_EXPORT IpCanvasArea final : public QWidget {
 public:
  explicit IpCanvasArea(IpProjectDetailState& state, QWidget* parent = nullptr);

  IpMaskCanvas* canvas() const { return _canvas; }
  QLabel* zoomLabel() const { return _zoom; }
  QPushButton* fitButton() const { return _fit; }
  QPushButton* clearButton() const { return _clear; }
  QPushButton* compareButton() const { return _compare; }
  // Follows the state: the compare button's presence and the zoom.
  void refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  IpProjectDetailState& _state;
  IpMaskCanvas* _canvas = nullptr;
  QLabel* _zoom = nullptr;
  QPushButton* _fit = nullptr;
  QPushButton* _clear = nullptr;
  QPushButton* _compare = nullptr;
};
