// The face-clustering dialogs over a real detail controller (test database, fake engine, recording info
// bars and bus), shown in a window that hosts their dialogs, with scripted file pickers, a registry for the
// clustered view and helpers that find the open dialogs and their buttons.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <qcoro/qcorotimer.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "face_cluster/service/fc_export_backend.h"
#include "face_cluster_controllers/fc_detail_fixture.h"
#include "page/component/common/dialog_route.h"
#include "face_cluster/page/component/fc_dialog_services.h"
#include "routes/service_registry.h"

namespace fc_dialogs_test {

// Records the folders the exports would open; the engine is never asked in these tests.
class RecordingExportBackend final : public FcExportBackend {
 public:
  void openFolder(const QString& path) override { openedFolders.push_back(path); }
  std::vector<QString> openedFolders;
};

class DialogsTest : public fc_detail_test::DetailTest {
 protected:
  void SetUp() override {
    DetailTest::SetUp();
    window = std::make_unique<QWidget>();
    window->resize(1400, 1000);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }

  void TearDown() override {
    window.reset();
    registry.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DetailTest::TearDown();
  }

  // A controller of the project as the page holds it after its first load.
  std::unique_ptr<fc_detail_test::DetailHarness> openProject(std::int64_t projectId) {
    Project project;
    project.id = projectId;
    project.path = QStringLiteral("/nowhere");
    FcProjectDetailContext context{database(), FaceClusterService(lib.client()), [this] { return modelsReady; }, view,
                                   events, clock()};
    context.exportBackend = backend;
    auto controller = std::make_unique<fc_detail_test::DetailHarness>(project, std::move(context));
    controller->onInit();
    clock()->advanceBy(FcProjectDetailController::kInitDelayMs);
    EXPECT_TRUE(settleUntil([&] { return !controller->isLoading(); }));
    return controller;
  }

  FcDialogServices services() {
    FcDialogServices result;
    result.database = &database();
    result.events = &events;
    result.view = std::shared_ptr<ViewUtil>(std::shared_ptr<void>(), &view);  // the fixture owns it
    result.clock = clock();
    result.registry = registry.get();
    result.pickers.pickFiles = [this](FilePickerTypeGroup group) -> QCoro::Task<QStringList> {
      askedFileTypes.push_back(group);
      co_return QStringList(pickedFiles);  // a copy: returning the member would move it away
    };
    result.pickers.pickFolder = [this]() -> QCoro::Task<std::optional<QString>> {
      ++folderPicks;
      co_return std::optional<QString>(pickedFolder);
    };
    return result;
  }

  // Lets the event loop run until `done` holds (the database answers on its own thread); false when it does
  // not within the safety timeout.
  bool settleUntil(std::function<bool()> done) {
    auto waiting = [](std::function<bool()> condition) -> QCoro::Task<> {
      while (!condition()) co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    };
    try {
      await(waiting(std::move(done)));
    } catch (const std::runtime_error& timeout) {
      ADD_FAILURE() << timeout.what();
      return false;
    }
    settle();
    return true;
  }
  static void settle() {
    for (int round = 0; round < 3; ++round) {
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    }
  }

  std::vector<DialogRoute*> openRoutes() const {
    std::vector<DialogRoute*> routes;
    for (DialogRoute* route : window->findChildren<DialogRoute*>(Qt::FindDirectChildrenOnly)) {
      if (!route->isFinished()) routes.push_back(route);
    }
    return routes;
  }
  // The dialog on top.
  DialogRoute* topRoute() const {
    const auto routes = openRoutes();
    return routes.empty() ? nullptr : routes.back();
  }
  template <class T>
  T* topDialog() const {
    DialogRoute* route = topRoute();
    return route ? route->findChild<T*>() : nullptr;
  }
  template <class T>
  int openCount() const {
    int count = 0;
    for (DialogRoute* route : openRoutes()) {
      if (route->findChild<T*>() != nullptr || qobject_cast<T*>(route->content()) != nullptr) ++count;
    }
    return count;
  }
  QAbstractButton* topButton(const QString& text) const {
    DialogRoute* route = topRoute();
    if (!route) return nullptr;
    for (QAbstractButton* button : route->findChildren<QAbstractButton*>()) {
      if (button->text() == text && button->isVisibleTo(route)) return button;
    }
    return nullptr;
  }
  QString topTitleAndText() const {
    DialogRoute* route = topRoute();
    QStringList texts;
    if (route) {
      for (QLabel* label : route->findChildren<QLabel*>()) texts << label->text() << label->accessibleName();
    }
    return texts.join(u'\n');
  }
  // Picks the files of `pickedFiles` in the import dialog on top and confirms it.
  void pickAndConfirm() {
    settle();
    QAbstractButton* pick = topButton(QStringLiteral("选择照片"));
    ASSERT_NE(pick, nullptr);
    pick->click();
    settle();
    clickTop(QStringLiteral("确定"));
  }
  void clickTop(const QString& text) {
    QAbstractButton* button = topButton(text);
    ASSERT_NE(button, nullptr) << text.toStdString();
    ASSERT_TRUE(button->isEnabled()) << text.toStdString();
    button->click();
    settle();
  }

  // The bar texts shown so far, "title / content".
  QStringList barTexts() const {
    QStringList texts;
    for (const InfoBarOptions& bar : view.bars) texts << bar.title + QStringLiteral(" / ") + bar.content;
    return texts;
  }

  // A project row; clustered or not.
  std::int64_t project(const QString& name, bool clustered) {
    const std::int64_t id = addProject(name);
    exec(QStringLiteral("UPDATE fc_projects SET is_clustered = %1 WHERE id = %2").arg(clustered ? 1 : 0).arg(id));
    return id;
  }

  // A target person with its reference photo and face, created at `createdAt`.
  std::int64_t addTargetPerson(std::int64_t projectId, const QString& name, std::int64_t createdAt) {
    const std::int64_t personId = write([=](SqliteConnection& db) {
      SqliteStatement person =
          db.prepare("INSERT INTO fc_target_persons (project_id, name, created_at, updated_at) VALUES (?, ?, ?, ?)");
      person.bind(1, projectId).bind(2, name).bind(3, createdAt).bind(4, createdAt);
      person.run();
      return db.lastInsertRowId();
    });
    const std::int64_t imageId = write([=](SqliteConnection& db) {
      SqliteStatement image = db.prepare(
          "INSERT INTO fc_target_person_images (project_id, path, width, height, file_size, created_at) "
          "VALUES (?, ?, 600, 800, 10, ?)");
      image.bind(1, projectId).bind(2, QStringLiteral("/refs/%1.jpg").arg(name)).bind(3, createdAt);
      image.run();
      return db.lastInsertRowId();
    });
    write([=](SqliteConnection& db) {
      SqliteStatement face = db.prepare(
          "INSERT INTO fc_target_person_faces (target_person_id, target_person_image_id, feature, x, y, width, height, "
          "created_at) VALUES (?, ?, ?, 10, 20, 100, 120, ?)");
      face.bind(1, personId).bind(2, imageId).bindBlob(3, QByteArray(8, '\0')).bind(4, createdAt);
      face.run();
      return std::int64_t{0};
    });
    return personId;
  }

  std::unique_ptr<QWidget> window;
  std::unique_ptr<ServiceRegistry> registry = std::make_unique<ServiceRegistry>();
  std::shared_ptr<RecordingExportBackend> backend = std::make_shared<RecordingExportBackend>();
  QStringList pickedFiles;
  std::optional<QString> pickedFolder;
  std::vector<FilePickerTypeGroup> askedFileTypes;
  int folderPicks = 0;
};

}  // namespace fc_dialogs_test
