// A face-clustering project: one row of fc_projects.
#pragma once

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

#include "app_export.h"

class RecordRow;

struct APP_EXPORT FcProjectChanges {
  std::optional<bool> isFileNameAutoNamed;
  std::optional<QString> name;
  std::optional<QString> path;
  std::optional<std::int64_t> updatedAt;
};

struct APP_EXPORT Project {
  std::int64_t id = 0;
  QString name;
  std::optional<QString> description;
  QString path;
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;
  std::int64_t imageCount = 0;
  std::int64_t personCount = 0;
  std::int64_t clusterCount = 0;
  bool isClustered = false;
  bool isFileNameAutoNamed = false;
  bool isSceneSplit = false;

  // Throws RecordError.
  static Project fromMap(const RecordRow& row);
  static Project fromMap(const QVariantMap& map);
  // All twelve columns, the flags as 1 or 0.
  QVariantMap toMap() const;
  Project copyWith(const FcProjectChanges& changes) const;

  bool operator==(const Project&) const = default;
};
