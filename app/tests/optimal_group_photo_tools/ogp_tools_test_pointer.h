// Mouse presses, moves and releases sent straight to a widget, at points in its own coordinates.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

// Sends mouse events synchronously, so a test can check the widget as soon as a call returns. A
// drag is built from single events: press, a move to the midpoint, a move to the end, release
// there.
inline void ogpToolsTestMouse(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::LeftButton) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::MouseButtons(Qt::NoButton)
                                                                     : Qt::MouseButtons(button);
  // As in Qt's own events, a move names no button but still lists it as held.
  QMouseEvent event(type, at, widget.mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                    Qt::NoModifier);
  QApplication::sendEvent(&widget, &event);
}

inline void ogpToolsTestDrag(QWidget& widget, QPointF from, QPointF to) {
  ogpToolsTestMouse(widget, QEvent::MouseButtonPress, from);
  ogpToolsTestMouse(widget, QEvent::MouseMove, (from + to) / 2);
  ogpToolsTestMouse(widget, QEvent::MouseMove, to);
  ogpToolsTestMouse(widget, QEvent::MouseButtonRelease, to);
}
