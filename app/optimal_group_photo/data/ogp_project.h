// A best-group project: one row of ogp_projects.
#pragma once

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

#include "app_export.h"

class RecordRow;

// What copyWith can replace; an empty optional leaves the field as it is.
struct APP_EXPORT OgpProjectChanges {
  std::optional<QString> name;
  std::optional<QString> path;
  std::optional<std::int64_t> updatedAt;
};

struct APP_EXPORT OgpProject {
  std::int64_t id = 0;
  QString name;
  std::optional<QString> description;
  QString path;
  // Milliseconds since the epoch, taken from the repository's clock.
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;
  std::int64_t imageCount = 0;
  std::int64_t personCount = 0;
  std::int64_t clusterCount = 0;
  bool isClustered = false;
  // None for a new project; OgpProjectRepository::setPrimaryImageId sets or clears it.
  std::optional<std::int64_t> primaryImageId;
  bool autoDetectClosedEye = true;

  // Throws RecordError.
  static OgpProject fromMap(const RecordRow& row);
  static OgpProject fromMap(const QVariantMap& map);
  // All twelve columns, the flags as 1 or 0.
  QVariantMap toMap() const;
  OgpProject copyWith(const OgpProjectChanges& changes) const;

  // Compares all fields, so two reads of one project differ once updatedAt has moved.
  bool operator==(const OgpProject&) const = default;
};
