// Person edits of the clustered view (delete, merge, rename) and the steps the other edits share: logged
// failures, announcements, success bars and the reloads after an edit.
#include <QDebug>
#include <QVariantMap>

#include <algorithm>

#include "face_cluster/controller/fc_clustered_controller.h"
#include "face_cluster/service/fc_event_names.h"

namespace {
}  // namespace

// Must run before any photo edit, because those edits reach the face and image repositories
// through this pointer, by way of editScope.
void FcClusteredController::initEditing(AppDatabase& database) {
  _editRepositories = std::make_shared<EditRepositories>(EditRepositories{FaceRepository(database), ImageRepository(database, _clock)});
}

void FcClusteredController::setViewUtil(std::shared_ptr<ViewUtil> view) { _viewUtil = std::move(view); }

// Captures what an edit needs once it has been suspended. The shared pointers keep the
// repositories alive, the ticket lets isAlive tell whether the controller may still be touched,
// and the project id stays the one the edit began with. The event bus is held as a plain pointer
// and is not owned by the scope.
FcClusteredController::EditScope FcClusteredController::editScope() {
  return EditScope{_repositories, _editRepositories, lifetimeTicket(), &_events, _project.id};
}

// Reads only the scope's own fields, so an edit may call it after isAlive has turned false.
void FcClusteredController::EditScope::announce(const char* name) const {
  events->emit(QString::fromLatin1(name), QVariant::fromValue<qint64>(projectId));
}

// Touches no controller member and holds the repositories through its own parameter, so it can run
// to its end without the controller. Pass gained as true for a person who received photos, which
// makes sure there is a cover face, and false for one who lost some, whose cover face may have to
// be cleared.
QCoro::Task<> FcClusteredController::recountPerson(std::shared_ptr<Repositories> repositories, std::int64_t clusterId,
                                                   bool gained) {
  auto countTask = repositories->clusters.updateClusterImageCount(clusterId);
  co_await countTask;
  auto coverTask = gained ? repositories->clusters.ensureRepresentativeFace(clusterId)
                          : repositories->clusters.clearRepresentativeFaceIfNeeded(clusterId);
  co_await coverTask;
}

// A QCoro task starts running when it is created, so the edit is already under way when it arrives
// here. An exception it throws is kept in the task and surfaces at the co_await, where it is
// logged and then rethrown, so the caller still sees the failure. Exceptions not derived from
// std::exception pass through without a log line.
QCoro::Task<> FcClusteredController::runLogged(QString description, QCoro::Task<> edit) {
  try {
    co_await std::move(edit);
  } catch (const std::exception& error) {
    qDebug().noquote() << QStringLiteral("❌ ") + description + QStringLiteral(": ") + QString::fromUtf8(error.what());
    throw;
  }
}

void FcClusteredController::showSuccess(const QString& title, const QString& content) {
  InfoBarOptions bar;
  bar.title = title;
  bar.content = content;
  bar.severity = InfoBarSeverity::Success;
  // Without a view set, the message is dropped and the edit still counts as done.
  if (_viewUtil) _viewUtil->showInfoBar(bar);
}

QString FcClusteredController::shownClusterName(std::int64_t clusterId) const {
  const ClusterModel* cluster = findCluster(clusterId);
  // A missing record, an absent name and an empty name all fall back to the number, so id 7 is
  // shown as 人物 #7.
  if (cluster != nullptr && cluster->name && !cluster->name->isEmpty()) return *cluster->name;
  return QStringLiteral("人物 #%1").arg(clusterId);
}

// Updates the stored project statistics, then replaces and sorts the cluster list. It returns
// false once the ticket is no longer alive, and the caller must then leave the controller's
// members alone. Database errors are thrown, not reported as false.
QCoro::Task<bool> FcClusteredController::reloadPersonList(Ticket ticket, bool withUnclassifiedCount) {
  // Local copies, because members may not be read after a suspension until isAlive has been asked
  // again.
  const std::shared_ptr<Repositories> repositories = _repositories;
  const std::int64_t projectId = _project.id;
  auto statsTask = repositories->projects.updateProjectStats(projectId);
  co_await statsTask;
  if (!isAlive(ticket)) co_return false;
  auto clustersTask = repositories->clusters.getProjectClusters(projectId);
  std::vector<ClusterModel> clusterList = co_await clustersTask;
  // The result is held in a local until this check passes; assigning it straight to the member
  // could write into a controller that has gone.
  if (!isAlive(ticket)) co_return false;
  _allClusters = std::move(clusterList);
  applySort();
  // The list is already in place here; the extra query is for edits that can change how many
  // photos belong to no person.
  if (!withUnclassifiedCount) co_return true;
  auto countTask = repositories->clusters.getUnclassifiedImageCount(projectId);
  const std::int64_t count = co_await countTask;
  if (!isAlive(ticket)) co_return false;
  _unclassifiedImageCount = count;
  co_return true;
}

// Starts from the loaded records, so ids without one disappear and a repeated id counts once. The
// sort is by photo count, largest first, and is stable, so ties keep their list order: A with 4, B
// with 9 and C with 9 become B, C, A.
std::vector<ClusterModel> FcClusteredController::mergeOrder(const std::vector<std::int64_t>& ids) const {
  std::vector<ClusterModel> chosen;
  std::copy_if(_allClusters.begin(), _allClusters.end(), std::back_inserter(chosen), [&ids](const ClusterModel& cluster) {
    return std::find(ids.begin(), ids.end(), cluster.id) != ids.end();
  });
  std::stable_sort(chosen.begin(), chosen.end(),
                   [](const ClusterModel& a, const ClusterModel& b) { return a.imageCount > b.imageCount; });
  return chosen;
}

// Merges all later clusters into the first and returns the id to show next. The list must not be
// empty, as its front is read at once; the callers ensure at least two entries. An empty result
// means that the controller has gone or that no cluster is left to show.
QCoro::Task<std::optional<std::int64_t>> FcClusteredController::mergeIntoFirst(std::vector<ClusterModel> chosen,
                                                                               MergeKind kind, Ticket ticket) {
  const std::shared_ptr<Repositories> repositories = _repositories;
  const std::int64_t targetId = chosen.front().id;
  std::vector<std::int64_t> sourceIds;
  // For ids 7, 2, 5 the target is 7 and the sources are 2 and 5.
  for (auto source = chosen.begin() + 1; source != chosen.end(); ++source) sourceIds.push_back(source->id);
  auto mergeTask = repositories->clusters.mergeClusters(std::move(sourceIds), targetId);
  co_await mergeTask;
  // Confirming comes after the merge, so a merge that throws leaves the target isolated.
  if (kind == MergeKind::isolatedConfirmed) {
    auto confirmTask = repositories->clusters.updateClusterIsolated(targetId);
    co_await confirmTask;
  }
  if (!isAlive(ticket)) co_return std::nullopt;
  auto reloadTask = reloadPersonList(ticket);
  if (!co_await reloadTask) co_return std::nullopt;
  // The target is the normal answer. If the reloaded list lacks it, a merge of persons falls back
  // to the first entry of clusters(), and otherwise the first entry of the whole list is taken.
  if (findCluster(targetId) != nullptr) co_return targetId;
  const std::vector<ClusterModel> persons = clusters();
  if (kind == MergeKind::persons && !persons.empty()) co_return persons.front().id;
  if (_allClusters.empty()) co_return std::nullopt;
  co_return _allClusters.front().id;
}

QCoro::Task<> FcClusteredController::mergeSteps(std::vector<ClusterModel> chosen, MergeKind kind) {
  const EditScope scope = editScope();
  // Counted before the vector is moved away, since the success bar needs the number of clusters,
  // target included.
  const std::size_t merged = chosen.size();
  auto mergeTask = mergeIntoFirst(std::move(chosen), kind, scope.ticket);
  const std::optional<std::int64_t> shown = co_await mergeTask;
  if (isAlive(scope.ticket) && shown) {
    selectOnly(*shown);
    // The remembered index is a position in the list as it stood before the merge; after the
    // reload it could point at another entry.
    if (kind == MergeKind::persons) {
      _lastClusterIndex.reset();
    } else {
      _lastIsolatedIndex.reset();
    }
    // A confirmed target closes the suspected list as it is shown.
    auto loadTask = loadClusterImages(*shown);
    co_await loadTask;
  }
  scope.announce(fc_events::kProjectUpdated);
  if (!isAlive(scope.ticket)) co_return;
  notify();
  switch (kind) {
    case MergeKind::persons:
      showSuccess(QStringLiteral("合并成功"), QStringLiteral("已合并 %1 个人物").arg(merged));
      break;
    case MergeKind::isolated:
      showSuccess(QStringLiteral("合并成功"), QStringLiteral("已合并 %1 个疑似分类").arg(merged));
      break;
    case MergeKind::isolatedConfirmed:
      showSuccess(QStringLiteral("操作成功"), QStringLiteral("已合并 %1 个疑似分类并转为确定分类").arg(merged));
      break;
  }
}

bool FcClusteredController::isClusterSelected(std::int64_t clusterId) const { return _selectedClusterIds.contains(clusterId); }

QCoro::Task<> FcClusteredController::deleteClusters() {
  if (_selectedClusterIds.empty()) co_return;
  // Passes on the whole selection without filtering by kind; the false flag only decides the view
  // state and the wording afterwards.
  auto steps = deleteClustersSteps(_selectedClusterIds.values(), false);
  co_await runLogged(QStringLiteral("删除聚类失败"), std::move(steps));
}

QCoro::Task<> FcClusteredController::deleteClustersSteps(std::vector<std::int64_t> ids, bool isolated) {
  const EditScope scope = editScope();
  auto deleteTask = scope.repositories->clusters.deleteClusters(ids);
  co_await deleteTask;
  if (isAlive(scope.ticket)) {
    auto reloadTask = reloadPersonList(scope.ticket, true);
    // The selection and the shown cluster are cleared only after a complete reload, and the test
    // for remaining isolated clusters below relies on the new list.
    if (co_await reloadTask) {
      clearPersonSelection();
      clearShownCluster();
      _showUnclassified = false;
      if (isolated) {
        // The suspected list stays open while isolated clusters are left to show in it.
        if (isolatedClusters().empty()) _showIsolated = false;
        _lastIsolatedIndex.reset();
      } else {
        _showIsolated = false;
        _lastClusterIndex.reset();
      }
    }
  }
  scope.announce(fc_events::kProjectUpdated);
  if (!isAlive(scope.ticket)) co_return;
  notify();
  const QString deleted = isolated ? QStringLiteral("已删除 %1 个疑似分类") : QStringLiteral("已删除 %1 个人物");
  showSuccess(QStringLiteral("删除成功"), deleted.arg(ids.size()));
}

QCoro::Task<> FcClusteredController::mergeClusters() {
  if (_selectedClusterIds.size() < 2) co_return;
  std::vector<ClusterModel> chosen = mergeOrder(_selectedClusterIds.values());
  if (chosen.size() < 2) co_return;  // selected ids without a record leave nothing to merge
  auto steps = mergeSteps(std::move(chosen), MergeKind::persons);
  co_await runLogged(QStringLiteral("合并聚类失败"), std::move(steps));
}

QCoro::Task<> FcClusteredController::renameCluster(std::int64_t clusterId, std::optional<QString> newName) {
  // The name is trimmed first, so one made only of spaces also counts as empty and removes the
  // stored name: "  Anna " becomes "Anna", while "   " becomes no name.
  if (newName) newName = newName->trimmed();
  if (newName && newName->isEmpty()) newName.reset();
  const EditScope scope = editScope();
  auto updateTask = scope.repositories->clusters.setClusterName(clusterId, newName);
  co_await updateTask;
  if (isAlive(scope.ticket)) {
    // The loaded record is patched in place, with no reload and no new sort, so the list keeps its
    // order.
    const auto found = std::find_if(_allClusters.begin(), _allClusters.end(),
                                    [clusterId](const ClusterModel& cluster) { return cluster.id == clusterId; });
    if (found != _allClusters.end()) {
      found->name = newName;
      found->updatedAt = _clock->now().toMSecsSinceEpoch();
      // _currentCluster is a separate copy of the record and would go on showing the old name.
      if (_currentCluster && _currentCluster->id == clusterId) _currentCluster = *found;
    }
  }
  QVariantMap payload;
  payload.insert(QStringLiteral("clusterId"), QVariant::fromValue<qint64>(clusterId));
  // An invalid QVariant tells listeners that the name was removed.
  payload.insert(QStringLiteral("newName"), newName ? QVariant(*newName) : QVariant());
  scope.events->emit(QString::fromLatin1(fc_events::kClusterRenamed), payload);
  if (isAlive(scope.ticket)) notify();
}
