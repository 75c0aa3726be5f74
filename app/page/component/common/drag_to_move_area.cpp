/*
 * Watches an area's mouse events and, once a left press has moved far enough, asks the window
 * system to move the window. The press position is the only state: it is set on press and cleared
 * on release or when the move starts.
 */
#include "page/component/common/drag_to_move_area.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

MyDragToMoveArea::MyDragToMoveArea(QWidget* area) : QObject(area) { area->installEventFilter(this); }

void MyDragToMoveArea::install(QWidget* area) { new MyDragToMoveArea(area); }

bool MyDragToMoveArea::eventFilter(QObject* watched, QEvent* event) {
  // The cast holds because the constructor installs this filter on the area alone.
  auto* area = static_cast<QWidget*>(watched);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) _pressedAt = mouse->globalPosition();
      break;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (!_pressedAt) break;
      // Keeps a slightly shaky click from moving the window: with a drag distance of 10, going 6
      // across and 3 down adds up to 9 and does nothing yet.
      if ((mouse->globalPosition() - *_pressedAt).manhattanLength() < QApplication::startDragDistance()) break;
      // Cleared first, so one press starts at most one system move.
      _pressedAt.reset();
      // The window system moves the window; where it cannot (offscreen), nothing happens.
      if (QWindow* window = area->window()->windowHandle()) window->startSystemMove();
      return true;
    }
    case QEvent::MouseButtonRelease:
      _pressedAt.reset();
      break;
    default:
      break;
  }
  return false;
}
