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
#include "utils/view_util.h"

namespace fc_test {

class RecordingBars final : public ViewUtil {
 public:
  void showInfoBar(const InfoBarOptions& options) override { bars.push_back(options); }
  void releaseAllLoading() override { ++loadingReleases; }
  std::vector<InfoBarOptions> bars;
  int loadingReleases = 0;
};

struct OpenedProject {
  Project project;
  QStringList importPaths;
};

class FcPaneFixture : public FcDataFixture {
 protected:
  void SetUp() override {
    FcDataFixture::SetUp();
    ASSERT_TRUE(_files.isValid());
    FcProjectControllerDeps deps{.database = database(), .events = _events};
    deps.cutAvatars = [](std::vector<bridge::FaceAvatarBatchItem> items) -> QCoro::Task<QList<QByteArray>> {
      co_return QList<QByteArray>(static_cast<qsizetype>(items.size()), QByteArray());
    };
    deps.debugLog = [this](const QString& line) { controllerLog.push_back(line); };
    controller = std::make_unique<FcProjectController>(std::move(deps));
    window = std::make_unique<QWidget>();
    window->resize(1000, 800);
  }

  void TearDown() override {
    pane.reset();
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (controller) await(controller->idle());
    controller.reset();
    ViewUtilLoading::releaseAll();
    FcDataFixture::TearDown();
  }

  // Loads the list, then shows the pane filling the window.
  void showPane() {
    await(controller->loadProjects());
    await(controller->idle());
    createPane();
  }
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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    settle();
  }

  // Delivers pending events, and waits for more while `done` is false (the database answers on its own
  // thread). Fails the test instead of hanging when nothing arrives.
  bool settleUntil(const std::function<bool()>& done) {
    QTimer safety;
    safety.setSingleShot(true);
    bool expired = false;
    QObject::connect(&safety, &QTimer::timeout, [&expired] { expired = true; });
    safety.start(test_support::kSafetyTimeout);
    while (!done()) {
      if (expired) return false;
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    settle();
    return true;
  }
  static void settle() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }

  DialogRoute* openDialog() const {
    for (DialogRoute* route : window->findChildren<DialogRoute*>(Qt::FindDirectChildrenOnly)) {
      if (!route->isFinished()) return route;
    }
    return nullptr;
  }
  ProjectNameDialog* nameDialog() const {
    DialogRoute* route = openDialog();
    return route ? qobject_cast<ProjectNameDialog*>(route->content()) : nullptr;
  }
  QAbstractButton* dialogButton(const QString& text) const {
    DialogRoute* route = openDialog();
    if (!route) return nullptr;
    for (QAbstractButton* button : route->findChildren<QAbstractButton*>()) {
      if (button->text() == text) return button;
    }
    return nullptr;
  }
  bool dialogShowsText(const QString& text) const {
    DialogRoute* route = openDialog();
    if (!route) return false;
    for (QLabel* label : route->findChildren<QLabel*>()) {
      if (label->text().contains(text.toHtmlEscaped()) || label->text() == text) return true;
    }
    return false;
  }
  ProjectCard* card(int index) const { return qobject_cast<ProjectCard*>(pane->grid()->card(index)); }
  // Opens a card's menu with a right click and picks the item.
  void pickMenuItem(ProjectCard* target, const QString& item) {
    ASSERT_NE(target, nullptr);
    ContainerWithMore* container = target->container();
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(20, 20), container->mapToGlobal(QPoint(20, 20)));
    QCoreApplication::sendEvent(container, &click);
    QMenu* menu = container->flyout().openMenu();
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* action : menu->actions()) texts << action->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("重命名"), QStringLiteral("删除")}));
    for (QAction* action : menu->actions()) {
      if (action->text() == item) {
        action->trigger();
        break;
      }
    }
    settle();
  }

  // A real image file of the given size.
  QString imageFile(const QString& name, QSize size = QSize(40, 30), const char* format = "PNG") {
    const QString path = _files.path() + u'/' + name;
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    EXPECT_TRUE(image.save(path, format));
    return path;
  }
  QString folder(const QString& name) {
    const QString path = _files.path() + u'/' + name;
    EXPECT_TRUE(QDir().mkpath(path));
    return path;
  }

  QTemporaryDir _files;
  EventBus _events;
  std::unique_ptr<FcProjectController> controller;
  std::unique_ptr<QWidget> window;
  std::unique_ptr<FaceClusterPane> pane;
  std::shared_ptr<RecordingBars> bars = std::make_shared<RecordingBars>();
  std::vector<QString> helpRequests;
  std::vector<OpenedProject> opened;
  QStringList paneLog;
  QStringList controllerLog;
};

}  // namespace fc_test
