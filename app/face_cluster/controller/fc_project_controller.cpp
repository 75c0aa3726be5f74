/*
 * Loads the project list and the preview material of its cards, and reloads both for a single
 * project when a change notice names it. onInit() subscribes and starts the first load; the loaded
 * list comes back through _onListLoaded(), which starts a preview pass. Refreshes end in
 * _loadPreviews() as well, where the sources read the data and the sink stores it and emits
 * coversChanged. Work that nobody awaits runs in _background and logs its failures. As such work
 * may outlive the controller, it holds the repositories by shared pointer and checks a QPointer
 * before touching members.
 */
#include "face_cluster/controller/fc_project_controller.h"

#include <QDebug>
#include <QPointer>

#include <exception>
#include <stdexcept>

#include "face_cluster/service/fc_event_names.h"
#include "data/app_database.h"
#include "face_cluster/data/cluster_repository.h"
#include "face_cluster/data/image_repository.h"
#include "face_cluster/data/project_repository.h"

// Shared with the controller's running work, so that a refresh that outlives the controller still finds
// its repositories.
struct FcProjectController::Repositories {
  explicit Repositories(AppDatabase& database) : projects(database), images(database), clusters(database) {}
  ProjectRepository projects;
  ImageRepository images;
  ClusterRepository clusters;
};

namespace {

QString errorText(const std::exception& error) { return QString::fromUtf8(error.what()); }

}  // namespace

// Creates the repositories before delegating, because the base class needs them in its
// constructor, ahead of any member here.
FcProjectController::FcProjectController(FcProjectControllerDeps deps, QObject* parent)
    : FcProjectController(deps, std::make_shared<Repositories>(deps.database), parent) {}

// The base class is initialized first, so its calls are built from the pointer before the member
// below moves it away.
FcProjectController::FcProjectController(FcProjectControllerDeps deps, std::shared_ptr<Repositories> repositories,
                                         QObject* parent)
    : ProjectListController<Project>(projectRepositoryCalls<Project>(repositories, &Repositories::projects), parent),
      _repositories(std::move(repositories)),
      _events(deps.events),
      _cutAvatars(std::move(deps.cutAvatars)),
      _debugLog(std::move(deps.debugLog)) {}

FcProjectController::~FcProjectController() = default;

// Subscribing comes before the load, so a change announced while the list is loading still starts
// a refresh. A new cover changes no counts and therefore reloads the card preview alone.
void FcProjectController::onInit() {
  _listen(fc_events::kProjectUpdated, &FcProjectController::_refreshProject);
  _listen(fc_events::kImagesImported, &FcProjectController::_refreshProject);
  _listen(fc_events::kImagesDeleted, &FcProjectController::_refreshProject);
  _listen(fc_events::kProjectCoverUpdated, &FcProjectController::_reloadCardPreview);
  _background.start(_loadProjectsOrLog());
}

QCoro::Task<> FcProjectController::_loadProjectsOrLog() {
  QPointer<FcProjectController> self(this);
  try {
    co_await loadProjects();
  } catch (const std::exception& error) {
    if (self) _log(QString::fromUtf8("加载项目列表失败: ") + errorText(error));
  }
}

// Work already started goes on after this; idle() tells when it has ended.
void FcProjectController::onClose() { _stopListening(); }

void FcProjectController::_listen(const char* event, QCoro::Task<> (FcProjectController::*reaction)(std::int64_t)) {
  _listenForProjectIds(_events, event,
                       [this, reaction](std::int64_t projectId) { _background.start((this->*reaction)(projectId)); });
}

QCoro::Task<> FcProjectController::idle() const { return _background.idle(); }

void FcProjectController::_log(const QString& line) const {
  if (_debugLog) {
    _debugLog(line);
  } else {
    qDebug().noquote() << line;
  }
}

// The preview pass runs in the background, so the list does not wait for it.
void FcProjectController::_onListLoaded(std::vector<Project> projects) {
  _background.start(_loadPreviewsOrLog(std::move(projects)));
}

// The three hold parts of the same card, so they are dropped together.
void FcProjectController::_dropCovers(std::int64_t projectId) {
  _previewImages.erase(projectId);
  _coverFaces.erase(projectId);
  _coverAvatars.erase(projectId);
}

QCoro::Task<std::optional<Project>> FcProjectController::createProject(QString name, std::optional<QString> description) {
  // The frame's own copy keeps the repositories alive until the new project is listed, even if the
  // controller goes.
  const auto repositories = _repositories;
  auto listing = _listCreated(repositories->projects.createProject(std::move(name), std::move(description)));
  co_return co_await listing;
}

// Recounts the listed project first and then loads its previews from the fresh row.
QCoro::Task<> FcProjectController::_refreshProject(std::int64_t projectId) {
  QPointer<FcProjectController> self(this);
  try {
    auto recounting = _recountListed(projectId);
    const std::optional<Project> project = co_await recounting;
    // _loadPreviews() is a member call, so the controller must still be there after the wait.
    if (!project || !self) co_return;
    auto loading = _loadPreviews(std::vector<Project>(1, *project));
    co_await loading;
  } catch (const std::exception& error) {
    if (self) _log(QString::fromUtf8("刷新项目信息失败: ") + errorText(error));
  }
}

QCoro::Task<> FcProjectController::_reloadCardPreview(std::int64_t projectId) {
  QPointer<FcProjectController> self(this);
  try {
    const std::optional<Project> listed = _listed(projectId);
    // Ends in the catch below, so a notice for a project outside the list leaves just a log line.
    if (!listed) throw std::runtime_error("项目不存在");
    std::vector<Project> target(1, *listed);
    auto loading = _loadPreviews(std::move(target));
    co_await loading;
  } catch (const std::exception& error) {
    if (self) _log(QString::fromUtf8("刷新项目封面失败: ") + errorText(error));
  }
}

QCoro::Task<> FcProjectController::_loadPreviewsOrLog(std::vector<Project> projects) {
  QPointer<FcProjectController> self(this);
  try {
    auto loading = _loadPreviews(std::move(projects));
    co_await loading;
  } catch (const std::exception& error) {
    if (self) _log(QString::fromUtf8("加载项目封面失败: ") + errorText(error));
  }
}

// Sources and sink are made before the first wait and no member is used after it, so the pass can
// finish without the controller.
QCoro::Task<> FcProjectController::_loadPreviews(std::vector<Project> projects) {
  auto loading = loadFcCardPreviews(std::move(projects), _previewSources(), _previewSink());
  co_await loading;
}

// The callbacks capture the shared repositories and a copy of the cutter, not the controller, so
// they can be called after it has gone.
FcCardPreviewSources FcProjectController::_previewSources() const {
  const auto repositories = _repositories;
  return {
      .recentImages = [repositories](std::vector<std::int64_t> ids) {
        return repositories->images.getProjectsImagesLimit(std::move(ids));
      },
      .coverFaces = [repositories](std::int64_t projectId) {
        return repositories->clusters.getProjectClustersRepresentativeFaces(projectId);
      },
      .coverAvatars = [cut = _cutAvatars](std::vector<FaceModel> faces, QString folder) {
        return resolveProjectCoverAvatars(std::move(faces), std::move(folder), cut);
      },
  };
}

// A sink that outlives the controller delivers nothing.
FcCardPreviewSink FcProjectController::_previewSink() {
  QPointer<FcProjectController> self(this);
  return {
      .recentImages = [self](const std::vector<std::int64_t>& ids, FcRecentImages images) {
        if (!self) return;
        // A project whose photos are all gone returns no entry: drop its old one so the card shows none.
        for (std::int64_t id : ids) self->_previewImages.erase(id);
        // merge() skips keys that are already present; without the erase above, a project's old
        // photos would win over the new ones.
        self->_previewImages.merge(images);
        Q_EMIT self->coversChanged();
      },
      .covers = [self](std::int64_t projectId, std::vector<FaceModel> faces, FcCoverAvatars avatars) {
        if (!self) return;
        // Faces and avatars come from the same pass and are replaced together, before the signal,
        // so a listener finds them matching.
        self->_coverFaces[projectId] = std::move(faces);
        self->_coverAvatars[projectId] = std::move(avatars);
        Q_EMIT self->coversChanged();
      },
  };
}
