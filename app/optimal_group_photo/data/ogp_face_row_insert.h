// Inserting ogp_faces rows from the engine's detections, one prepared statement for many rows.
#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

#include "app_export.h"
#include "bridge/records/face.h"
#include "data/sqlite_database.h"
#include "optimal_group_photo/data/ogp_face_model.h"

class APP_EXPORT OgpFaceRowInsert {
 public:
  explicit OgpFaceRowInsert(SqliteConnection& db);

  // The face's new id. No cluster; the pose values and the 106 points only when the detection has them.
  std::int64_t insert(std::int64_t imageId, const bridge::FaceDetection& detection, const std::vector<float>& feature,
                      bool hasClosedEye, std::optional<double> minEyeOpenProb = std::nullopt);
  // A row copying a stored face (a baked face's anchor): its points only when it has a left eye.
  std::int64_t insert(const OgpFaceModel& face);

 private:
  SqliteConnection& _db;
  SqliteStatement _statement;
};
