// The person selection of the clustered view and the switches between its three lists.
#include "face_cluster/controller/fc_clustered_controller.h"

#include <algorithm>

// A click settles the kind of person first, then the position, then the selection; applyClick()
// answers with the person whose photos to load. No answer means that the click took a person out
// and lastSelectedClusterId() had none left, so the pane empties and the anchor stays where it
// was.
QCoro::Task<> FcClusteredController::toggleClusterSelection(ClusterModel cluster, bool isMultiSelect,
                                                            FcClusterClick click) {
  keepSelectionToOneKind(cluster.isIsolated);
  const int position = clickedPosition(cluster, click);
  const std::optional<std::int64_t> shown = applyClick(cluster, isMultiSelect, click, position);
  if (!shown) {
    clearShownCluster();
    notify();
    co_return;
  }
  // The anchor moves before the photos arrive, so a quick second Shift click ranges from this one.
  if (cluster.isIsolated) {
    _lastIsolatedIndex = position;
  } else {
    _lastClusterIndex = position;
    if (click.shouldScrollToCluster) scrollToCluster(position);
  }
  // Taken before the wait: the controller may be gone when the photos arrive, and notify() must
  // then be skipped.
  const Ticket ticket = lifetimeTicket();
  co_await loadClusterImages(*shown);
  if (isAlive(ticket)) notify();
}

// A range wins over multi-select, so Ctrl with Shift extends the selection instead of toggling.
// Toggling a selected person off shows the one named by lastSelectedClusterId(), not the person
// clicked.
std::optional<std::int64_t> FcClusteredController::applyClick(const ClusterModel& cluster, bool isMultiSelect,
                                                              const FcClusterClick& click, int position) {
  // Persons and suspected clusters are separate lists, so a position in one says nothing about the
  // other and each has its own anchor.
  const std::optional<int> anchor = cluster.isIsolated ? _lastIsolatedIndex : _lastClusterIndex;
  // A person clicked outside the list has no range; the suspected list has no such guard.
  const bool isRange = click.isShiftPressed && anchor && (cluster.isIsolated || position >= 0);
  if (isRange) {
    selectRange(cluster.isIsolated ? isolatedClusters() : clusters(), anchor, position, cluster.id);
    return cluster.id;
  }
  if (!isMultiSelect) {
    selectOnly(cluster.id);
    return cluster.id;
  }
  if (!_selectedClusterIds.contains(cluster.id)) {
    addToSelection(cluster.id);
    return cluster.id;
  }
  removeFromSelection(cluster.id);
  return lastSelectedClusterId();
}

// Collects the ids first and removes them afterwards, because a removal changes the vector that
// the loop walks. An id without a cluster throws before the selection or the list flags change.
void FcClusteredController::keepSelectionToOneKind(bool isolated) {
  std::vector<std::int64_t> otherKind;
  for (std::int64_t id : _selectedClusterIds.values()) {
    const ClusterModel* selected = findCluster(id);
    if (selected == nullptr) throw FcClusteredStateError("Cluster not found");
    if (selected->isIsolated != isolated) otherKind.push_back(id);
  }
  for (std::int64_t id : otherKind) removeFromSelection(id);
  _showIsolated = isolated;
  _showUnclassified = false;
}

// An index given with the click is taken as it is, without a check against the list. Otherwise the
// id is searched for, and -1 means that it is not in its list.
int FcClusteredController::clickedPosition(const ClusterModel& cluster, const FcClusterClick& click) const {
  if (click.clusterIndex) return *click.clusterIndex;
  if (cluster.isIsolated && click.isolatedIndex) return *click.isolatedIndex;
  const std::vector<ClusterModel> list = cluster.isIsolated ? isolatedClusters() : clusters();
  const auto found = std::find_if(list.begin(), list.end(), [&cluster](const ClusterModel& entry) { return entry.id == cluster.id; });
  return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

// An anchor outside the list counts as 0, and both ends are cut to the list: anchor 1 and position
// 6 in a list of 4 select 1 to 3. Earlier selections stay. With an empty list the loop does not
// run, yet the clicked id is still selected.
void FcClusteredController::selectRange(const std::vector<ClusterModel>& list, std::optional<int> anchor, int position,
                                        std::int64_t clickedId) {
  const int count = static_cast<int>(list.size());
  const int start = anchor && *anchor >= 0 && *anchor < count ? *anchor : 0;
  std::erase(_clusterSelectionOrder, clickedId);
  const int first = std::max(std::min(start, position), 0);
  const int last = std::min(std::max(start, position), count - 1);
  for (int index = first; index <= last; ++index) addToSelection(list[static_cast<std::size_t>(index)].id);
  // The clicked one is shown: it goes last whatever its place in the range.
  std::erase(_clusterSelectionOrder, clickedId);
  addToSelection(clickedId);
}

void FcClusteredController::selectOnly(std::int64_t clusterId) {
  clearPersonSelection();
  addToSelection(clusterId);
}

// Set and order must hold the same ids. The order is searched on its own because selectRange()
// takes an id out of the order alone, so the set may already have it when it has to be appended
// again.
void FcClusteredController::addToSelection(std::int64_t clusterId) {
  _selectedClusterIds.insert(clusterId);
  if (std::find(_clusterSelectionOrder.begin(), _clusterSelectionOrder.end(), clusterId) == _clusterSelectionOrder.end())
    _clusterSelectionOrder.push_back(clusterId);
}

void FcClusteredController::removeFromSelection(std::int64_t clusterId) {
  _selectedClusterIds.remove(clusterId);
  std::erase(_clusterSelectionOrder, clusterId);
}

// Acts as a plain click at index 0, which replaces the selection and sets the person anchor to 0.
QCoro::Task<> FcClusteredController::clickFirstPerson(ClusterModel person) {
  FcClusterClick click;
  click.clusterIndex = 0;
  co_await toggleClusterSelection(std::move(person), false, click);
}

void FcClusteredController::clearPersonSelection() {
  _selectedClusterIds.clear();
  _clusterSelectionOrder.clear();
}

QCoro::Task<> FcClusteredController::selectUnclassified(bool isCtrlPressed, bool isShiftPressed) {
  if (isCtrlPressed || isShiftPressed) co_return;
  clearPersonSelection();
  clearShownCluster();
  _showUnclassified = true;
  _showIsolated = false;
  // Keeps the repositories alive during the query, even if the controller goes.
  const std::shared_ptr<Repositories> repositories = _repositories;
  const Ticket ticket = newImagesTicket();
  // Must follow clearShownCluster(), which sets this flag to false.
  _isLoadingImages = true;
  notify();
  try {
    auto imagesTask = repositories->clusters.getUnclassifiedImages(_project.id);
    std::vector<ImageModel> images = co_await imagesTask;
    // Another load or a cleared pane has made this answer stale; its photos must not replace what
    // is shown now.
    if (!isCurrentImages(ticket)) co_return;
    _clusterImages = std::move(images);
  } catch (...) {
    endLoad(ticket, isCurrentImages, &FcClusteredController::_isLoadingImages);
    throw;
  }
  endLoad(ticket, isCurrentImages, &FcClusteredController::_isLoadingImages);
  // A later Shift click in the person list ranges from the first person.
  _lastClusterIndex = -1;
}

// Opens the suspected list with no one selected and an empty photo pane, so there is nothing to
// load.
void FcClusteredController::selectSuspected(bool isCtrlPressed, bool isShiftPressed) {
  if (isCtrlPressed || isShiftPressed) return;
  clearPersonSelection();
  clearShownCluster();
  _showUnclassified = false;
  _showIsolated = true;
  notify();
}

// The expanded list shows persons, so expanding from the suspected or unclassified view leaves
// that view and clicks the first person, if there is one. Collapsing, or expanding from the person
// list, keeps the selection.
QCoro::Task<> FcClusteredController::toggleClusterListExpanded() {
  _isClusterListExpanded = !_isClusterListExpanded;
  if (_isClusterListExpanded && (_showIsolated || _showUnclassified)) {
    _showIsolated = false;
    _showUnclassified = false;
    clearPersonSelection();
    clearShownCluster();
    _lastIsolatedIndex.reset();
    const std::vector<ClusterModel> persons = clusters();
    if (!persons.empty()) {
      const Ticket ticket = lifetimeTicket();
      co_await clickFirstPerson(persons.front());
      if (!isAlive(ticket)) co_return;
    }
  }
  notify();
}
