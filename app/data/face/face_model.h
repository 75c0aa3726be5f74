// A detected face: one row of fc_faces, with its photo when the row was joined with it.
#pragma once

#include <QByteArray>
#include <QVariantMap>

#include <cstdint>
#include <optional>

#include "app_export.h"
#include "data/face/face_landmarks.h"
#include "data/face/image_model.h"

class RecordRow;

struct APP_EXPORT FaceModel {
  std::int64_t id = 0;
  std::int64_t imageId = 0;
  std::optional<std::int64_t> clusterId;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  std::optional<double> confidence;
  QByteArray feature;
  FaceLandmarks landmarks;
  // Attached when the row carries the photo's id (img_id, else image_id), image_path and project_id.
  std::optional<ImageModel> image;

  // Throws RecordError.
  static FaceModel fromMap(const RecordRow& row);
  static FaceModel fromMap(const QVariantMap& map);

  bool operator==(const FaceModel&) const = default;
};
