// A roster project: one row of gpr_projects.
#pragma once

#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

#include "app_export.h"

class RecordRow;

struct APP_EXPORT GprProjectChanges {
  std::optional<QString> name;
  std::optional<QString> path;
  std::optional<std::int64_t> updatedAt;
};

struct APP_EXPORT GprProject {
  std::int64_t id = 0;
  QString name;
  std::optional<QString> description;
  QString path;
  std::int64_t createdAt = 0;
  std::int64_t updatedAt = 0;
  std::int64_t idPhotoCount = 0;
  std::int64_t groupFaceCount = 0;

  // Throws RecordError naming the column.
  static GprProject fromMap(const RecordRow& row);
  static GprProject fromMap(const QVariantMap& map);
  // The eight columns above; gpr_adjacent_gap_ui is not among them, so writing it back keeps that column.
  QVariantMap toMap() const;
  GprProject copyWith(const GprProjectChanges& changes) const;

  bool operator==(const GprProject&) const = default;
};
