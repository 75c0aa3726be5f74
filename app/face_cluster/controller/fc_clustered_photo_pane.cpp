// The photo pane of the clustered view: the shown photos, their scene tabs, and the person list's scroll.
#include "face_cluster/controller/fc_clustered_controller.h"

#include <algorithm>

// Resets all that hangs on the shown photos together: the photo selection, its anchor and the
// scene tabs mean nothing once the list is empty. The person selection and _currentCluster stay;
// clearShownCluster() drops the latter too.
void FcClusteredController::clearPhotoPane() {
  ++_imagesSequence;  // a photo load still on its way belongs to a pane that is gone
  _isLoadingImages = false;
  _clusterImages.clear();
  _selectedImageIds.clear();
  _lastImageIndex.reset();
  clearSceneTabState();
}

void FcClusteredController::clearShownCluster() {
  _currentCluster.reset();
  clearPhotoPane();
}

void FcClusteredController::clearSceneTabState() {
  _projectSceneClusters.clear();
  _sceneImageIdsByScene.clear();
  _clusterPhotoSceneTabIndex = 0;
}

// Valid tabs run from 0 to the number of scene tabs, both included. With 3 scene tabs, index 3
// stays, while 4 falls back to 0 and takes the photo selection and anchor with it, as they
// belonged to the lost tab.
void FcClusteredController::syncClusterSceneTabIndex() {
  if (_clusterPhotoSceneTabIndex <= static_cast<int>(personClusterSceneTabs().size())) return;
  _clusterPhotoSceneTabIndex = 0;
  _selectedImageIds.clear();
  _lastImageIndex.reset();
}

FcSceneTabInput FcClusteredController::sceneTabInput() const {
  return FcSceneTabInput{_projectSceneClusters, _sceneImageIdsByScene, _clusterImages};
}

std::vector<FcSceneCluster> FcClusteredController::personClusterSceneTabs() const {
  return fcPersonSceneTabs(sceneTabInput());
}

bool FcClusteredController::clusterSceneTabsVisible() const {
  return _project.isSceneSplit && !_showUnclassified && lastSelectedClusterId().has_value() &&
         !personClusterSceneTabs().empty();
}

// While the tabs are hidden the tab index is ignored and the whole photo list shows.
std::vector<ImageModel> FcClusteredController::displayedClusterImages() const {
  if (!clusterSceneTabsVisible()) return _clusterImages;
  return fcImagesOnSceneTab(sceneTabInput(), _clusterPhotoSceneTabIndex);
}

int FcClusteredController::clusterSceneTabImageCount(int tabIndex) const {
  return fcSceneTabImageCount(sceneTabInput(), tabIndex);
}

// Choosing the current tab again keeps the photo selection. A real switch drops it, since the
// anchor is a position in the previous tab's list.
void FcClusteredController::setClusterPhotoSceneTab(int tabIndex) {
  const int tabCount = static_cast<int>(personClusterSceneTabs().size());
  if (tabIndex < 0 || tabIndex > tabCount || tabIndex == _clusterPhotoSceneTabIndex) return;
  _clusterPhotoSceneTabIndex = tabIndex;
  _selectedImageIds.clear();
  _lastImageIndex.reset();
  notify();
}

// Looks among the displayed photos, so a selected id that is not on the current tab gives none.
std::optional<ImageModel> FcClusteredController::getSelectedSingleImage() const {
  if (_selectedImageIds.size() != 1) return std::nullopt;
  const std::int64_t selectedId = _selectedImageIds.values().front();
  const std::vector<ImageModel> shown = displayedClusterImages();
  const auto found = std::find_if(shown.begin(), shown.end(), [selectedId](const ImageModel& image) { return image.id == selectedId; });
  if (found == shown.end()) return std::nullopt;
  return *found;
}

void FcClusteredController::scrollToCluster(int position) {
  // Waits for the list to lay out the selection before jumping; a newer jump replaces a waiting one.
  _scrollTimer = _clock->singleShot(kScrollDelayMs, [this, position] {
    // The offset is worked out when the timer fires, so it follows the list's expanded state at
    // that moment.
    _clusterScrollController.jumpTo(FcClusterScrollController::offsetForPosition(position, _isClusterListExpanded));
  });
}
