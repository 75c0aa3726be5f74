#include "face_cluster/controller/fc_project_controller.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "face_cluster/service/fc_event_names.h"
#include "data/app_database.h"
#include "face_cluster/data/cluster_repository.h"
#include "face_cluster/data/image_repository.h"
#include "face_cluster/data/project_repository.h"
#include "page/component/common/view_util_loading.h"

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

void eraseProject(std::vector<Project>& projects, std::int64_t projectId) {
  std::erase_if(projects, [projectId](const Project& project) { return project.id == projectId; });
}

}  // namespace

FcProjectController::FcProjectController(FcProjectControllerDeps deps, QObject* parent)
    : QObject(parent),
      _repositories(std::make_shared<Repositories>(deps.database)),
      _events(deps.events),
      _cutAvatars(std::move(deps.cutAvatars)),
      _debugLog(std::move(deps.debugLog)) {}

FcProjectController::~FcProjectController() = default;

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

void FcProjectController::onClose() { _subscriptions.clear(); }

void FcProjectController::_listen(const char* event, QCoro::Task<> (FcProjectController::*reaction)(std::int64_t)) {
  _subscriptions.push_back(_events.on(QString::fromLatin1(event), [this, reaction](const QVariant& value) {
    bool ok = false;
    const std::int64_t projectId = value.toLongLong(&ok);
    if (ok) _background.start((this->*reaction)(projectId));
  }));
}

QCoro::Task<> FcProjectController::idle() const { return _background.idle(); }

void FcProjectController::_startLoad() {
  if (_loads.start()) Q_EMIT loadingChanged();
}

void FcProjectController::_finishLoad() {
  if (_loads.finish()) Q_EMIT loadingChanged();
}

void FcProjectController::_log(const QString& line) const {
  if (_debugLog) {
    _debugLog(line);
  } else {
    qDebug().noquote() << line;
  }
}

QCoro::Task<> FcProjectController::loadProjects() {
  QPointer<FcProjectController> self(this);
  const auto repositories = _repositories;
  _startLoad();
  std::vector<Project> projects;
  try {
    projects = co_await repositories->projects.getAllProjects();
  } catch (const std::exception&) {
    if (self) _finishLoad();
    throw;
  }
  if (!self) co_return;
  _projects = projects;
  Q_EMIT projectsChanged();
  _finishLoad();
  _background.start(_loadPreviewsOrLog(std::move(projects)));
}

QCoro::Task<std::optional<Project>> FcProjectController::createProject(QString name, std::optional<QString> description) {
  QPointer<FcProjectController> self(this);
  const auto repositories = _repositories;
  auto creating = repositories->projects.createProject(std::move(name), std::move(description));
  const std::int64_t projectId = co_await creating;
  auto reading = repositories->projects.getProject(projectId);
  std::optional<Project> project = co_await reading;
  if (project && self) {
    _projects.insert(_projects.begin(), *project);
    Q_EMIT projectsChanged();
  }
  co_return project;
}

QCoro::Task<> FcProjectController::renameProject(std::int64_t projectId, QString newName) {
  QPointer<FcProjectController> self(this);
  const auto repositories = _repositories;
  auto renaming = repositories->projects.renameProject(projectId, std::move(newName));
  co_await renaming;
  if (!self) co_return;
  auto reloading = loadProjects();
  co_await reloading;
}

QCoro::Task<> FcProjectController::deleteProject(std::int64_t projectId) {
  QPointer<FcProjectController> self(this);
  const auto repositories = _repositories;
  const LoadingOverlayHold overlay(QString::fromUtf8("正在删除项目…"));
  co_await repositories->projects.deleteProject(projectId);
  if (!self) co_return;
  _previewImages.erase(projectId);
  _coverFaces.erase(projectId);
  _coverAvatars.erase(projectId);
  eraseProject(_projects, projectId);
  Q_EMIT previewsChanged();
  Q_EMIT projectsChanged();
}

QCoro::Task<> FcProjectController::_refreshProject(std::int64_t projectId) {
  QPointer<FcProjectController> self(this);
  const auto repositories = _repositories;
  try {
    co_await repositories->projects.updateProjectStats(projectId);
    const std::optional<Project> project = co_await repositories->projects.getProject(projectId);
    if (!project || !self) co_return;
    const auto entry = std::ranges::find(_projects, projectId, &Project::id);
    if (entry != _projects.end()) {
      *entry = *project;
      Q_EMIT projectsChanged();
    }
    std::vector<Project> refreshed(1, *project);
    auto loading = _loadPreviews(std::move(refreshed));
    co_await loading;
  } catch (const std::exception& error) {
    if (self) _log(QString::fromUtf8("刷新项目信息失败: ") + errorText(error));
  }
}

QCoro::Task<> FcProjectController::_reloadCardPreview(std::int64_t projectId) {
  QPointer<FcProjectController> self(this);
  try {
    const auto entry = std::ranges::find(_projects, projectId, &Project::id);
    if (entry == _projects.end()) throw std::runtime_error("项目不存在");
    std::vector<Project> target(1, *entry);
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

QCoro::Task<> FcProjectController::_loadPreviews(std::vector<Project> projects) {
  auto loading = loadFcCardPreviews(std::move(projects), _previewSources(), _previewSink());
  co_await loading;
}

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
        self->_previewImages.merge(images);
        Q_EMIT self->previewsChanged();
      },
      .covers = [self](std::int64_t projectId, std::vector<FaceModel> faces, FcCoverAvatars avatars) {
        if (!self) return;
        self->_coverFaces[projectId] = std::move(faces);
        self->_coverAvatars[projectId] = std::move(avatars);
        Q_EMIT self->previewsChanged();
      },
  };
}
