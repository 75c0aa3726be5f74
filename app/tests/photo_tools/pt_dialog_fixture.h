// A shown window over which a photo tool's dialog opens through the dialog routine, with the registry its
// controller goes into; the input helpers send events through that window.
#pragma once

#include <QCoreApplication>
#include <QTest>
#include <QWidget>

#include <memory>

#include "page/component/common/content_dialog.h"
#include "page/component/common/dialog_route.h"
#include "pt_dialog_input.h"
#include "pt_fixture.h"
#include "routes/service_registry.h"
#include "run_until_done.h"

namespace test_support {

class PtDialogTest : public PtToolTest {
 protected:
  void SetUp() override {
    PtToolTest::SetUp();
    window.resize(1400, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  void TearDown() override {
    for (DialogRoute* route : window.findChildren<DialogRoute*>())
      if (!route->isFinished()) route->finish();
    if (opened) runUntilDone(std::move(*opened));
  }

  // Starts the opening task and answers the dialog it shows.
  template <class Dialog>
  Dialog* openDialog(QCoro::Task<> opening) {
    opened = std::make_shared<QCoro::Task<>>(std::move(opening));
    QCoreApplication::processEvents();
    return window.findChild<Dialog*>();
  }

  // Waits for the opening task, which ends when its dialog has closed.
  void waitClosed() {
    QCoreApplication::processEvents();
    runUntilDone(std::move(*opened));
    opened.reset();
  }

  // The shown confirmation titled `title`, or null.
  ContentDialog* shownQuestion(const QString& title) const {
    for (ContentDialog* shown : window.findChildren<ContentDialog*>())
      if (shown->isVisible() && shown->title() == title) return shown;
    return nullptr;
  }

  QWidget window;
  ServiceRegistry registry;
  std::shared_ptr<QCoro::Task<>> opened;
};

}  // namespace test_support
