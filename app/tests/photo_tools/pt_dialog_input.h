// Pointer and key input for the photo tools' dialog tests, sent through the window to the widget under the
// pointer, as a user's would be.
#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace test_support {

inline QPoint ptInWindow(QWidget* widget, QPoint local) { return widget->mapTo(widget->window(), local); }

inline void ptClickOn(QWidget* widget, QPoint local = {}) {
  ASSERT_NE(widget, nullptr);
  ASSERT_TRUE(widget->isVisible());
  const QPoint at = local.isNull() ? widget->rect().center() : local;
  QTest::mouseClick(widget->window()->windowHandle(), Qt::LeftButton, {}, ptInWindow(widget, at));
}

inline void ptHover(QWidget* widget) {
  QTest::mouseMove(widget->window()->windowHandle(), ptInWindow(widget, widget->rect().center()));
}

// Keys go to the window; the focused widget takes them.
inline void ptTypeInto(QWidget* widget, const QString& text) {
  ptClickOn(widget);
  QTest::keyClicks(QApplication::focusWidget(), text);
}

}  // namespace test_support
