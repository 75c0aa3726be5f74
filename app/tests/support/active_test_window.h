// A shown, active top-level window for tests that drive widgets through it, and its orderly end: the window
// goes, the widgets it deleted later are deleted and loading overlays left over are released.
#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QPalette>
#include <QTest>
#include <QWidget>

#include <memory>

#include "page/component/common/view_util_loading.h"

namespace test_support {

// Null when the window did not become active.
inline std::unique_ptr<QWidget> showActiveTestWindow(QSize size = {1300, 900}) {
  auto window = std::make_unique<QWidget>();
  window->resize(size);
  window->show();
  window->activateWindow();
  if (!QTest::qWaitForWindowActive(window.get())) return nullptr;
  return window;
}

// The same over a plain ground of `ground`, as a page's cards stand on it.
inline std::unique_ptr<QWidget> showActiveTestWindowOver(QColor ground, QSize size) {
  auto window = showActiveTestWindow(size);
  if (!window) return nullptr;
  QPalette palette = window->palette();
  palette.setColor(QPalette::Window, ground);
  window->setPalette(palette);
  window->setAutoFillBackground(true);
  return window;
}

inline void closeTestWindow(std::unique_ptr<QWidget>& window) {
  window.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ViewUtilLoading::releaseAll();
}

}  // namespace test_support
