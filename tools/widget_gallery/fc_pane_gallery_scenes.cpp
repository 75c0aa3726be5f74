/*
 * Builds two widgets with sample content. The project pane works on a real database in a temporary
 * folder: the scene opens it, runs the seeding coroutine to its end, loads the projects into the
 * controller and only then creates the pane. Its destructor takes these apart from the pane
 * downwards. The avatar scene needs no database; it saves one drawn photo and shows the same face
 * at several sizes.
 */
#include "fc_pane_gallery_scenes.h"

#include <qcoro/qcorotask.h>

#include <QDir>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "face_cluster/controller/fc_project_controller.h"
#include "data/app_database.h"
#include "face_cluster/data/image_repository.h"
#include "face_cluster/data/project_repository.h"
#include "gallery_run_to_end.h"
#include "page/component/common/app_style.h"
#include "page/component/face/face_box_avatar_widget.h"
#include "face_cluster/page/pane/face_cluster_pane.h"
#include "utils/app_clock.h"
#include "utils/app_documents_path.h"

namespace {

// Three projects: photos not clustered yet, a clustered one without persons, and an empty one.
QCoro::Task<> seed(AppDatabase& database, QString photoFolder, std::function<QImage(QSize)> photo) {
  ProjectRepository projects(database);
  ImageRepository images(database);
  auto creatingEmpty = projects.createProject(QStringLiteral("空项目"), std::nullopt);
  co_await creatingEmpty;
  auto creatingClustered = projects.createProject(QStringLiteral("毕业照 已分片"), std::nullopt);
  const std::int64_t clustered = co_await creatingClustered;
  // Sets the flag directly in the table, with no clustering run. The 0 returned only gives the
  // write a result, which the co_await below drops.
  auto marking = database.runWrite([clustered](SqliteConnection& db) {
    db.prepare("UPDATE fc_projects SET is_clustered = 1 WHERE id = ?").bind(1, clustered).run();
    return std::int64_t{0};
  });
  co_await marking;
  auto creatingPhotos = projects.createProject(QStringLiteral("婚礼跟拍 2026 春季外景一组"), std::nullopt);
  const std::int64_t withPhotos = co_await creatingPhotos;
  std::vector<FcImageInsertEntry> entries;
  for (int i = 0; i < 7; ++i) {
    const QString path = photoFolder + QStringLiteral("/photo_%1.jpg").arg(i);
    // Widths run from 480 to 720 in steps of 40 at a height of 360, so the shapes go from 4:3 to
    // 2:1. Each file is saved before its path is entered in the database.
    photo(QSize(480 + 40 * i, 360)).save(path);
    entries.push_back({path, std::nullopt, std::nullopt, std::nullopt});
  }
  auto inserting = images.batchInsertImages(entries, withPhotos);
  co_await inserting;
  // Awaited after the insert, so the seven rows are there when it runs.
  auto counting = projects.updateProjectStats(withPhotos);
  co_await counting;
}

// Owns the sample database and the list controller for as long as the pane shows.
class FaceClusterPaneScene final : public QWidget {
 public:
  // The order matters: the folder is registered and created before the database opens in it, and
  // the rows are in before the controller loads. A failure in seeding or loading is printed by
  // galleryRunToEnd, and construction goes on.
  explicit FaceClusterPaneScene(const std::function<QImage(QSize)>& photo) {
    registerAppDocumentsRoot(_root.path());
    const QString dbFolder = _root.path() + QStringLiteral("/vexilo_ai/db");
    QDir().mkpath(dbFolder);
    _database = std::make_unique<AppDatabase>(AppDatabaseConfig::inFolder(dbFolder, QStringLiteral("1.0.0")));
    galleryRunToEnd(seed(*_database, _root.path(), photo));
    _controller = std::make_unique<FcProjectController>(FcProjectControllerDeps{.database = *_database, .events = bus()});
    galleryRunToEnd(_controller->loadProjects());
    galleryRunToEnd(_controller->idle());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FcPaneDeps paneDeps;
    // A plain pointer: the scene keeps the ownership, so the controller has to stay alive until
    // the pane is deleted.
    paneDeps.controller = _controller.get();
    paneDeps.clock = systemAppClock();
    _pane = new FaceClusterPane(std::move(paneDeps), this);
    layout->addWidget(_pane);
  }
  ~FaceClusterPaneScene() override {
    // Left to ~QWidget, the pane would be deleted only after the members below had gone. Deleting
    // it here also takes it off the list of children, so it is not deleted twice.
    delete _pane;  // before the controller it reads
    if (_controller) galleryRunToEnd(_controller->idle());
  }

 private:
  // Members are destroyed from the last to the first: the controller, then the database, then the
  // folder that holds the database's files.
  QTemporaryDir _root;
  std::unique_ptr<AppDatabase> _database;
  std::unique_ptr<FcProjectController> _controller;
  FaceClusterPane* _pane = nullptr;
};

}  // namespace

std::unique_ptr<QWidget> faceClusterPaneScene(const std::function<QImage(QSize)>& photo) {
  return std::make_unique<FaceClusterPaneScene>(photo);
}

std::unique_ptr<QWidget> faceBoxAvatarsScene(const std::function<QImage(QSize)>& photo) {
  auto root = std::make_unique<QWidget>();
  root->setAutoFillBackground(true);
  QPalette palette = root->palette();
  palette.setColor(QPalette::Window, QColor::fromRgba(app_style::kDialogBackground));
  root->setPalette(palette);
  auto* row = new QHBoxLayout(root.get());
  row->setContentsMargins(16, 16, 16, 16);
  row->setSpacing(16);
  // The sample photo's first face sits around (0.4, 0.45) of 1200 × 800. The avatars decode it as they
  // are made, so the file may go with the folder afterwards.
  const QTemporaryDir folder;
  const QString path = folder.path() + QStringLiteral("/faces.png");
  photo(QSize(1200, 800)).save(path);
  // The box spans 400 to 560 across and 230 to 430 down, which takes in the face's centre at 0.4 ×
  // 1200 = 480 and 0.45 × 800 = 360.
  FaceModel face;
  face.id = 1;
  face.x = 400;
  face.y = 230;
  face.width = 160;
  face.height = 200;
  face.image = ImageModel{};
  face.image->path = path;
  face.image->width = 1200;
  face.image->height = 800;
  // Answers a size lookup with default dimensions; the model itself already carries 1200 × 800.
  const auto noSize = [](QString) -> QCoro::Task<bridge::ImageDimensions> { co_return bridge::ImageDimensions{}; };
  row->addWidget(new FaceBoxAvatarWidget(face, {.size = 140, .minDecodeWidth = 300, .borderRadius = 8}, noSize));
  row->addWidget(
      new FaceBoxAvatarWidget(face, {.size = 80, .minDecodeWidth = 400, .borderRadius = std::nullopt}, noSize));
  // The same face with an empty path shows the avatar that has no photo to decode.
  FaceModel unknown = face;
  unknown.image->path.clear();
  row->addWidget(new FaceBoxAvatarWidget(unknown, {.size = 80, .minDecodeWidth = 200, .borderRadius = 6}, noSize));
  row->addStretch();
  return root;
}
