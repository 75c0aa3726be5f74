// An inpaint project (a row of ip_projects) and one of its photos (a row of ip_images).
#pragma once

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

#include "app_export.h"

class RecordRow;

struct IpProjectChanges {
  std::optional<QString> name = std::nullopt;
  std::optional<QString> path = std::nullopt;
  std::optional<std::int64_t> updatedAt = std::nullopt;
  std::optional<std::int64_t> currentSelectedImageId = std::nullopt;
  std::optional<double> brushRatio = std::nullopt;
};

struct APP_EXPORT IpProject {
  static constexpr double kDefaultBrushRatio = 0.15;

  std::int64_t id = 0;
  QString name{};
  QString path{};
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;
  std::int64_t imageCount = 0;
  std::int64_t currentSelectedImageId = 0;  // 0: none
  double brushRatio = kDefaultBrushRatio;   // of the photo's short side

  // Throws RecordError when id, name, path or a time is missing or of another type. NULL counts and
  // selection read as 0, a NULL brush ratio as the default; an integer ratio is accepted.
  static IpProject fromMap(const RecordRow& row);
  static IpProject fromMap(const QVariantMap& map);
  // The eight columns under their names.
  QVariantMap toMap() const;
  // id, createdAt and imageCount are always kept.
  IpProject copyWith(const IpProjectChanges& changes) const;

  bool operator==(const IpProject&) const = default;
};

struct APP_EXPORT IpImage {
  std::int64_t id = 0;
  std::int64_t projectId = 0;
  QString path{};  // the source photo, absolute

  static IpImage fromMap(const RecordRow& row);
  static IpImage fromMap(const QVariantMap& map);

  bool operator==(const IpImage&) const = default;
};
