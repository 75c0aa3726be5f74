// A person cluster: one row of fc_clusters; the cluster list also fills in the cover face and the mean
// detection confidence.
#pragma once

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

#include "app_export.h"
#include "data/face/face_model.h"

class RecordRow;

struct APP_EXPORT ClusterModel {
  std::int64_t id = 0;
  std::int64_t projectId = 0;
  std::optional<QString> name;
  std::int64_t imageCount = 0;
  std::optional<std::int64_t> representativeFaceId;
  bool isIsolated = false;
  std::optional<QString> namedCoverImagePath;
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;
  std::optional<FaceModel> representativeFace;
  std::optional<double> averageConfidence;

  // Throws RecordError. Leaves the cover face and the mean confidence empty.
  static ClusterModel fromMap(const RecordRow& row);
  static ClusterModel fromMap(const QVariantMap& map);

  bool operator==(const ClusterModel&) const = default;
};
