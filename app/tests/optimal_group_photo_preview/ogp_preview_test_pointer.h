// Mouse presses, moves and releases sent straight to a widget, at points in its own coordinates.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <vector>

// A move carries `button` as held (Qt::NoButton for a hover); a release holds nothing any more.
inline void ogpTestMouse(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton,
                         Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  const bool move = type == QEvent::MouseMove;
  const Qt::MouseButtons held =
      type == QEvent::MouseButtonRelease ? Qt::MouseButtons(Qt::NoButton) : Qt::MouseButtons(button);
  QMouseEvent event(type, at, widget.mapToGlobal(at), move ? Qt::NoButton : button, held, modifiers);
  QApplication::sendEvent(&widget, &event);
}

// A press at the first point, moves through the others and a release at the last, with the primary button.
inline void ogpTestDrag(QWidget& widget, const std::vector<QPointF>& points,
                        Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  ogpTestMouse(widget, QEvent::MouseButtonPress, points.front(), Qt::LeftButton, modifiers);
  for (std::size_t i = 1; i < points.size(); ++i) ogpTestMouse(widget, QEvent::MouseMove, points[i]);
  ogpTestMouse(widget, QEvent::MouseButtonRelease, points.back());
}
