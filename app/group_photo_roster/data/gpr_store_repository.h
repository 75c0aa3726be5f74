// Everything inside a roster project: its group photo, single photos, group faces and recycle bin.
// Database failures reach the caller as exceptions; multi-row writes run in one transaction, and every
// statement runs on the database thread without the global write lock. Callers that add or remove photos
// or faces recount with GprProjectRepository::updateProjectStats.
#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "group_photo_roster/data/gpr_group_face.h"
#include "group_photo_roster/data/gpr_photo_records.h"
#include "utils/app_clock.h"

class AppDatabase;

struct APP_EXPORT GprFaceBox {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

struct APP_EXPORT GprIdImageInsertRow {
  QString displayName;
  QString storedPath;
  std::optional<std::int64_t> width;
  std::optional<std::int64_t> height;
  QByteArray feature;
};

struct APP_EXPORT GprIdImageClusterUpdate {
  std::int64_t idImageId = 0;
  QByteArray feature;
  GprFaceBox avatar;
};

struct APP_EXPORT GprGroupFaceMatchUpdate {
  std::int64_t faceId = 0;
  std::optional<std::int64_t> idImageId;
  std::optional<double> matchScore;
  std::optional<QString> matchedName;
};

class APP_EXPORT GprStoreRepository {
 public:
  explicit GprStoreRepository(AppDatabase& database, std::shared_ptr<AppClock> clock = systemAppClock());

  QCoro::Task<std::optional<GprGroupImage>> getGroupImage(std::int64_t projectId);
  // Replaces the project's group photo row.
  QCoro::Task<> setGroupImage(std::int64_t projectId, QString storedPath, std::optional<std::int64_t> width,
                              std::optional<std::int64_t> height);
  QCoro::Task<> updateGroupImageDimensions(std::int64_t projectId, std::int64_t width, std::int64_t height);
  // The recycle bin, the faces and the group photo row; files stay.
  QCoro::Task<> deleteGroupImageAndFaces(std::int64_t projectId);

  // By id ascending.
  QCoro::Task<std::vector<GprIdImage>> listIdImages(std::int64_t projectId);
  QCoro::Task<std::int64_t> insertIdImage(std::int64_t projectId, QString displayName, QString storedPath,
                                          std::optional<std::int64_t> width, std::optional<std::int64_t> height,
                                          QByteArray feature);
  // All rows or none; the new ids in input order.
  QCoro::Task<std::vector<std::int64_t>> insertIdImages(std::int64_t projectId, std::vector<GprIdImageInsertRow> rows);
  QCoro::Task<> updateIdImageClusterFields(std::int64_t idImageId, QByteArray feature, GprFaceBox avatar);
  // All updates or none.
  QCoro::Task<> updateIdImagesClusterFields(std::vector<GprIdImageClusterUpdate> updates);
  QCoro::Task<> updateIdImageDisplayName(std::int64_t idImageId, QString name);
  QCoro::Task<> syncGroupFaceMatchedNamesForIdImage(std::int64_t idImageId, QString name, std::int64_t projectId);
  // Unbinds its faces and deletes the row; its file goes too, but only when it lies inside the project's
  // folder, so a stored path elsewhere (older or edited data) never loses a file of the user's.
  QCoro::Task<> deleteIdImage(std::int64_t idImageId, std::int64_t projectId);

  // By id ascending.
  QCoro::Task<std::vector<GprGroupFace>> listGroupFaces(std::int64_t projectId);
  // Replaces all faces of the project; the new ids in input order.
  QCoro::Task<std::vector<std::int64_t>> insertGroupFaces(std::int64_t projectId, std::vector<GprGroupFaceInsertRow> rows);
  // Adds to the faces of the project; the new ids in input order.
  QCoro::Task<std::vector<std::int64_t>> appendGroupFaces(std::int64_t projectId, std::vector<GprGroupFaceInsertRow> rows);
  QCoro::Task<> updateGroupFaceMatch(std::int64_t faceId, std::optional<std::int64_t> idImageId,
                                     std::optional<double> matchScore, std::optional<QString> matchedName);
  // All updates or none.
  QCoro::Task<> updateGroupFaceMatches(std::vector<GprGroupFaceMatchUpdate> updates);
  QCoro::Task<> batchUpdateFaceGridAndMatch(std::vector<GprGroupFaceSeatUpdate> updates);

  // Newest deletion first.
  QCoro::Task<std::vector<GprRecycledGroupFace>> listRecycledGroupFaces(std::int64_t projectId);
  QCoro::Task<std::vector<GprRecycleBox>> listGroupFaceRecycleBoxesForFilter(std::int64_t projectId);
  // Nothing happens to a face another operation already deleted.
  QCoro::Task<> moveGroupFaceToRecycle(GprGroupFace face);
  // The restored face keeps its seat, name and binding under a new id.
  QCoro::Task<> restoreRecycledGroupFace(std::int64_t projectId, std::int64_t recycledFaceId);
  // A face put straight into the bin on detection: no seat, name, score or binding.
  QCoro::Task<> insertRecycledGroupFaceSnapshot(std::int64_t projectId, GprFaceBox box, std::optional<double> confidence,
                                                QByteArray feature, std::optional<QByteArray> landmarkBlob);

 private:
  std::int64_t nowMs() const;

  AppDatabase& _database;
  std::shared_ptr<AppClock> _clock;
};
