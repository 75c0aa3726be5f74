/*
 * Shows the project pane over a real database in a temporary folder, so the list comes from the
 * repositories and the controller. The scene's constructor opens the database, seeds sample
 * projects when it was given a photo painter, loads the list and then builds the pane. The
 * coroutines run through galleryRunToEnd, which lets the constructor go on step by step. Teardown
 * goes the other way: the pane, the controller's remaining work, then onClose.
 */
#include "pr_pane_gallery_scenes.h"

#include <qcoro/qcorotask.h>

#include <QDir>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "data/app_database.h"
#include "gallery_run_to_end.h"
#include "portrait_retouch/controller/pr_project_controller.h"
#include "portrait_retouch/data/pr_image_repository.h"
#include "portrait_retouch/data/pr_project_repository.h"
#include "portrait_retouch/page/pane/pr_project_pane.h"
#include "utils/app_clock.h"
#include "utils/app_documents_path.h"
#include "utils/event_bus.h"

namespace {

// A project of `count` sample photos, each a little wider than the one before.
QCoro::Task<> seedPrProject(AppDatabase& database, QString name, int count, QString photoFolder,
                          std::function<QImage(QSize)> photo) {
  PrProjectRepository projects(database);
  PrImageRepository images(database);
  const std::int64_t id = co_await projects.createProject(name);
  for (int i = 0; i < count; ++i) {
    // The project id keeps apart the photos of projects that share one folder: project 3's second
    // photo is "3_1.jpg".
    const QString path = photoFolder + QStringLiteral("/%1_%2.jpg").arg(id).arg(i);
    photo(QSize(480 + 60 * i, 360)).save(path);
    co_await images.addImage(id, path, 1);
  }
  // Runs after the loop, so the stats are updated with the photos already added; a project with
  // count 0 gets here too.
  co_await projects.updateProjectStats(id);
}

// Owns the sample database and the list controller for as long as the pane shows.
class PrProjectPaneScene final : public QWidget {
 public:
  explicit PrProjectPaneScene(const std::function<QImage(QSize)>& photo) {
    registerAppDocumentsRoot(_root.path());
    const QString dbFolder = _root.path() + QStringLiteral("/vexilo_ai/db");
    QDir().mkpath(dbFolder);
    _database = std::make_unique<AppDatabase>(AppDatabaseConfig::inFolder(dbFolder, QStringLiteral("1.0.0")));
    // An empty function tests false, so a scene made with nullptr skips the seeding and shows a
    // database without projects.
    if (photo) {
      const std::vector<std::pair<QString, int>> projects{{QStringLiteral("空项目"), 0},
                                                          {QStringLiteral("单张"), 1},
                                                          {QStringLiteral("两张"), 2},
                                                          {QStringLiteral("三张"), 3},
                                                          {QStringLiteral("婚礼外景 第一天 上午 五张照片"), 5}};
      for (const auto& [name, count] : projects) galleryRunToEnd(seedPrProject(*_database, name, count, _root.path(), photo));
    }
    _controller = std::make_unique<PrProjectController>(PrProjectControllerDeps{.database = *_database, .events = _events});
    _controller->onInit();
    galleryRunToEnd(_controller->loadProjects());
    galleryRunToEnd(_controller->idle());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PrPaneDeps paneDeps;
    paneDeps.controller = _controller.get();
    paneDeps.clock = systemAppClock();
    _pane = new PrProjectPane(std::move(paneDeps), this);
    layout->addWidget(_pane);
  }
  // The pane is deleted by hand because QWidget's own destructor, which would delete it as a
  // child, runs after this class's members are gone.
  ~PrProjectPaneScene() override {
    delete _pane;  // before the controller it reads
    galleryRunToEnd(_controller->idle());
    _controller->onClose();
  }

 private:
  // Members go in reverse order: the controller before the database and the bus it was built with,
  // and the folder after the database inside it.
  QTemporaryDir _root;
  EventBus _events;
  std::unique_ptr<AppDatabase> _database;
  std::unique_ptr<PrProjectController> _controller;
  PrProjectPane* _pane = nullptr;
};

}  // namespace

std::unique_ptr<QWidget> prProjectPaneScene(const std::function<QImage(QSize)>& photo) {
  return std::make_unique<PrProjectPaneScene>(photo);
}

std::unique_ptr<QWidget> prEmptyProjectPaneScene() { return std::make_unique<PrProjectPaneScene>(nullptr); }
