// Scene groups of a face-clustering project (fc_scene_clusters) and the links of photos to them
// (fc_image_scenes, many to many), with the edits of the scene editor. Display order is sort_order, then
// id. Database failures reach the caller as exceptions; an edit that fails changes nothing.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "app_export.h"
#include "face_cluster/data/fc_export_scene_folders.h"
#include "data/face/image_model.h"
#include "face_cluster/data/fc_scene_cluster.h"
#include "utils/app_clock.h"

class AppDatabase;
class SqliteConnection;

class APP_EXPORT FcSceneRepository {
 public:
  using Ids = std::vector<std::int64_t>;

  explicit FcSceneRepository(AppDatabase& database, std::shared_ptr<AppClock> clock = systemAppClock());

  QCoro::Task<std::vector<FcSceneCluster>> listSceneClusters(std::int64_t projectId);
  // Links of photos marked deleted included; groups without links have no entry.
  QCoro::Task<std::map<std::int64_t, std::set<std::int64_t>>> mapSceneClusterIdToImageIds(std::int64_t projectId);
  // Counts include photos marked deleted; the cover is the lowest-id photo not marked deleted.
  QCoro::Task<std::vector<FcSceneClusterRow>> listSceneClusterRows(std::int64_t projectId);
  // The group's photos not marked deleted, by id.
  QCoro::Task<std::vector<ImageModel>> listSceneClusterImages(std::int64_t sceneClusterId);
  QCoro::Task<> updateSceneClusterName(std::int64_t sceneClusterId, QString name);
  // A group after the last one, named after the number of groups; its id.
  QCoro::Task<std::int64_t> insertEmptySceneCluster(std::int64_t projectId);
  QCoro::Task<> mergeSceneClusters(Ids sourceIds, std::int64_t targetId);
  // Adds links; existing links stay.
  QCoro::Task<> copyImagesToSceneClusters(Ids imageIds, Ids sceneClusterIds);
  // Links to groups other than the source stay.
  QCoro::Task<> moveImagesFromSceneToScene(Ids imageIds, std::int64_t sourceId, std::int64_t targetId);
  // Every link of the photos, whatever group.
  QCoro::Task<> deleteImageSceneLinks(Ids imageIds);
  // The groups with their links; the photos stay in the project.
  QCoro::Task<> deleteSceneClusters(Ids sceneClusterIds);
  // Person export: the scene subfolder names of the project's photos.
  QCoro::Task<FcExportSceneFolders> mapImageIdToExportSceneFolderNames(std::int64_t projectId);

  // Scene split: the project's groups and photo links become one group per distinct label (ascending,
  // -1 last as "其他"), each photo linked to the group of its label, and the project is marked split; one
  // transaction. Throws std::invalid_argument when the lists differ in length; empty lists change nothing.
  QCoro::Task<> replaceProjectScenes(Ids imageIds, std::vector<int> labels, std::int64_t projectId);

 private:
  // Runs "<head> (?, ...)" over the ids as one write; nothing for no ids.
  QCoro::Task<> deleteForIds(const char* head, Ids ids);

  AppDatabase& _database;
  std::shared_ptr<AppClock> _clock;
};
