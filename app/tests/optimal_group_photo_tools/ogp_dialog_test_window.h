// A shown top-level window for the dialogs and overlays that open over a page's window, and a settle that
// lets posted work (layouts, dialog routes, deferred deletes) run.
#pragma once

#include <QApplication>
#include <QPalette>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <memory>

#include "page/component/common/dialog_route.h"

namespace ogp_test {

inline void settle() {
  for (int round = 0; round < 3; ++round) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

// The dialog of type T whose route is still open over `window` (closed routes linger until deleted).
template <class T>
T* openDialog(const QWidget& window) {
  for (T* dialog : window.findChildren<T*>()) {
    const DialogRoute* route = DialogRoute::of(dialog);
    if (route != nullptr && !route->isFinished()) return dialog;
  }
  return nullptr;
}

inline std::unique_ptr<QWidget> shownWindow(QSize size = {1400, 900}) {
  auto window = std::make_unique<QWidget>();
  window->resize(size);
  QPalette palette = window->palette();
  palette.setColor(QPalette::Window, QColor(0x10, 0x10, 0x12));
  window->setPalette(palette);
  window->setAutoFillBackground(true);
  window->show();
  static_cast<void>(QTest::qWaitForWindowExposed(window.get()));
  settle();
  return window;
}

// Clicks the push button of `within` that reads `text`; false when there is none.
inline bool clickButton(QWidget& within, const QString& text) {
  for (QPushButton* candidate : within.findChildren<QPushButton*>()) {
    if (candidate->text() == text) {
      QTest::mouseClick(candidate, Qt::LeftButton);
      settle();
      return true;
    }
  }
  return false;
}

}  // namespace ogp_test
