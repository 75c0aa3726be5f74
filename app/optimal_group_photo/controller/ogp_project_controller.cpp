/*
 * Keeps the covers of the project list up to date: plain projects show photos, clustered ones show
 * faces with avatars cut from them. List loads and bus events start coroutines that _start keeps
 * in _pending and idle waits for. A cover load drops the old covers, reads the plain projects in
 * batches, then the clustered ones concurrently. It may outlive the controller, so it works on
 * local copies of what it needs and checks a QPointer after waiting before it touches members.
 */
#include "optimal_group_photo/controller/ogp_project_controller.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "data/app_database.h"
#include "optimal_group_photo/data/ogp_baked_repositories.h"
#include "optimal_group_photo/data/ogp_cluster_repository.h"
#include "optimal_group_photo/data/ogp_image_repository.h"
#include "optimal_group_photo/data/ogp_project_repository.h"
#include "utils/project_cover_loader.h"

// Shared with running work, so that a refresh outliving the controller still finds its repositories.
struct OgpProjectController::Repositories {
  explicit Repositories(AppDatabase& database)
      : projects(database), images(database), clusters(database), bakedImages(database) {}
  OgpProjectRepository projects;
  OgpImageRepository images;
  OgpClusterRepository clusters;
  OgpBakedImageRepository bakedImages;
};

namespace {

// A baked photo's faces are cut from its baked base, the photo as it now looks: the bake keeps the size, so
// the boxes stay, and the cover cache, keyed by the file's signature, follows every new bake.
QCoro::Task<std::vector<OgpFaceModel>> ogpCoverFacesOnWorkBase(OgpBakedImageRepository& bakedImages,
                                                               std::vector<OgpFaceModel> faces) {
  // The repository is used by reference across suspensions, so the caller keeps it alive until
  // this task ends. A face without a photo, or whose photo has no baked path, passes through
  // unchanged.
  for (OgpFaceModel& face : faces) {
    if (!face.image) continue;
    auto reading = bakedImages.getByImageId(face.imageId);
    const std::optional<OgpBakedImageModel> baked = co_await reading;
    if (baked && !baked->path.isEmpty()) face.image->path = baked->path;
  }
  co_return faces;
}

}  // namespace

// The base class needs calls made from the repositories, so they are created here, before the
// constructor that does the work runs.
OgpProjectController::OgpProjectController(OgpProjectControllerDeps deps, QObject* parent)
    : OgpProjectController(deps, std::make_shared<Repositories>(deps.database), parent) {}

// The base is initialised before any member, so it gets its repository calls before the pointer is
// moved into _repositories.
OgpProjectController::OgpProjectController(OgpProjectControllerDeps deps, std::shared_ptr<Repositories> repositories,
                                           QObject* parent)
    : ProjectListController<OgpProject>(projectRepositoryCalls<OgpProject>(repositories, &Repositories::projects), parent),
      _repositories(std::move(repositories)),
      _events(deps.events),
      _cutAvatars(std::move(deps.cutAvatars)),
      _coverPhotos(std::move(deps.coverPhotos)),
      _debugLog(std::move(deps.debugLog)) {
  if (!_debugLog) _debugLog = [](const QString& line) { qDebug().noquote() << line; };
  if (!_coverPhotos) {
    // The default reader captures the shared repositories and not this, so a copy of it still
    // works after the controller is gone.
    _coverPhotos = [repositories = _repositories](std::vector<std::int64_t> ids) {
      return repositories->images.getProjectsImagesLimit(std::move(ids));
    };
  }
}

OgpProjectController::~OgpProjectController() = default;

void OgpProjectController::onInit() {
  const auto listen = [this](const char* event, QCoro::Task<> (OgpProjectController::*reaction)(std::int64_t)) {
    // The inner lambda copies the member pointer, so it does not depend on the local listen. It
    // does hold a plain this, which is why onClose has to stop the listening.
    _listenForProjectIds(_events, event, [this, reaction](std::int64_t projectId) { _start((this->*reaction)(projectId)); });
  };
  listen("ogp_project_updated", &OgpProjectController::_refreshProject);
  listen("ogp_images_imported", &OgpProjectController::_refreshProject);
  listen("ogp_images_deleted", &OgpProjectController::_refreshProject);
  // A cover event reuses the project as it is listed, while the three events above recount it
  // first.
  listen("ogp_project_cover_updated", &OgpProjectController::_refreshProjectCover);
  _start(loadProjects());
}

void OgpProjectController::onClose() { _stopListening(); }

void OgpProjectController::_start(QCoro::Task<> task) {
  // Finished tasks are cleared out on each start, so the list does not grow with every event.
  std::erase_if(_pending, [](const QCoro::Task<>& pending) { return pending.isReady(); });
  _pending.push_back(std::move(task));
}

QCoro::Task<> OgpProjectController::idle() {
  while (!_pending.empty()) {
    // Each task is taken out of the list before the wait, because _pending can change while it
    // runs. The loop looks again afterwards, so work started in the meantime is waited for too.
    QCoro::Task<> next = std::move(_pending.front());
    _pending.erase(_pending.begin());
    co_await next;
  }
}

void OgpProjectController::_onListLoaded(std::vector<OgpProject> projects) {
  _start(_loadProjectImagesOrLog(std::move(projects), QStringLiteral("ogp load covers: ")));
}

// Emits nothing; the caller signals once after dropping all the covers it wants gone.
void OgpProjectController::_dropCovers(std::int64_t projectId) {
  _projectImages.erase(projectId);
  _coverFaces.erase(projectId);
  _coverAvatars.erase(projectId);
}

void OgpProjectController::_onRenamed(std::int64_t projectId) {
  // This controller listens to the same event, so a rename also recounts the project and reloads
  // its cover.
  _events.emit(QStringLiteral("ogp_project_updated"), QVariant::fromValue(projectId));
}

QCoro::Task<> OgpProjectController::_loadProjectImagesOrLog(std::vector<OgpProject> projects, QString prefix) {
  QPointer<OgpProjectController> self(this);
  // A failure only reaches the log: covers loaded before it stay, and the others remain empty
  // until a later load.
  try {
    auto loading = _loadProjectImages(std::move(projects));
    co_await loading;
  } catch (const std::exception& error) {
    if (self) _debugLog(prefix + QString::fromUtf8(error.what()));
  }
}

QCoro::Task<> OgpProjectController::_loadProjectImages(std::vector<OgpProject> projects) {
  QPointer<OgpProjectController> self(this);
  std::vector<std::int64_t> plain;
  std::vector<OgpProject> clustered;
  for (const OgpProject& project : projects) {
    // Old covers go for the whole list before any reading starts, and a single signal tells the
    // views, so they show no outdated cover while the new ones load.
    _dropCovers(project.id);
    if (project.isClustered) {
      clustered.push_back(project);
    } else {
      plain.push_back(project.id);
    }
  }
  Q_EMIT coversChanged();
  const auto coverPhotos = _coverPhotos;
  auto slicing = runInBatches<std::int64_t>(std::move(plain), [self, coverPhotos](std::vector<std::int64_t> ids) -> QCoro::Task<> {
    auto reading = coverPhotos(std::move(ids));
    auto found = co_await reading;
    if (!self) co_return;
    // merge keeps an entry that already exists under the same key, so new photos get in only
    // because the old entry was dropped above.
    self->_projectImages.merge(found);
    Q_EMIT self->coversChanged();
  });
  // The plain projects are finished before the clustered ones begin, and the face work is skipped
  // if the controller has gone by then.
  co_await slicing;
  if (!self) co_return;
  const auto repositories = _repositories;
  const auto cut = _cutAvatars;
  // The captures live in the function object and not in the coroutine's frame, so that object must
  // outlive every cover task started from it.
  std::function<QCoro::Task<OgpProjectCover>(OgpProject)> cover = [repositories, cut](OgpProject project) -> QCoro::Task<OgpProjectCover> {
    auto reading = repositories->clusters.getProjectClustersRepresentativeFaces(project.id);
    OgpProjectCover result;
    std::vector<OgpFaceModel> found = co_await reading;
    // The paths are switched to the baked photos before the faces are converted, so the stored
    // faces and the cut avatars refer to the same picture.
    auto placing = ogpCoverFacesOnWorkBase(repositories->bakedImages, std::move(found));
    result.faces = co_await placing;
    std::vector<FaceModel> faces;
    for (const OgpFaceModel& face : result.faces) faces.push_back(ogpFaceToFcFace(face));
    auto resolving = resolveProjectCoverAvatars(std::move(faces), project.path, cut);
    result.avatars = co_await resolving;
    co_return result;
  };
  std::function<void(const OgpProject&, OgpProjectCover)> apply = [self](const OgpProject& project, OgpProjectCover found) {
    if (!self) return;
    // Faces and avatars of a project are stored together before the signal, so a view redrawing on
    // it finds both.
    self->_coverFaces[project.id] = std::move(found.faces);
    self->_coverAvatars[project.id] = std::move(found.avatars);
    Q_EMIT self->coversChanged();
  };
  auto grouping = runWithConcurrency<OgpProject, OgpProjectCover>(std::move(clustered), cover, apply);
  co_await grouping;
}

QCoro::Task<std::optional<OgpProject>> OgpProjectController::createProject(QString name, bool autoDetectClosedEye) {
  const auto repositories = _repositories;
  auto listing = _listCreated(repositories->projects.createProject(autoDetectClosedEye, std::move(name)));
  co_return co_await listing;
}

QCoro::Task<> OgpProjectController::_refreshProject(std::int64_t projectId) {
  QPointer<OgpProjectController> self(this);
  try {
    auto recounting = _recountListed(projectId);
    const std::optional<OgpProject> project = co_await recounting;
    // Without a recounted project the refresh ends here, leaving the present covers untouched and
    // logging nothing.
    if (!project || !self) co_return;
    auto loading = _loadProjectImages(std::vector<OgpProject>(1, *project));
    co_await loading;
  } catch (const std::exception& error) {
    if (self) _debugLog(QStringLiteral("ogp refresh project: ") + QString::fromUtf8(error.what()));
  }
}

QCoro::Task<> OgpProjectController::_refreshProjectCover(std::int64_t projectId) {
  QPointer<OgpProjectController> self(this);
  try {
    const std::optional<OgpProject> listed = _listed(projectId);
    // Caught by the handler below, so a project that is not in the list ends as a log line and not
    // as an error for the caller.
    if (!listed) throw std::runtime_error("project not listed");
    auto loading = _loadProjectImages(std::vector<OgpProject>(1, *listed));
    co_await loading;
  } catch (const std::exception& error) {
    if (self) _debugLog(QStringLiteral("ogp refresh cover: ") + QString::fromUtf8(error.what()));
  }
}
