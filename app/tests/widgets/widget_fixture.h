// A shown top-level window to host overlays and dialogs, and helpers to find what they put in it.
#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

#include "page/component/common/dialog_route.h"
#include "utils/app_overlay_context.h"

class WidgetFixture : public testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<QWidget>();
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override {
    registerAppOverlayContext(nullptr);
    window.reset();
    flushDeletes();
  }

  // Runs the deletions that widgets asked for with deleteLater.
  static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
  // Delivers queued work (layout requests, queued measurements) without waiting for time to pass.
  static void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }

  // The one open dialog of the window, or nullptr.
  DialogRoute* openDialog() const {
    const QList<DialogRoute*> routes = window->findChildren<DialogRoute*>(Qt::FindDirectChildrenOnly);
    for (DialogRoute* route : routes) {
      if (!route->isFinished()) return route;
    }
    return nullptr;
  }

  std::unique_ptr<QWidget> window;
};
