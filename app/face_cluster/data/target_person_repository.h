// Target persons of a face-clustering project: reference photos (fc_target_person_images), persons made
// from the engine's grouping of their faces (fc_target_persons) with one reference face each
// (fc_target_person_faces), and the lists of persons with their face, photo and match state. Database
// failures reach the caller as exceptions; a failed save stores nothing.
#pragma once

#include <QHash>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app_export.h"
#include "bridge/records/cluster.h"
#include "bridge/records/face.h"
#include "face_cluster/data/fc_target_person_models.h"
#include "utils/app_clock.h"

class AppDatabase;

class APP_EXPORT TargetPersonRepository {
 public:
  explicit TargetPersonRepository(AppDatabase& database, std::shared_ptr<AppClock> clock = systemAppClock());

  // Persons without a reference face count too.
  QCoro::Task<std::int64_t> getProjectTargetPersonCount(std::int64_t projectId);
  // Persons with a reference face, by creation (or by matched photos first).
  QCoro::Task<std::vector<TargetPersonModel>> getProjectTargetPersons(std::int64_t projectId, bool sortByImageCount = false);
  QCoro::Task<std::vector<TargetPersonModel>> getMatchedTargetPersons(std::int64_t projectId);
  QCoro::Task<std::vector<TargetPersonModel>> getUnmatchedTargetPersons(std::int64_t projectId);
  // The id of each path's new row (the later row when a path occurs twice).
  QCoro::Task<QHash<QString, std::int64_t>> batchInsertTargetPersonImages(std::vector<TargetPersonImageInsertData> images,
                                                                          std::int64_t projectId);
  // One person per cluster, named 目标人物1, 目标人物2, ..., with the cluster's representative face as its
  // reference face when the results hold that face on a stored reference photo.
  QCoro::Task<> saveTargetPersonClusterResult(std::vector<bridge::FaceCluster> clusters,
                                              std::vector<bridge::ImageFaceResult> imageResults,
                                              QHash<QString, std::int64_t> imageIdsByPath, std::int64_t projectId);
  // The project's persons (their faces go with them, their clusters lose the link), then its reference photos.
  QCoro::Task<> deleteAllTargetPersons(std::int64_t projectId);
  // Deleting one person (target_person_repository_delete.cpp): its reference photo goes with it unless
  // another person's face uses that photo too.
  QCoro::Task<> deleteTargetPerson(std::int64_t targetPersonId);

 private:
  QCoro::Task<std::vector<TargetPersonModel>> queryPersons(std::string sql, std::int64_t projectId);

  AppDatabase& _database;
  std::shared_ptr<AppClock> _clock;
};
