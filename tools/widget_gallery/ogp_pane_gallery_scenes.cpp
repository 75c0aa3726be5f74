/*
 * Shows the project pane over a real but throwaway database, so its rows come from stored data.
 * The scene widget seeds projects through the repositories, loads them into a controller and then
 * creates the pane over it, handing each coroutine to galleryRunToEnd before the next step. Both
 * factories build the same widget, and a null photo function skips the seeding, which gives the
 * empty list.
 */
#include "ogp_pane_gallery_scenes.h"

#include <qcoro/qcorotask.h>

#include <QDir>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "data/app_database.h"
#include "gallery_run_to_end.h"
#include "optimal_group_photo/controller/ogp_project_controller.h"
#include "optimal_group_photo/data/ogp_image_repository.h"
#include "optimal_group_photo/data/ogp_project_repository.h"
#include "optimal_group_photo/page/pane/ogp_project_pane.h"
#include "utils/app_clock.h"
#include "utils/app_documents_path.h"
#include "utils/event_bus.h"

namespace {

// A project of `count` sample photos, each a little wider than the one before.
QCoro::Task<> seedProject(AppDatabase& database, QString name, int count, QString photoFolder,
                          std::function<QImage(QSize)> photo) {
  OgpProjectRepository projects(database);
  OgpImageRepository images(database);
  auto creating = projects.createProject(true, name);
  const std::int64_t id = co_await creating;
  // An empty project ends here, before a photo is drawn or the stats are touched.
  if (count == 0) co_return;
  std::vector<OgpImageEntry> entries;
  for (int i = 0; i < count; ++i) {
    const QString path = photoFolder + QStringLiteral("/%1_%2.jpg").arg(id).arg(i);
    // With 8 photos the widths run from 480 to 900 at a fixed height of 360. The file is written
    // before its path goes into an entry.
    photo(QSize(480 + 60 * i, 360)).save(path);
    entries.push_back({path, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
  }
  auto inserting = images.batchInsertImages(entries, id);
  co_await inserting;
  auto counting = projects.updateProjectStats(id);
  co_await counting;
}

// Owns the sample database and the list controller for as long as the pane shows.
class OgpProjectPaneScene final : public QWidget {
 public:
  explicit OgpProjectPaneScene(const std::function<QImage(QSize)>& photo) {
    registerAppDocumentsRoot(_root.path());
    const QString dbFolder = _root.path() + QStringLiteral("/vexilo_ai/db");
    QDir().mkpath(dbFolder);
    _database = std::make_unique<AppDatabase>(AppDatabaseConfig::inFolder(dbFolder, QStringLiteral("1.0.0")));
    if (photo) {
      galleryRunToEnd(seedProject(*_database, QStringLiteral("空项目"), 0, _root.path(), photo));
      galleryRunToEnd(seedProject(*_database, QStringLiteral("毕业照 三张"), 3, _root.path(), photo));
      galleryRunToEnd(seedProject(*_database, QStringLiteral("公司年会 大合影 2026 春季第一组"), 8, _root.path(), photo));
    }
    _controller = std::make_unique<OgpProjectController>(OgpProjectControllerDeps{.database = *_database, .events = _events});
    galleryRunToEnd(_controller->loadProjects());
    galleryRunToEnd(_controller->idle());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    OgpPaneDeps paneDeps;
    paneDeps.controller = _controller.get();
    paneDeps.clock = systemAppClock();
    _pane = new OgpProjectPane(std::move(paneDeps), this);
    layout->addWidget(_pane);
  }
  // Left to the QWidget base, the pane would be deleted after the members, when the controller is
  // already gone.
  ~OgpProjectPaneScene() override {
    delete _pane;  // before the controller it reads
    if (_controller) galleryRunToEnd(_controller->idle());
  }

 private:
  // Members are destroyed from the bottom up, so the controller goes before the database and the
  // folder with its files goes last.
  QTemporaryDir _root;
  EventBus _events;
  std::unique_ptr<AppDatabase> _database;
  std::unique_ptr<OgpProjectController> _controller;
  OgpProjectPane* _pane = nullptr;
};

}  // namespace

std::unique_ptr<QWidget> ogpProjectPaneScene(const std::function<QImage(QSize)>& photo) {
  return std::make_unique<OgpProjectPaneScene>(photo);
}

std::unique_ptr<QWidget> ogpEmptyProjectPaneScene() { return std::make_unique<OgpProjectPaneScene>(nullptr); }
