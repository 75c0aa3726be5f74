// The group photo of a roster project (gpr_group_image) and its single photos (gpr_id_image).
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

#include "app_export.h"

class RecordRow;

struct APP_EXPORT GprGroupImage {
  std::int64_t id = 0;
  QString storedPath;
  std::optional<std::int64_t> width;
  std::optional<std::int64_t> height;
  std::int64_t createdAt = 0;

  // Throws RecordError naming the column; project_id must be an integer but is not kept.
  static GprGroupImage fromMap(const RecordRow& row);
  static GprGroupImage fromMap(const QVariantMap& map);
  bool operator==(const GprGroupImage&) const = default;
};

struct APP_EXPORT GprIdImage {
  std::int64_t id = 0;
  std::int64_t projectId = 0;
  QString displayName;
  // Empty for a single photo made from a group face.
  QString storedPath;
  std::optional<std::int64_t> width;
  std::optional<std::int64_t> height;
  QByteArray feature;
  std::int64_t createdAt = 0;
  std::optional<double> avatarX;
  std::optional<double> avatarY;
  std::optional<double> avatarW;
  std::optional<double> avatarH;

  static GprIdImage fromMap(const RecordRow& row);
  static GprIdImage fromMap(const QVariantMap& map);
  bool operator==(const GprIdImage&) const = default;
};
