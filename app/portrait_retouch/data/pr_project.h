// A retouch project (a row of pr_projects) and one of its photos (a row of pr_images).
#pragma once

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

#include "app_export.h"

class RecordRow;

struct PrProjectChanges {
  std::optional<QString> name = std::nullopt;
  std::optional<QString> path = std::nullopt;
  std::optional<std::int64_t> updatedAt = std::nullopt;
  std::optional<std::int64_t> currentSelectedImageId = std::nullopt;
  std::optional<std::int64_t> currentPanel = std::nullopt;
  std::optional<bool> realtimeColorAdjust = std::nullopt;
};

struct APP_EXPORT PrProject {
  std::int64_t id = 0;
  QString name;
  QString path;
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;
  std::int64_t imageCount = 0;
  std::int64_t currentSelectedImageId = 0;  // 0: none
  std::int64_t currentPanel = 1;            // 0 colour adjustment, 1 portrait beautifying
  bool realtimeColorAdjust = false;

  // Throws RecordError when id, name, path or a time is missing or of another type.
  static PrProject fromMap(const RecordRow& row);
  static PrProject fromMap(const QVariantMap& map);
  // The nine columns the project writes back, the flag as 1 or 0.
  QVariantMap toMap() const;
  // id, createdAt and imageCount are always kept.
  PrProject copyWith(const PrProjectChanges& changes) const;

  bool operator==(const PrProject&) const = default;
};

struct APP_EXPORT PrImage {
  std::int64_t id = 0;
  std::int64_t projectId = 0;
  QString path;
  std::optional<std::int64_t> fileSize = std::nullopt;
  std::optional<std::int64_t> shootTimeMs = std::nullopt;

  // Requires an integer created_at, which the record does not keep.
  static PrImage fromMap(const RecordRow& row);

  bool operator==(const PrImage&) const = default;
};
