// The best group photo's project pane over a real project list controller and database, shown in a window
// that hosts its dialogs, on a manual clock, with the info bars, help requests, opened projects, debug
// lines and "ogp_project_updated" notices kept.
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

#include "optimal_group_photo/controller/ogp_project_controller.h"
#include "optimal_group_photo/page/pane/ogp_project_pane.h"
#include "optimal_group_photo_import/ogp_import_fixture.h"
#include "page/component/common/lazy_project_list_grid.h"
#include "page/component/common/view_util_loading.h"
#include "support/project_pane_probe.h"
#include "utils/event_bus.h"
#include "utils/view_util.h"

namespace ogp_pane_test {

// Keeps the info bars in the order they were asked for and draws none, so tests can read their
// text and count them.
class RecordingBars final : public ViewUtil {
 public:
  void showInfoBar(const InfoBarOptions& options) override { bars.push_back(options); }
  void releaseAllLoading() override {}
  std::vector<InfoBarOptions> bars;
};

struct OpenedProject {
  OgpProject project;
  QStringList importPaths;
};

// SetUp makes the controller and the window but neither loads the list nor shows the pane. A test
// first adds its rows and files, then calls showPane, or createPane alone to see the pane over a
// list that has not been loaded.
class OgpPaneFixture : public ogp_import_test::OgpImportFixture {
 protected:
  void SetUp() override {
    OgpImportFixture::SetUp();
    ASSERT_TRUE(files.isValid());
    OgpProjectControllerDeps deps{.database = database(), .events = events};
    deps.cutAvatars = [](std::vector<bridge::FaceAvatarBatchItem> items) -> QCoro::Task<QList<QByteArray>> {
      // One empty picture for each item, so the answer keeps the length of the request without any
      // image being cut: three items give three empty arrays.
      co_return QList<QByteArray>(static_cast<qsizetype>(items.size()), QByteArray());
    };
    deps.debugLog = [this](const QString& line) { controllerLog.push_back(line); };
    controller = std::make_unique<OgpProjectController>(std::move(deps));
    controller->onInit();
    updates = events.on(QStringLiteral("ogp_project_updated"), [this](const QVariant&) { ++updateNotices; });
    openWindow();
  }

  void TearDown() override {
    // The pane is a child of the window but owned by the unique_ptr. Destroying the window first
    // would delete the pane, and the pointer would then delete it again.
    pane.reset();
    window.reset();
    // Runs the pending deleteLater calls now, while the controller that those widgets may use
    // still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Null when SetUp stopped at its ASSERT, since googletest calls TearDown even then.
    if (controller) {
      // Work still under way ends before the controller is closed and destroyed.
      await(controller->idle());
      controller->onClose();
    }
    controller.reset();
    ViewUtilLoading::releaseAll();
    OgpImportFixture::TearDown();
  }

  // Loads the list, then shows the pane filling the window.
  void showPane() {
    await(controller->loadProjects());
    await(controller->idle());
    createPane();
  }
  void createPane() {
    pane = std::make_unique<OgpProjectPane>(
        OgpPaneDeps{
            .controller = controller.get(),
            .view = bars,
            .clock = clock(),
            .openHelpDocument = [this](QWidget*, const QString& docId) { helpRequests.push_back(docId); },
            .isTopmost = {},
            .debugLog = [this](const QString& line) { paneLog.push_back(line); },
        },
        window.get());
    // Connected without a context object; the link ends when TearDown destroys the pane, before
    // the lists it writes to.
    QObject::connect(pane.get(), &OgpProjectPane::openProjectRequested,
                     [this](const OgpProject& project, const QStringList& paths) {
                       opened.push_back({project, paths});
                     });
    pane->setGeometry(window->rect());
    pane->show();  // the window is shown already
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    settle();
  }

  static void settle() { test_support::settlePosted(); }
  static bool settleUntil(const std::function<bool()>& done) { return test_support::settleUntil(done); }
  DialogRoute* openDialog() const { return test_support::openDialogOf(window.get()); }
  ProjectNameDialog* nameDialog() const { return test_support::nameDialogOf(window.get()); }
  ProjectCard* card(int index) const { return qobject_cast<ProjectCard*>(pane->grid()->card(index)); }

  // Types the name and presses the dialog's confirm button.
  void confirmName(const QString& name) {
    // Needs an open name dialog; without one the ASSERT ends this helper, and nothing is typed or
    // clicked.
    ProjectNameDialog* dialog = nameDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->nameField()->setText(name);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
  }
  std::int64_t projectRows() { return count(QStringLiteral("ogp_projects")); }
  QString imageFile(const QString& name, QSize size = QSize(40, 30), const char* format = "PNG") {
    return test_support::writeImageFile(files.path() + u'/' + name, size, format);
  }
  QString photoFolder(const QString& name) {
    const QString path = files.path() + u'/' + name;
    // EXPECT, because ASSERT can only be used in functions that return void.
    EXPECT_TRUE(QDir().mkpath(path));
    return path;
  }

  QTemporaryDir files;
  EventBus events;
  EventSubscription updates;
  int updateNotices = 0;
  std::unique_ptr<OgpProjectController> controller;
  // Declared after the controller it points to, so it is also destroyed first when the members go.
  std::unique_ptr<OgpProjectPane> pane;
  // Shared with the pane as its view, so the recorded bars can still be read after the pane is
  // gone.
  std::shared_ptr<RecordingBars> bars = std::make_shared<RecordingBars>();
  std::vector<QString> helpRequests;
  std::vector<OpenedProject> opened;
  QStringList paneLog;
  QStringList controllerLog;
};

}  // namespace ogp_pane_test
