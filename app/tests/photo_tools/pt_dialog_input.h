// Pointer and key input for the photo tools' dialog tests, sent through the window to the widget under the
// pointer, as a user's would be.
#pragma once

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdlib>

namespace test_support {

inline QPoint ptInWindow(QWidget* widget, QPoint local) { return widget->mapTo(widget->window(), local); }

inline void ptClickOn(QWidget* widget, QPoint local = {}, Qt::MouseButton button = Qt::LeftButton) {
  ASSERT_NE(widget, nullptr);
  ASSERT_TRUE(widget->isVisible());
  const QPoint at = local.isNull() ? widget->rect().center() : local;
  QTest::mouseClick(widget->window()->windowHandle(), button, {}, ptInWindow(widget, at));
}

inline void ptHover(QWidget* widget) {
  QTest::mouseMove(widget->window()->windowHandle(), ptInWindow(widget, widget->rect().center()));
}

// A drag with the left button from `from` to `to` (the widget's coordinates) in `steps` moves.
inline void ptDragOn(QWidget* widget, QPoint from, QPoint to, int steps = 4) {
  QWindow* window = widget->window()->windowHandle();
  QTest::mouseMove(window, ptInWindow(widget, from));
  QTest::mousePress(window, Qt::LeftButton, {}, ptInWindow(widget, from));
  for (int step = 1; step <= steps; ++step)
    QTest::mouseMove(window, ptInWindow(widget, from + (to - from) * step / steps));
  QTest::mouseRelease(window, Qt::LeftButton, {}, ptInWindow(widget, to));
}

// Wheel notches (positive: away from the user) at a point of the widget, one event per notch, given to the
// widget under the pointer and, while none accepts it, to its parents, as Qt passes on a wheel turn from the
// window system (Qt 6.4's test library has no wheel input, and a wheel event sent to the window is not passed on).
inline void ptWheelOn(QWidget* widget, QPoint local, int notches) {
  QWidget* root = widget->window();
  const QPoint at = ptInWindow(widget, local);
  QWidget* under = root->childAt(at);
  ASSERT_NE(under, nullptr);
  for (int notch = 0; notch < std::abs(notches); ++notch) {
    for (QWidget* receiver = under; receiver != nullptr;
         receiver = receiver->isWindow() ? nullptr : receiver->parentWidget()) {
      const QPoint there = receiver->mapFrom(root, at);
      QWheelEvent wheel(there, receiver->mapToGlobal(there), QPoint(), QPoint(0, notches > 0 ? 120 : -120),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      wheel.ignore();
      QCoreApplication::sendEvent(receiver, &wheel);
      if (wheel.isAccepted()) break;
    }
  }
}

// Keys go to the window; the focused widget takes them.
inline void ptTypeInto(QWidget* widget, const QString& text) {
  ptClickOn(widget);
  QTest::keyClicks(QApplication::focusWidget(), text);
}

}  // namespace test_support
