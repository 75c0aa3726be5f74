#include "controller/main_controller.h"

void MainController::setMaximized(bool maximized) {
  if (_isMaximized == maximized) return;
  _isMaximized = maximized;
  Q_EMIT changed();
}
