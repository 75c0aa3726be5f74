// A face-clustering project whose persons are built by each test (each with photos of its own, one face a
// photo, the photo count and cover a clustering run leaves), its clustered-view controller, and what the
// edits report: the info bars and the announcements on the bus.
#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "face_cluster_controllers/fc_clustered_controller_fixture.h"
#include "widgets_shared/recording_view_util.h"

namespace fc_test {

// The clustered view as an edit leaves it, seen when the edit announces itself: a project change also
// starts a full reload of the view, which settles on the first person.
struct ViewState {
  std::vector<std::int64_t> selectedClusters;
  std::optional<std::int64_t> shownCluster;
  std::vector<std::int64_t> images;
  bool showIsolated = false;
  bool showUnclassified = false;
  std::int64_t unclassifiedImageCount = 0;
  std::optional<int> lastClusterIndex;
  std::optional<int> lastIsolatedIndex;
};

struct Announcement {
  QString name;
  QVariant value;
  std::optional<ViewState> view;  // none before a controller was opened
};

class FcEditsFixture : public FcClusteredFixture {
 protected:
  // The project alone: no persons, no photos.
  void SetUp() override;
  void TearDown() override;

  // A cluster with `photos` photos of its own ("<name>-<n>.jpg"), one face each (confidence 0.9).
  std::int64_t addPerson(const QString& name, int photos, bool isolated = false);
  // Another face of the cluster on a photo; the cluster's photo count is recounted.
  std::int64_t addFaceOf(std::int64_t clusterId, std::int64_t imageId);
  // The controller after its first reload, its bars recorded.
  std::unique_ptr<FcClusteredController> openEditor();
  // Shows the cluster as a plain click does.
  void show(FcClusteredController& controller, std::int64_t clusterId);
  void selectPhotos(FcClusteredController& controller, const std::vector<std::int64_t>& imageIds);

  std::int64_t imageCount(std::int64_t clusterId);
  // -1 for none.
  std::int64_t cover(std::int64_t clusterId);
  std::int64_t faceCluster(std::int64_t faceId);
  std::int64_t facesOf(std::int64_t clusterId);
  bool clusterExists(std::int64_t clusterId);
  std::int64_t projectColumn(const char* column);
  std::vector<std::int64_t> ids(const std::vector<ImageModel>& images) const;
  std::vector<std::int64_t> ids(const std::vector<ClusterModel>& clusters) const;
  std::vector<QString> announced() const;
  const InfoBarOptions& lastBar() const;
  // The view when the first announcement was made; fails the test when there was none.
  ViewState viewAtAnnouncement() const;

  std::map<std::int64_t, std::vector<std::int64_t>> photosOf;  // cluster → its own photos, in order
  std::map<std::int64_t, std::vector<std::int64_t>> facesOnPhotos;  // cluster → its faces, in order
  std::shared_ptr<RecordingViewUtil> bars = std::make_shared<RecordingViewUtil>();
  std::vector<Announcement> announcements;

 private:
  std::vector<EventSubscription> _recorders;
  QPointer<FcClusteredController> _observed;  // the last opened
};

}  // namespace fc_test
