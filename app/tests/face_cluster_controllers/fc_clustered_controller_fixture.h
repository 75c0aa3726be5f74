// A clustered project in a temporary database and its clustered-view controller on a bus of its own:
// eight persons P0 … P7 (P0 has the most photos, so the person list shows them in that order), three
// isolated clusters I0 … I2, each cluster with one photo of its own ("P3.jpg", "I1.jpg"), and two photos
// in no cluster.
#pragma once

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "face_cluster/controller/fc_clustered_controller.h"
#include "face_cluster_data/fc_data_fixture.h"
#include "utils/event_bus.h"

namespace fc_test {

class FcClusteredFixture : public FcDataFixture {
 protected:
  static constexpr int kPersons = 8;
  static constexpr int kIsolated = 3;

  void SetUp() override;

  // A controller that has run onInit and its first reload.
  std::unique_ptr<FcClusteredController> openController();
  std::unique_ptr<FcClusteredController> newController();
  // Drives the event loop until the controller's reload is over.
  void waitUntilLoaded(FcClusteredController& controller);
  // Lets every database answer asked for so far reach the event loop.
  void drainDatabase();

  // "P3", "I1", or "?" for an id of neither list.
  QString label(std::int64_t clusterId) const;
  std::vector<QString> labels(const std::vector<std::int64_t>& ids) const;
  std::vector<QString> imageNames(const std::vector<ImageModel>& images) const;
  ClusterModel person(const FcClusteredController& controller, int position) const;
  ClusterModel isolated(const FcClusteredController& controller, int position) const;

  EventBus events;
  std::int64_t projectId = 0;
  std::vector<std::int64_t> personIds;    // by position
  std::vector<std::int64_t> isolatedIds;  // by position
  std::map<std::int64_t, std::int64_t> imageOfCluster;

 private:
  std::int64_t addClusterWithPhoto(const QString& name, std::int64_t imageCount, bool isolated);
};

}  // namespace fc_test
