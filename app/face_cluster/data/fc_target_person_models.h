// Target persons: reference photos (fc_target_person_images), reference faces (fc_target_person_faces) and
// the persons as the joined target-person queries list them.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

#include "app_export.h"
#include "data/face/face_landmarks.h"

class RecordRow;

struct APP_EXPORT TargetPersonImageModel {
  std::int64_t id = 0;
  std::int64_t projectId = 0;
  QString path;
  std::optional<std::int64_t> width;
  std::optional<std::int64_t> height;
  std::optional<std::int64_t> fileSize;
  std::int64_t createdAt = 0;

  static TargetPersonImageModel fromMap(const RecordRow& row);
  bool operator==(const TargetPersonImageModel&) const = default;
};

// Its person, its photo and its creation time are checked, not kept.
struct APP_EXPORT TargetPersonFaceModel {
  std::int64_t id = 0;
  std::optional<QByteArray> feature;
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  std::optional<double> confidence;
  FaceLandmarks landmarks;

  static TargetPersonFaceModel fromMap(const RecordRow& row);
  bool operator==(const TargetPersonFaceModel&) const = default;
};

struct APP_EXPORT TargetPersonModel {
  std::int64_t id = 0;
  std::int64_t projectId = 0;
  std::optional<QString> name;
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;
  std::optional<TargetPersonFaceModel> face;    // when the row has face_id and image_id
  std::optional<TargetPersonImageModel> image;  // when the row has image_id and image_path
  std::int64_t matchedImageCount = 0;
  std::optional<std::int64_t> clusterId;
  std::optional<QString> clusterName;

  // Throws RecordError.
  static TargetPersonModel fromMap(const RecordRow& row);
  static TargetPersonModel fromMap(const QVariantMap& map);
  bool operator==(const TargetPersonModel&) const = default;
};

struct APP_EXPORT TargetPersonImageInsertData {
  QString path;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t fileSize = 0;
};
