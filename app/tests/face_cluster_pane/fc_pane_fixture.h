// The face-clustering pane over a real project list controller and database, shown in a window that hosts
// its dialogs, on a manual clock, with the info bars, help requests, opened projects and debug lines kept.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "face_cluster/controller/fc_project_controller.h"
#include "face_cluster_data/fc_data_fixture.h"
#include "page/component/common/container_with_more.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/lazy_project_list_grid.h"
#include "page/component/common/view_util_loading.h"
#include "page/component/project_card/project_card.h"
#include "page/component/project_card/project_name_dialog.h"
#include "face_cluster/page/pane/face_cluster_pane.h"
#include "support/project_pane_probe.h"
#include "utils/view_util.h"

namespace fc_test {

// Builds the pane for widget tests on top of the data fixture's database and manual clock. SetUp
// makes the controller and a hidden window; a test then calls showPane, or createPane if it wants
// the pane while the list is still loading. What the pane reports comes back through callbacks
// into lists that the test reads, with RecordingBars catching the info bars. TearDown takes things
// apart from the pane down to the controller, so that no widget outlives what it points to.
class RecordingBars final : public ViewUtil {
 public:
  void showInfoBar(const InfoBarOptions& options) override { bars.push_back(options); }
  void releaseAllLoading() override { ++loadingReleases; }
  std::vector<InfoBarOptions> bars;
  int loadingReleases = 0;
};

// One request to open a project, copied out of the signal's arguments so that it can be read after
// the signal has returned.
struct OpenedProject {
  Project project;
  QStringList importPaths;
};

class FcPaneFixture : public FcDataFixture {
 protected:
  void SetUp() override {
    FcDataFixture::SetUp();
    // A fatal failure here skips the test body but not TearDown, which is why TearDown checks the
    // controller for null.
    ASSERT_TRUE(_files.isValid());
    FcProjectControllerDeps deps{.database = database(), .events = _events};
    // Gives back one empty entry per requested item, three for three, so lists keep matching
    // without any image work. The items are taken by value because a coroutine may run on after
    // its caller's arguments are gone.
    deps.cutAvatars = [](std::vector<bridge::FaceAvatarBatchItem> items) -> QCoro::Task<QList<QByteArray>> {
      co_return QList<QByteArray>(static_cast<qsizetype>(items.size()), QByteArray());
    };
    deps.debugLog = [this](const QString& line) { controllerLog.push_back(line); };
    controller = std::make_unique<FcProjectController>(std::move(deps));
    window = std::make_unique<QWidget>();
    window->resize(1000, 800);
  }

  void TearDown() override {
    // The pane goes before its parent window; the other way round the window would delete it and
    // the unique_ptr would delete it again.
    pane.reset();
    window.reset();
    // Objects given to deleteLater normally wait for the event loop. This deletes them now, while
    // the controller still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Background work may still use the controller and the database, so it has to end before
    // either goes away.
    if (controller) await(controller->idle());
    controller.reset();
    ViewUtilLoading::releaseAll();
    FcDataFixture::TearDown();
  }

  // Loads the list, then shows the pane filling the window.
  void showPane() {
    await(controller->loadProjects());
    // Previews go on loading after the list is in; waiting for them too lets the pane start with
    // its covers' material.
    await(controller->idle());
    createPane();
  }
  // Waits for no load, so the pane shows whatever state the controller is in at that moment.
  void createPane() {
    pane = std::make_unique<FaceClusterPane>(
        FcPaneDeps{
            .controller = controller.get(),
            .view = bars,
            .clock = clock(),
            .openHelpDocument = [this](QWidget*, const QString& docId) { helpRequests.push_back(docId); },
            .isTopmost = {},
            .debugLog = [this](const QString& line) { paneLog.push_back(line); },
        },
        window.get());
    QObject::connect(pane.get(), &FaceClusterPane::openProjectRequested,
                     [this](const Project& project, const QStringList& paths) {
                       opened.push_back({project, paths});
                     });
    pane->setGeometry(window->rect());
    window->show();
    // Focus and visibility checks depend on a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    settle();
  }

  static bool settleUntil(const std::function<bool()>& done) { return test_support::settleUntil(done); }
  static void settle() { test_support::settlePosted(); }

  DialogRoute* openDialog() const { return test_support::openDialogOf(window.get()); }
  ProjectNameDialog* nameDialog() const { return test_support::nameDialogOf(window.get()); }
  QAbstractButton* dialogButton(const QString& text) const { return test_support::dialogButtonOf(window.get(), text); }
  bool dialogShowsText(const QString& text) const { return test_support::dialogOfShowsText(window.get(), text); }
  // Null for the new-project card at index 0, which is of another type; projects count from 1.
  ProjectCard* card(int index) const { return qobject_cast<ProjectCard*>(pane->grid()->card(index)); }
  void pickMenuItem(ProjectCard* target, const QString& item) { test_support::pickCardMenuItem(target, item); }

  // A real image file of the given size.
  QString imageFile(const QString& name, QSize size = QSize(40, 30), const char* format = "PNG") {
    // The name may contain a folder, as in "one/zebra.png"; the tests create that folder first.
    return test_support::writeImageFile(_files.path() + u'/' + name, size, format);
  }
  QString folder(const QString& name) {
    const QString path = _files.path() + u'/' + name;
    // An existing folder also counts as success. EXPECT is used because ASSERT cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(QDir().mkpath(path));
    return path;
  }

  QTemporaryDir _files;
  EventBus _events;
  std::unique_ptr<FcProjectController> controller;
  std::unique_ptr<QWidget> window;
  std::unique_ptr<FaceClusterPane> pane;
  // Shared with the pane, so the recorded bars stay readable whichever of the two goes first.
  std::shared_ptr<RecordingBars> bars = std::make_shared<RecordingBars>();
  std::vector<QString> helpRequests;
  std::vector<OpenedProject> opened;
  QStringList paneLog;
  QStringList controllerLog;
};

}  // namespace fc_test
