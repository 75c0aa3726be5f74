// Edits of the selected isolated clusters (the suspected list): merge them, merge them into a confirmed
// person, confirm each, delete them. Confirmed persons in the selection are left alone.
#include "face_cluster/controller/fc_clustered_controller.h"
#include "face_cluster/service/fc_event_names.h"

// Resolves each selected id through findCluster and keeps it only when its record exists and is
// isolated. With 3 isolated, 5 confirmed and 8 without a record, selecting all three yields just
// 3.
std::vector<std::int64_t> FcClusteredController::selectedIsolatedIds() const {
  std::vector<std::int64_t> ids;
  for (const std::int64_t id : _selectedClusterIds.values()) {
    const ClusterModel* cluster = findCluster(id);
    if (cluster != nullptr && cluster->isIsolated) ids.push_back(id);
  }
  return ids;
}

QCoro::Task<> FcClusteredController::mergeIsolatedClusters() {
  // mergeOrder puts the cluster with the most photos first, and that one survives the merge under
  // its own id.
  std::vector<ClusterModel> chosen = mergeOrder(selectedIsolatedIds());
  // The size is tested after filtering: one isolated and two confirmed clusters in the selection
  // leave one, so nothing is merged.
  if (chosen.size() < 2) co_return;
  auto steps = mergeSteps(std::move(chosen), MergeKind::isolated);
  co_await runLogged(QStringLiteral("合并孤立簇失败"), std::move(steps));
}

QCoro::Task<> FcClusteredController::mergeAndConvertIsolatedToConfirmed() {
  std::vector<ClusterModel> chosen = mergeOrder(selectedIsolatedIds());
  if (chosen.size() < 2) co_return;
  auto steps = mergeSteps(std::move(chosen), MergeKind::isolatedConfirmed);
  co_await runLogged(QStringLiteral("合并并转为确定分类失败"), std::move(steps));
}

QCoro::Task<> FcClusteredController::convertIsolatedToConfirmed() {
  std::vector<std::int64_t> ids = selectedIsolatedIds();
  if (ids.empty()) co_return;
  auto steps = convertIsolatedSteps(std::move(ids));
  co_await runLogged(QStringLiteral("转为确定分类失败"), std::move(steps));
}

QCoro::Task<> FcClusteredController::convertIsolatedSteps(std::vector<std::int64_t> ids) {
  const EditScope scope = editScope();
  // If one update throws, the rest of the ids, the reload, the announcement and the success bar
  // are all skipped.
  for (const std::int64_t id : ids) {
    auto convertTask = scope.repositories->clusters.updateClusterIsolated(id);
    co_await convertTask;
  }
  if (isAlive(scope.ticket)) {
    auto reloadTask = reloadPersonList(scope.ticket);
    if (co_await reloadTask) {
      clearPersonSelection();
      clearShownCluster();
      _showIsolated = false;
      _lastIsolatedIndex.reset();
    }
  }
  // The edit is stored by now, so listeners are told even if the controller has gone; the steps
  // after this need it alive.
  scope.announce(fc_events::kProjectUpdated);
  if (!isAlive(scope.ticket)) co_return;
  notify();
  showSuccess(QStringLiteral("转换成功"), QStringLiteral("已将 %1 个疑似分类转为确定分类").arg(ids.size()));
}

QCoro::Task<> FcClusteredController::deleteIsolatedClusters() {
  std::vector<std::int64_t> ids = selectedIsolatedIds();
  if (ids.empty()) co_return;
  // The flag selects the isolated branch, which may leave the suspected list open afterwards.
  auto steps = deleteClustersSteps(std::move(ids), true);
  co_await runLogged(QStringLiteral("删除孤立簇失败"), std::move(steps));
}
