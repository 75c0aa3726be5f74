#include "face_cluster/controller/fc_clustered_controller.h"

#include <QDebug>
#include <QVariantMap>

#include <algorithm>

#include "face_cluster/service/fc_default_cluster_name.h"
#include "face_cluster/service/fc_event_names.h"
#include "data/app_database.h"

namespace {
const char* const kReloadEvents[] = {"fc_clusters_updated", "fc_images_imported", "fc_project_updated"};

void logUncaughtError(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& exception) {
    qWarning().noquote() << "Face-clustering view reload failed:" << exception.what();
  }
}

// A reload nobody awaits: its failure goes to the handler instead of vanishing with the task.
QCoro::Task<> runReported(QCoro::Task<> task, FcClusteredController::UncaughtErrorHandler handler) {
  try {
    co_await std::move(task);
  } catch (...) {
    handler(std::current_exception());
  }
}
}  // namespace

FcClusteredController::FcClusteredController(Project project, AppDatabase& database, EventBus& events,
                                             std::shared_ptr<AppClock> clock, QObject* parent)
    : QObject(parent),
      _project(std::move(project)),
      _events(events),
      _clock(std::move(clock)),
      _repositories(std::make_shared<Repositories>(
          Repositories{ClusterRepository(database, _clock), ProjectRepository(database, _clock), FcSceneRepository(database, _clock)})),
      _uncaughtErrorHandler(logUncaughtError) {
  initEditing(database);
}

FcClusteredController::~FcClusteredController() = default;

void FcClusteredController::setUncaughtErrorHandler(UncaughtErrorHandler handler) {
  _uncaughtErrorHandler = handler ? std::move(handler) : UncaughtErrorHandler(logUncaughtError);
}

void FcClusteredController::onInit() {
  for (const char* name : kReloadEvents)
    _subscriptions.push_back(_events.on(QString::fromLatin1(name), [this](const QVariant& value) { onProjectEvent(value); }));
  _subscriptions.push_back(
      _events.on(QString::fromLatin1(fc_events::kSceneClusterRenamed), [this](const QVariant& value) { onSceneClusterRenamed(value); }));
  startReload();
}

void FcClusteredController::onClose() {
  _subscriptions.clear();
  _scrollTimer.reset();
  _clusterScrollController.dispose();
  ++_closeGeneration;
}

FcClusteredController::Ticket FcClusteredController::lifetimeTicket() { return Ticket{this, _closeGeneration, 0}; }

FcClusteredController::Ticket FcClusteredController::newReloadTicket() {
  return Ticket{this, _closeGeneration, ++_reloadSequence};
}

FcClusteredController::Ticket FcClusteredController::newImagesTicket() {
  return Ticket{this, _closeGeneration, ++_imagesSequence};
}

bool FcClusteredController::isAlive(const Ticket& ticket) {
  return ticket.owner && ticket.owner->_closeGeneration == ticket.closeGeneration;
}

bool FcClusteredController::isCurrentReload(const Ticket& ticket) {
  return isAlive(ticket) && ticket.owner->_reloadSequence == ticket.sequence;
}

bool FcClusteredController::isCurrentImages(const Ticket& ticket) {
  return isAlive(ticket) && ticket.owner->_imagesSequence == ticket.sequence;
}

void FcClusteredController::endLoad(const Ticket& ticket, bool (*isCurrent)(const Ticket&),
                                    bool FcClusteredController::*flag) {
  if (!isCurrent(ticket)) return;
  ticket.owner->*flag = false;
  ticket.owner->notify();
}

void FcClusteredController::startReload() { runReported(initData(), _uncaughtErrorHandler); }

QCoro::Task<> FcClusteredController::initData() {
  const std::shared_ptr<Repositories> repositories = _repositories;
  const Ticket ticket = newReloadTicket();
  _isLoading = true;
  notify();
  try {
    auto projectTask = repositories->projects.getProject(_project.id);
    const std::optional<Project> fresh = co_await projectTask;
    if (!isCurrentReload(ticket)) co_return;
    refreshProject(fresh);
    auto clustersTask = repositories->clusters.getProjectClusters(_project.id);
    std::vector<ClusterModel> clusterList = co_await clustersTask;
    if (!isCurrentReload(ticket)) co_return;
    _allClusters = std::move(clusterList);
    _sortType = ClusterSortType::imageCount;
    _sortOrder = ClusterSortOrder::descending;
    applySort();
    auto countTask = repositories->clusters.getUnclassifiedImageCount(_project.id);
    const std::int64_t unclassified = co_await countTask;
    if (!isCurrentReload(ticket)) co_return;
    _unclassifiedImageCount = unclassified;
    const std::vector<ClusterModel> persons = clusters();
    if (!persons.empty()) {
      // Persons removed since the last load (a new clustering run) would fail the click on the first one.
      const std::vector<std::int64_t> previous = _selectedClusterIds.values();
      for (std::int64_t id : previous)
        if (findCluster(id) == nullptr) removeFromSelection(id);
      co_await clickFirstPerson(persons.front());
      if (!isCurrentReload(ticket)) co_return;
    }
  } catch (...) {
    endLoad(ticket, isCurrentReload, &FcClusteredController::_isLoading);
    throw;
  }
  endLoad(ticket, isCurrentReload, &FcClusteredController::_isLoading);
}

void FcClusteredController::refreshProject(const std::optional<Project>& fresh) {
  if (fresh) _project = *fresh;
}

void FcClusteredController::applySort() {
  if (!_sortType || !_sortOrder) return;
  _allClusters = sortFcClusters(std::move(_allClusters), *_sortType, *_sortOrder);
}

void FcClusteredController::setSort(ClusterSortType type, ClusterSortOrder order) {
  _sortType = type;
  _sortOrder = order;
  applySort();
  notify();
}

QCoro::Task<> FcClusteredController::loadClusterImages(std::int64_t clusterId) {
  const ClusterModel* cluster = findCluster(clusterId);
  if (cluster == nullptr) throw FcClusteredStateError("Cluster not found");
  _currentCluster = *cluster;
  _showUnclassified = false;
  if (!cluster->isIsolated) _showIsolated = false;
  clearPhotoPane();
  const std::shared_ptr<Repositories> repositories = _repositories;
  const Ticket ticket = newImagesTicket();
  _isLoadingImages = true;
  notify();
  try {
    auto projectTask = repositories->projects.getProject(_project.id);
    const std::optional<Project> fresh = co_await projectTask;
    if (!isCurrentImages(ticket)) co_return;
    refreshProject(fresh);
    auto imagesTask = repositories->clusters.getClusterImages(clusterId);
    std::vector<ImageModel> images = co_await imagesTask;
    if (!isCurrentImages(ticket)) co_return;
    _clusterImages = std::move(images);
    if (_project.isSceneSplit) {
      auto scenesTask = repositories->scenes.listSceneClusters(_project.id);
      std::vector<FcSceneCluster> scenes = co_await scenesTask;
      if (!isCurrentImages(ticket)) co_return;
      auto mapTask = repositories->scenes.mapSceneClusterIdToImageIds(_project.id);
      FcSceneImageIds imageIds = co_await mapTask;
      if (!isCurrentImages(ticket)) co_return;
      _projectSceneClusters = std::move(scenes);
      _sceneImageIdsByScene = std::move(imageIds);
    }
    syncClusterSceneTabIndex();
  } catch (...) {
    endLoad(ticket, isCurrentImages, &FcClusteredController::_isLoadingImages);
    throw;
  }
  endLoad(ticket, isCurrentImages, &FcClusteredController::_isLoadingImages);
}

void FcClusteredController::onProjectEvent(const QVariant& value) {
  bool ok = false;
  const qlonglong projectId = value.toLongLong(&ok);
  if (ok && projectId == _project.id) startReload();
}

void FcClusteredController::onSceneClusterRenamed(const QVariant& value) {
  const QVariantMap payload = value.toMap();
  const QVariant idValue = payload.value(QStringLiteral("sceneClusterId"));
  const QVariant nameValue = payload.value(QStringLiteral("newName"));
  bool ok = false;
  const qlonglong sceneId = idValue.toLongLong(&ok);
  if (!ok || !nameValue.isValid() || nameValue.isNull()) return;
  const auto found = std::find_if(_projectSceneClusters.begin(), _projectSceneClusters.end(),
                                  [sceneId](const FcSceneCluster& scene) { return scene.id == sceneId; });
  if (found == _projectSceneClusters.end()) return;
  found->name = nameValue.toString();
  notify();
}

QCoro::Task<> FcClusteredController::createCluster(std::optional<QString> name) {
  if (name) name = name->trimmed();
  if (name && name->isEmpty()) name.reset();
  const std::shared_ptr<Repositories> repositories = _repositories;
  const Ticket ticket = lifetimeTicket();
  EventBus& events = _events;  // the bus outlives the controller; the new person is announced regardless
  const std::int64_t projectId = _project.id;
  try {
    auto createTask = repositories->clusters.createCluster(projectId, name);
    const ClusterModel created = co_await createTask;
    if (isAlive(ticket)) {
      auto clustersTask = repositories->clusters.getProjectClusters(projectId);
      std::vector<ClusterModel> clusterList = co_await clustersTask;
      if (isAlive(ticket)) {
        _allClusters = std::move(clusterList);
        applySort();
        selectOnly(created.id);
        _lastClusterIndex.reset();
        co_await loadClusterImages(created.id);
      }
    }
    events.emit(QString::fromLatin1(fc_events::kProjectUpdated), QVariant::fromValue<qint64>(projectId));
    if (isAlive(ticket)) notify();
  } catch (const std::exception& error) {
    qDebug().noquote() << QStringLiteral("❌ 创建聚类失败: ") + QString::fromUtf8(error.what());
    throw;
  }
}

const ClusterModel* FcClusteredController::findCluster(std::int64_t clusterId) const {
  const auto found = std::find_if(_allClusters.begin(), _allClusters.end(),
                                  [clusterId](const ClusterModel& cluster) { return cluster.id == clusterId; });
  return found == _allClusters.end() ? nullptr : &*found;
}

std::vector<ClusterModel> FcClusteredController::clusters() const {
  std::vector<ClusterModel> persons;
  std::copy_if(_allClusters.begin(), _allClusters.end(), std::back_inserter(persons),
               [](const ClusterModel& cluster) { return !cluster.isIsolated; });
  return persons;
}

std::vector<ClusterModel> FcClusteredController::isolatedClusters() const {
  std::vector<ClusterModel> isolated;
  std::copy_if(_allClusters.begin(), _allClusters.end(), std::back_inserter(isolated),
               [](const ClusterModel& cluster) { return cluster.isIsolated; });
  return isolated;
}

std::optional<std::int64_t> FcClusteredController::lastSelectedClusterId() const {
  if (_clusterSelectionOrder.empty()) return std::nullopt;
  return _clusterSelectionOrder.back();
}

QString FcClusteredController::getNextDefaultClusterName() const { return nextFcDefaultClusterName(_allClusters); }
