// A tool's listed project pane over its real project list controller and database, in a window of its own:
// the pane built on demand with recorded info bars and opened projects, clicks delivered through the window,
// the open name dialog, and small photo files to drop.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "page/component/common/lazy_project_list_grid.h"
#include "page/component/common/view_util_loading.h"
#include "support/project_pane_probe.h"
#include "utils/event_bus.h"
#include "widgets_shared/recording_view_util.h"

namespace test_support {

// `Base` gives the database and clock (a tool's project fixture); `ControllerDeps` builds the controller.
template <class Base, class Controller, class ControllerDeps, class Pane, class Record>
class ListedPaneWindowFixture : public Base {
 protected:
  struct OpenedProject {
    Record project;
    QStringList importPaths;
  };

  void SetUp() override {
    Base::SetUp();
    ASSERT_TRUE(files.isValid());
    controller = std::make_unique<Controller>(
        ControllerDeps{.database = this->database(), .events = events, .clock = this->clock()});
    controller->onInit();
    window = std::make_unique<QWidget>();
    window->resize(1400, 800);
    window->show();
  }
  void TearDown() override {
    pane.reset();
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    this->await(controller->idle());
    controller->onClose();
    controller.reset();
    ViewUtilLoading::releaseAll();
    Base::TearDown();
  }

  void showPane() {
    this->await(controller->loadProjects());
    this->await(controller->idle());
    pane = std::make_unique<Pane>(
        ProjectListPaneDeps<Controller>{.controller = controller.get(), .view = bars, .clock = this->clock(),
                                        .openHelpDocument = {}, .isTopmost = {}, .debugLog = {}},
        window.get());
    QObject::connect(pane.get(), &Pane::openProjectRequested,
                     [this](const Record& project, const QStringList& paths) { opened.push_back({project, paths}); });
    pane->setGeometry(window->rect());
    pane->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    settle();
  }

  static void settle() { settlePosted(); }
  ProjectNameDialog* nameDialog() const { return nameDialogOf(window.get()); }
  ProjectCard* card(int index) const { return qobject_cast<ProjectCard*>(pane->grid()->card(index)); }

  // A left click where the user sees `target`, delivered to the window.
  void clickInWindow(QWidget* target, std::optional<QPoint> local = std::nullopt) const {
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(target->isVisible());
    const QPoint at = target->mapTo(window.get(), local.value_or(target->rect().center()));
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    settle();
  }
  QString photoFile(const QString& relative) const {
    return writeImageFile(files.path() + u'/' + relative, QSize(40, 30), "JPG");
  }

  QTemporaryDir files;
  EventBus events;
  std::unique_ptr<Controller> controller;
  std::unique_ptr<QWidget> window;
  std::unique_ptr<Pane> pane;
  std::shared_ptr<RecordingViewUtil> bars = std::make_shared<RecordingViewUtil>();
  std::vector<OpenedProject> opened;
};

}  // namespace test_support
