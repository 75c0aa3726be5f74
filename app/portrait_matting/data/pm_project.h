// A matting project (a row of pm_projects) and one of its photos with its matting settings (a row of
// pm_images).
#pragma once

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

#include "app_export.h"

class RecordRow;

struct PmProjectChanges {
  std::optional<QString> name = std::nullopt;
  std::optional<QString> path = std::nullopt;
  std::optional<std::int64_t> updatedAt = std::nullopt;
  std::optional<std::int64_t> currentSelectedImageId = std::nullopt;
};

struct APP_EXPORT PmProject {
  std::int64_t id = 0;
  QString name{};
  QString path{};
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;
  std::int64_t imageCount = 0;
  std::int64_t currentSelectedImageId = 0;  // 0: none

  // Throws RecordError when id, name, path or a time is missing or of another type.
  static PmProject fromMap(const RecordRow& row);
  static PmProject fromMap(const QVariantMap& map);
  // The seven columns under their names.
  QVariantMap toMap() const;
  // id, createdAt and imageCount are always kept.
  PmProject copyWith(const PmProjectChanges& changes) const;

  bool operator==(const PmProject&) const = default;
};

struct APP_EXPORT PmImage {
  std::int64_t id = 0;
  std::int64_t projectId = 0;
  QString path{};
  std::int64_t backgroundIndex = 0;  // 0: transparent
  double edgeAdjust = 0;
  double subjectOffsetX = 0;
  double subjectOffsetY = 0;
  double subjectScale = 1;
  bool hasPreview = false;
  double previewEdgeAdjust = 0;  // the edge adjustment the cached preview was made with
  bool idPhotoCropEnabled = false;
  QString idPhotoSpecId{};  // empty: none

  // Reals accept integers; a NULL real reads as 0 (the scale as 1); the flags hold only for exactly 1.
  static PmImage fromMap(const RecordRow& row);
  static PmImage fromMap(const QVariantMap& map);

  bool operator==(const PmImage&) const = default;
};
