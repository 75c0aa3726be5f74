#include "screen_shot.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

QRect frameInShot(const QWidget& window, const QWidget& target) {
  return {target.mapToGlobal(QPoint(0, 0)) - window.frameGeometry().topLeft(), target.size()};
}

QImage screenShotOf(QWidget& window) {
  // What was just changed is painted and sent to the window system first (no other event is handled).
  for (QWidget* shown : QApplication::topLevelWidgets()) {
    if (shown->isVisible()) shown->repaint();
  }
  QScreen* screen = window.screen();
  if (screen == nullptr) return window.grab().toImage();
  const QRect area = window.frameGeometry();
  return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}
