// The photo selection of the clustered view's pane and the edits of the selected photos: moves and copies
// between persons (moving and copying their face rows), giving unclassified photos to a person, removals,
// and the person's cover face.
#include <QStringList>

#include <algorithm>

#include "face_cluster/controller/fc_clustered_controller.h"
#include "face_cluster/service/fc_event_names.h"
#include "face_cluster/controller/fc_photo_selection.h"
#include "face_cluster/data/fc_sql.h"

namespace {
// Longer joined target names give way to their number in the copy's success bar.
constexpr qsizetype kCopyNamesMaxLength = 120;

// A photo side for a placeholder face: the recorded one, else the repository's stand-in.
double placeholderSide(const std::optional<std::int64_t>& value) {
  // Each side is resolved by itself, so a photo with a recorded width but no height keeps its
  // width.
  return value ? static_cast<double>(*value) : FaceRepository::kUnknownImageSide;
}
}  // namespace

void FcClusteredController::toggleSelection(std::int64_t imageId, int position, const std::vector<ImageModel>& images,
                                            bool isMultiSelect, bool isShiftPressed) {
  fcClickPhoto(_selectedImageIds, _lastImageIndex, imageId, position, images, isMultiSelect, isShiftPressed);
  notify();
}

bool FcClusteredController::isImageSelected(std::int64_t imageId) const { return _selectedImageIds.contains(imageId); }

void FcClusteredController::selectAllImages() {
  // Takes the photos on display, so under a scene tab that narrows the pane the hidden photos are
  // not selected.
  fcSelectAllPhotos(_selectedImageIds, _lastImageIndex, displayedClusterImages());
  notify();
}

void FcClusteredController::clearSelection() {
  _selectedImageIds.clear();
  // The last index goes with the selection, so a later click does not build on a position from a
  // selection that no longer exists.
  _lastImageIndex.reset();
  notify();
}

// Makes sure that a photo reached by face navigation is on display. Without scene tabs, on tab 0,
// or when the current tab already shows the photo, it changes nothing and sends no notification.
void FcClusteredController::ensureClusterImageVisibleForFaceNav(std::int64_t imageId) {
  if (!clusterSceneTabsVisible() || _clusterPhotoSceneTabIndex == 0) return;
  const std::vector<ImageModel> shown = displayedClusterImages();
  if (std::any_of(shown.begin(), shown.end(), [imageId](const ImageModel& image) { return image.id == imageId; })) return;
  // Falls back to tab 0 and drops the selection and last index, which belonged to the list of the
  // tab being left.
  _clusterPhotoSceneTabIndex = 0;
  _selectedImageIds.clear();
  _lastImageIndex.reset();
  notify();
}

QCoro::Task<> FcClusteredController::moveImagesToCluster(std::int64_t targetClusterId) {
  // Photos are taken from the last selected person only, even when several are selected, and that
  // id is fixed here before the edit can be suspended.
  const std::optional<std::int64_t> source = lastSelectedClusterId();
  if (_selectedImageIds.empty() || !source) co_return;
  auto steps = moveImagesSteps(_selectedImageIds.values(), *source, targetClusterId);
  co_await runLogged(QStringLiteral("移动图片失败"), std::move(steps));
}

// The face rows move first and both persons are recounted afterwards, because the counts and
// covers depend on the new owners. The ids are held by value, so changes to the selection during
// the awaits do not affect the edit.
QCoro::Task<> FcClusteredController::moveImagesSteps(std::vector<std::int64_t> imageIds, std::int64_t sourceId,
                                                     std::int64_t targetId) {
  const EditScope scope = editScope();
  auto moveTask = scope.edits->faces.batchUpdateFacesClusterIdByImageAndCluster(imageIds, targetId, sourceId);
  co_await moveTask;
  auto targetTask = recountPerson(scope.repositories, targetId, true);
  co_await targetTask;
  auto sourceTask = recountPerson(scope.repositories, sourceId, false);
  co_await sourceTask;
  if (isAlive(scope.ticket)) {
    auto reloadTask = reloadPersonList(scope.ticket);
    if (co_await reloadTask) {
      // Loads the source again, so the view stays on that person, now without the moved photos.
      auto loadTask = loadClusterImages(sourceId);
      co_await loadTask;
    }
  }
  scope.announce(fc_events::kProjectCoverUpdated);
  if (!isAlive(scope.ticket)) co_return;
  notify();
  // The number is that of the selected photos, not of face rows: 3 photos holding 5 faces of the
  // person are reported as 3.
  showSuccess(QStringLiteral("移动成功"),
              QStringLiteral("已将 %1 张照片移动到 %2").arg(imageIds.size()).arg(shownClusterName(targetId)));
}

QCoro::Task<> FcClusteredController::moveUnclassifiedToCluster(std::int64_t targetClusterId) {
  // Works only while the unclassified photos are shown, since the selected ids are then photos
  // from that pane.
  if (_selectedImageIds.empty() || !_showUnclassified) co_return;
  auto steps = moveUnclassifiedSteps(_selectedImageIds.values(), targetClusterId);
  co_await runLogged(QStringLiteral("从未分类移动图片失败"), std::move(steps));
}

QCoro::Task<> FcClusteredController::moveUnclassifiedSteps(std::vector<std::int64_t> imageIds, std::int64_t targetId) {
  const EditScope scope = editScope();
  // One read of the project's photos answers the look-up of every selected one.
  auto imagesTask = scope.edits->images.getProjectImages(scope.projectId);
  const std::vector<ImageModel> projectImages = co_await imagesTask;
  std::vector<ImageModel> selected;
  // Every id is looked up before the first write, so a photo that is missing from the project
  // throws while nothing has been changed yet.
  for (const std::int64_t imageId : imageIds) {
    const auto found = std::find_if(projectImages.begin(), projectImages.end(),
                                    [imageId](const ImageModel& image) { return image.id == imageId; });
    if (found == projectImages.end())
      throw FcClusteredStateError(QStringLiteral("照片不存在或已删除: %1").arg(imageId).toStdString());
    selected.push_back(*found);
  }
  for (const ImageModel& image : selected) {
    auto facesTask = scope.edits->faces.getImageFaces(image.id);
    const std::vector<FaceModel> faces = co_await facesTask;
    // One face without a person is enough to hand the photo's unassigned faces to the target:
    // faces owned by {none, 4} take that way. A photo with no faces, or whose faces all have
    // persons, gives false and gets a placeholder face, which links it to the target.
    const bool hasFaceWithoutPerson =
        std::any_of(faces.begin(), faces.end(), [](const FaceModel& face) { return !face.clusterId.has_value(); });
    if (hasFaceWithoutPerson) {
      std::vector<std::int64_t> thisPhoto{image.id};
      auto giveTask = scope.edits->faces.batchSetUnclassifiedFacesClusterId(targetId, std::move(thisPhoto));
      co_await giveTask;
    } else {
      auto placeholderTask = scope.edits->faces.createPlaceholderFace(targetId, image.id, placeholderSide(image.width),
                                                                      placeholderSide(image.height));
      co_await placeholderTask;
    }
  }
  // A single recount after the loop covers all the photos, as they share one target.
  auto recountTask = recountPerson(scope.repositories, targetId, true);
  co_await recountTask;
  if (isAlive(scope.ticket)) {
    auto reloadTask = reloadPersonList(scope.ticket, true);
    if (co_await reloadTask) {
      // Loads the unclassified pane again, so photos that now have a person drop out of it.
      auto loadTask = selectUnclassified();
      co_await loadTask;
    }
  }
  scope.announce(fc_events::kProjectCoverUpdated);
  if (!isAlive(scope.ticket)) co_return;
  notify();
  showSuccess(QStringLiteral("移动成功"),
              QStringLiteral("已将 %1 张照片从未分类移动到 %2").arg(imageIds.size()).arg(shownClusterName(targetId)));
}

QCoro::Task<> FcClusteredController::copyImagesToClusters(std::vector<std::int64_t> targetClusterIds) {
  const std::optional<std::int64_t> source = lastSelectedClusterId();
  if (_selectedImageIds.empty() || !source) co_return;
  // Repeats and the source itself are removed, so no target is copied to twice and the person is
  // not copied onto itself: targets 3, 5, 3 with source 5 leave only 3.
  std::vector<std::int64_t> targets = fc_sql::withoutRepeats(targetClusterIds);
  std::erase(targets, *source);
  if (targets.empty()) co_return;
  auto steps = copyImagesSteps(_selectedImageIds.values(), *source, std::move(targets));
  co_await runLogged(QStringLiteral("复制图片失败"), std::move(steps));
}

QCoro::Task<> FcClusteredController::copyImagesSteps(std::vector<std::int64_t> imageIds, std::int64_t sourceId,
                                                     std::vector<std::int64_t> targetIds) {
  const EditScope scope = editScope();
  // Targets are handled one after the other, each recounted before the next. If one throws, the
  // remaining targets are skipped, as are the reload and the announcement.
  for (const std::int64_t targetId : targetIds) {
    auto copyTask = scope.edits->faces.batchCopyFacesByImageAndCluster(imageIds, sourceId, targetId);
    co_await copyTask;
    auto recountTask = recountPerson(scope.repositories, targetId, true);
    co_await recountTask;
  }
  // Only the person list is reloaded, because copying leaves the source's photos as they were. The
  // returned bool can be ignored, since isAlive is asked again before members are used.
  if (isAlive(scope.ticket)) {
    auto reloadTask = reloadPersonList(scope.ticket);
    co_await reloadTask;
  }
  scope.announce(fc_events::kProjectCoverUpdated);
  if (!isAlive(scope.ticket)) co_return;
  notify();
  const QString head = QStringLiteral("已将 %1 张照片复制到").arg(imageIds.size());
  // A single target is named whatever the length of its name; the limit applies to joined names
  // only.
  if (targetIds.size() == 1) {
    showSuccess(QStringLiteral("复制成功"), head + QStringLiteral(" ") + shownClusterName(targetIds.front()));
    co_return;
  }
  QStringList names;
  for (const std::int64_t targetId : targetIds) names.append(shownClusterName(targetId));
  const QString joined = names.join(QStringLiteral("、"));
  // The length includes the separators. A joined text of exactly 120 is still shown in full, while
  // at 121 the bar gives just the number of persons.
  showSuccess(QStringLiteral("复制成功"), joined.size() <= kCopyNamesMaxLength
                                              ? head + QStringLiteral("：") + joined
                                              : head + QStringLiteral(" %1 个人物").arg(targetIds.size()));
}

QCoro::Task<> FcClusteredController::deleteSelectedImages() {
  if (_selectedImageIds.empty()) co_return;
  auto steps = deleteImagesSteps(_selectedImageIds.values());
  co_await runLogged(QStringLiteral("删除图片失败"), std::move(steps));
}

// What is removed depends on the pane. Among the unclassified photos the image repository deletes
// them from the project; for a person, only the link between that person and their faces in these
// photos is cleared, so the photos themselves stay.
QCoro::Task<> FcClusteredController::deleteImagesSteps(std::vector<std::int64_t> imageIds) {
  const EditScope scope = editScope();
  // Read once before the first await and used to the end, so the write and the later reload follow
  // the same case even if the user switches panes meanwhile.
  const bool fromUnclassified = _showUnclassified;
  const std::optional<std::int64_t> person = fromUnclassified ? std::nullopt : lastSelectedClusterId();
  if (fromUnclassified) {
    // The photo rows and their faces stay; the files are never touched.
    auto deleteTask = scope.edits->images.deleteImages(imageIds);
    co_await deleteTask;
  } else if (person) {
    auto clearTask = scope.edits->faces.batchClearFacesClusterIdByImageAndCluster(*person, imageIds);
    co_await clearTask;
    auto recountTask = recountPerson(scope.repositories, *person, false);
    co_await recountTask;
  }
  if (isAlive(scope.ticket)) {
    // The unclassified count is read again because a photo may leave that group by deletion, or
    // join it by losing its person.
    auto reloadTask = reloadPersonList(scope.ticket, true);
    if (co_await reloadTask) {
      if (person) {
        auto loadTask = loadClusterImages(*person);
        co_await loadTask;
      } else if (fromUnclassified) {
        auto loadTask = selectUnclassified();
        co_await loadTask;
      } else {
        clearPhotoPane();
      }
    }
  }
  scope.announce(fc_events::kProjectCoverUpdated);
  if (!isAlive(scope.ticket)) co_return;
  notify();
  showSuccess(QStringLiteral("删除成功"), QStringLiteral("已删除 %1 张照片").arg(imageIds.size()));
}

// Stores the new cover first and then patches the loaded record, without reloading the list. It
// does not go through runLogged, so errors reach the caller without a log line.
QCoro::Task<> FcClusteredController::setRepresentativeFaceFromSelectedImage() {
  const std::optional<std::int64_t> person = lastSelectedClusterId();
  if (!person || _showUnclassified) co_return;
  const std::vector<ImageModel> shown = displayedClusterImages();
  // Takes the first selected photo in display order, not in click order: with 8, 3, 6 on display
  // and 6 then 3 selected, it is 3. The iterator points into the local list, which lives as long
  // as the coroutine, so it stays valid across the awaits.
  const auto photo = std::find_if(shown.begin(), shown.end(),
                                  [this](const ImageModel& image) { return _selectedImageIds.contains(image.id); });
  if (photo == shown.end()) co_return;
  const EditScope scope = editScope();
  auto faceTask = scope.repositories->clusters.getFaceByImageAndCluster(photo->id, *person);
  const std::optional<FaceModel> face = co_await faceTask;
  // A photo can be on display without a matching face row being found; throwing here leaves the
  // previous cover in place.
  if (!face) throw FcClusteredStateError("该照片在此人物中无人脸");
  auto updateTask = scope.repositories->clusters.updateClusterRepresentativeFace(*person, face->id);
  co_await updateTask;
  // The face is read back through the cover query, because the loaded record holds the face itself
  // as well as its id.
  auto coverTask = scope.repositories->clusters.getRepresentativeFace(face->id);
  const std::optional<FaceModel> cover = co_await coverTask;
  if (isAlive(scope.ticket)) {
    const auto found = std::find_if(_allClusters.begin(), _allClusters.end(),
                                    [&person](const ClusterModel& cluster) { return cluster.id == *person; });
    if (found != _allClusters.end()) {
      found->representativeFaceId = face->id;
      found->representativeFace = cover;
      // The copy held for the shown person has to follow, or it would keep the old cover.
      if (_currentCluster && _currentCluster->id == *person) _currentCluster = *found;
    }
  }
  scope.announce(fc_events::kProjectCoverUpdated);
  if (isAlive(scope.ticket)) notify();
}
