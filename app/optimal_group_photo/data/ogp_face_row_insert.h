// Inserting face rows (ogp_faces, or ogp_baked_faces with their links) from the engine's detections, one
// prepared statement for many rows.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

#include "app_export.h"
#include "bridge/records/face.h"
#include "data/sqlite_database.h"
#include "optimal_group_photo/data/ogp_face_model.h"

// Writes each verdict in order on the face rows (ogp_faces, or ogp_baked_faces when `baked`).
APP_EXPORT void ogpWriteEyeStates(SqliteConnection& db, bool baked, const std::vector<OgpEyeStateUpdate>& updates);

class APP_EXPORT OgpFaceRowInsert {
 public:
  explicit OgpFaceRowInsert(SqliteConnection& db);
  // Rows of ogp_baked_faces: each insert carries the links last given to setBakedLinks.
  static OgpFaceRowInsert forBakedFaces(SqliteConnection& db);
  void setBakedLinks(std::int64_t bakedImageId, std::optional<std::int64_t> originalFaceId,
                     std::optional<std::int64_t> clusterId);

  // The face's new id. No cluster; the pose values and the 106 points only when the detection has them.
  std::int64_t insert(std::int64_t imageId, const bridge::FaceDetection& detection, const std::vector<float>& feature,
                      bool hasClosedEye, std::optional<double> minEyeOpenProb = std::nullopt);
  // A row copying a stored face (a baked face's anchor): its points only when it has a left eye.
  std::int64_t insert(const OgpFaceModel& face);

 private:
  struct BakedLinks {
    std::int64_t bakedImageId = 0;
    std::optional<std::int64_t> originalFaceId;
    std::optional<std::int64_t> clusterId;
  };
  OgpFaceRowInsert(SqliteConnection& db, bool baked);
  void bindBakedLinks();

  SqliteConnection& _db;
  bool _baked;
  SqliteStatement _statement;
  BakedLinks _links;
};
