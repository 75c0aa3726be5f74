// A scene group of a project (one row of fc_scene_clusters) and its entry in the scene group list.
#pragma once

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

#include "app_export.h"

class RecordRow;

struct APP_EXPORT FcSceneCluster {
  std::int64_t id = 0;
  std::int64_t projectId = 0;
  QString name;
  std::int64_t sortOrder = 0;
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;

  // Throws RecordError.
  static FcSceneCluster fromMap(const RecordRow& row);
  static FcSceneCluster fromMap(const QVariantMap& map);

  bool operator==(const FcSceneCluster&) const = default;
};

struct APP_EXPORT FcSceneClusterRow {
  FcSceneCluster scene;
  std::int64_t imageCount = 0;  // links, those of photos marked deleted included
  std::optional<QString> coverPath;

  bool operator==(const FcSceneClusterRow&) const = default;
};
