// The retouch page in a window over the recording engine, driven as a user does: clicks and keys go
// through the window to the widget under the pointer, and menu items are clicked where the menu shows them.
#pragma once

#include <QApplication>
#include <QMenu>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>

#include "portrait_retouch/page/pr_project_detail_page.h"
#include "portrait_retouch/page/preview/pr_preview_pipeline.h"
#include "pr_engine_work_fixture.h"

namespace pr_test {

class PrPageWindowFixture : public PrEngineWorkFixture {
 protected:
  void TearDown() override {
    window.reset();
    if (pipeline) pipeline->dispose();
    PrEngineWorkFixture::TearDown();
  }
  void show(PrPageShell shell = {}) {
    open();
    pipeline = std::make_unique<PrPreviewPipeline>(PrPreviewPipelineDeps{
        .service = service, .events = events, .clock = clock(), .log = [](const QString&) {}});
    pipeline->start();
    window = std::make_unique<PrProjectDetailPage>(*page, *pipeline, events, clock(), std::move(shell));
    window->resize(1200, 760);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
  }
  // Lets the events of a gesture land; work held in the engine keeps running.
  void pump() {
    for (int round = 0; round < 8; ++round) {
      QCoreApplication::processEvents();
      clock()->advanceBy(0);
    }
  }
  void clickOn(QWidget* widget, Qt::MouseButton button = Qt::LeftButton) {
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible());
    QTest::mouseClick(window->windowHandle(), button, Qt::NoModifier, widget->mapTo(window.get(), widget->rect().center()));
    pump();
  }
  // Keys typed into the window, one character after the other.
  void typeText(const QString& text) {
    for (const QChar c : text) QTest::keyClick(window->windowHandle(), c.toLatin1());
    pump();
  }
  void chooseMenuItem(const QString& text) {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (QAction* action : menu->actions()) {
      if (action->text() != text) continue;
      QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
      pump();
      return;
    }
    FAIL() << "no item " << text.toStdString();
  }

  std::unique_ptr<PrPreviewPipeline> pipeline;
  std::unique_ptr<PrProjectDetailPage> window;
};

}  // namespace pr_test
