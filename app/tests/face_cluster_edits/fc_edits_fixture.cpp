/*
 * Builds persons directly in the database, drives the clustered-view controller as a user would,
 * and records what the edits announce. The recorders subscribe in SetUp, before a test can open a
 * controller, and each event adds its value and, once openEditor() has run, a snapshot of the
 * view. Tests usually add persons first, then open the editor, show a cluster and select photos.
 * The query helpers read the stored rows, so the database can be checked independently of the
 * controller's state.
 */
#include "fc_edits_fixture.h"

#include <algorithm>

namespace fc_test {

void FcEditsFixture::SetUp() {
  FcDataFixture::SetUp();  // not the clustered fixture's persons: each test builds its own
  projectId = addProject(QStringLiteral("婚礼"));
  for (const char* name : {"fc_project_updated", "fc_project_cover_updated", "fc_cluster_renamed"}) {
    // Each recorder captures its own copy of the name, as it runs long after this loop has ended.
    const QString eventName = QString::fromLatin1(name);
    // Registered before any controller, so the controller's own reload has started (and waits for the
    // database) when this runs.
    _recorders.push_back(events.on(eventName, [this, eventName](const QVariant& value) {
      // Stays empty unless a controller is open; the QPointer turns null when the controller is
      // destroyed, so a late event does not reach a dead object.
      std::optional<ViewState> view;
      if (_observed) {
        const FcClusteredController& controller = *_observed;
        view = ViewState{controller.selectedClusterIds().values(),
                         controller.currentCluster() ? std::optional<std::int64_t>(controller.currentCluster()->id) : std::nullopt,
                         ids(controller.clusterImages()),
                         controller.showIsolated(),
                         controller.showUnclassified(),
                         controller.unclassifiedImageCount(),
                         controller.lastClusterIndex(),
                         controller.lastIsolatedIndex()};
      }
      announcements.push_back({eventName, value, view});
    }));
  }
}

void FcEditsFixture::TearDown() {
  // The recorders write into this fixture's members, so their subscriptions go before the base
  // teardown.
  _recorders.clear();
  _observed = nullptr;
  FcClusteredFixture::TearDown();
}

// Entry n of photosOf and of facesOnPhotos belong together, and face 0 becomes the cover. For "甲"
// with 2 photos the paths are /p/甲-0.jpg and /p/甲-1.jpg. With 0 photos the cluster has no cover.
std::int64_t FcEditsFixture::addPerson(const QString& name, int photos, bool isolated) {
  const std::int64_t clusterId = addCluster(projectId, photos, isolated, std::nullopt, name);
  for (int n = 0; n < photos; ++n) {
    const std::int64_t imageId = addImage(projectId, QStringLiteral("/p/%1-%2.jpg").arg(name).arg(n));
    photosOf[clusterId].push_back(imageId);
    facesOnPhotos[clusterId].push_back(addFace(imageId, clusterId, 0.9));
  }
  if (photos > 0) setRepresentativeFace(clusterId, facesOnPhotos[clusterId].front());
  return clusterId;
}

// Extends facesOnPhotos but not photosOf, so the new face's index has no matching photo entry. The
// recount takes distinct photos, so a second face on the same photo adds nothing, and it ignores
// the deleted flag.
std::int64_t FcEditsFixture::addFaceOf(std::int64_t clusterId, std::int64_t imageId) {
  const std::int64_t faceId = addFace(imageId, clusterId, 0.8);
  facesOnPhotos[clusterId].push_back(faceId);
  exec(QStringLiteral("UPDATE fc_clusters SET image_count = (SELECT COUNT(DISTINCT image_id) FROM fc_faces WHERE "
                      "cluster_id = %1) WHERE id = %1")
           .arg(clusterId));
  return faceId;
}

// The view is observed only from the end of this call, so events during the first load are
// recorded without a snapshot. The caller owns the controller and must keep it alive.
std::unique_ptr<FcClusteredController> FcEditsFixture::openEditor() {
  std::unique_ptr<FcClusteredController> controller = openController();
  controller->setViewUtil(bars);
  _observed = controller.get();
  return controller;
}

// Takes the cluster from the controller's own list, so it must have been loaded before. An unknown
// id fails the test but does not stop it.
void FcEditsFixture::show(FcClusteredController& controller, std::int64_t clusterId) {
  for (const ClusterModel& cluster : controller.allClusters()) {
    if (cluster.id != clusterId) continue;
    await(controller.toggleClusterSelection(cluster, false));
    return;
  }
  ADD_FAILURE() << "no cluster " << clusterId << " in the list";
}

// Replaces the selection. Each photo is toggled with its index in one list fetched up front, so
// the third photo shown gets index 2. On a photo that is not shown, the assertion leaves this
// helper only: photos handled before it stay selected and the calling test goes on.
void FcEditsFixture::selectPhotos(FcClusteredController& controller, const std::vector<std::int64_t>& imageIds) {
  controller.clearSelection();
  const std::vector<ImageModel> shown = controller.displayedClusterImages();
  for (const std::int64_t imageId : imageIds) {
    const auto found = std::find_if(shown.begin(), shown.end(), [imageId](const ImageModel& image) { return image.id == imageId; });
    ASSERT_NE(found, shown.end()) << "photo " << imageId << " is not shown";
    controller.toggleSelection(imageId, static_cast<int>(found - shown.begin()), shown, true);
  }
}

// Reads the stored count without recounting, so a test sees what the edit wrote.
std::int64_t FcEditsFixture::imageCount(std::int64_t clusterId) {
  return queryInt(QStringLiteral("SELECT image_count FROM fc_clusters WHERE id = %1").arg(clusterId));
}

std::int64_t FcEditsFixture::cover(std::int64_t clusterId) {
  return queryInt(QStringLiteral("SELECT representative_face_id FROM fc_clusters WHERE id = %1").arg(clusterId));
}

std::int64_t FcEditsFixture::faceCluster(std::int64_t faceId) {
  return queryInt(QStringLiteral("SELECT cluster_id FROM fc_faces WHERE id = %1").arg(faceId));
}

// Counts face rows whatever the state of their photos, so it can exceed the photo count.
std::int64_t FcEditsFixture::facesOf(std::int64_t clusterId) {
  return queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_faces WHERE cluster_id = %1").arg(clusterId));
}

bool FcEditsFixture::clusterExists(std::int64_t clusterId) {
  return queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_clusters WHERE id = %1").arg(clusterId)) == 1;
}

// The column name goes into the SQL text itself, so it must be a column of fc_projects.
std::int64_t FcEditsFixture::projectColumn(const char* column) {
  return queryInt(QStringLiteral("SELECT %1 FROM fc_projects WHERE id = %2").arg(QLatin1String(column)).arg(projectId));
}

std::vector<std::int64_t> FcEditsFixture::ids(const std::vector<ImageModel>& images) const {
  std::vector<std::int64_t> result;
  for (const ImageModel& image : images) result.push_back(image.id);
  return result;
}

std::vector<std::int64_t> FcEditsFixture::ids(const std::vector<ClusterModel>& clusters) const {
  std::vector<std::int64_t> result;
  for (const ClusterModel& cluster : clusters) result.push_back(cluster.id);
  return result;
}

std::vector<QString> FcEditsFixture::announced() const {
  std::vector<QString> names;
  for (const Announcement& announcement : announcements) names.push_back(announcement.name);
  return names;
}

// The fallback is static so that the returned reference stays valid after the call. Otherwise the
// reference points into the recorder's list, so read it before another bar is shown.
const InfoBarOptions& FcEditsFixture::lastBar() const {
  static const InfoBarOptions none;
  return bars->bars.empty() ? none : bars->bars.back();
}

// Uses the first announcement, not the latest, because a later one may already see the reloaded
// view. On failure it returns an empty view and the test runs on.
ViewState FcEditsFixture::viewAtAnnouncement() const {
  if (announcements.empty() || !announcements.front().view) {
    ADD_FAILURE() << "no announcement with a view";
    return {};
  }
  return *announcements.front().view;
}

}  // namespace fc_test
