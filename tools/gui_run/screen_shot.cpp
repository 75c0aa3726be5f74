#include "screen_shot.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

QImage screenShotOf(QWidget& window) {
  // What was just changed is painted and sent to the window system first.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  QScreen* screen = window.screen();
  if (screen == nullptr) return window.grab().toImage();
  const QRect area = window.frameGeometry();
  return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}
