// The columns that every tool's project record shares: id, name, path, the two times, the photo count and
// the selected photo. A record with those members reads, writes and copies them here and adds its own.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>

#include "data/record_row.h"

namespace tool_project_record {

// Throws RecordError when id, name, path or a time is missing or of another type; NULL counts read as 0.
template <class Record>
void readShared(const RecordRowReader& reader, Record& project) {
  project.id = reader.requiredInt(QStringLiteral("id"));
  project.name = reader.requiredText(QStringLiteral("name"));
  project.path = reader.requiredText(QStringLiteral("path"));
  project.createdAt = reader.requiredInt(QStringLiteral("created_at"));
  project.updatedAt = reader.requiredInt(QStringLiteral("updated_at"));
  project.imageCount = reader.intOrZero(QStringLiteral("image_count"));
  project.currentSelectedImageId = reader.intOrZero(QStringLiteral("current_selected_image_id"));
}

inline QVariant integer(std::int64_t value) { return QVariant::fromValue<qlonglong>(value); }

// The shared columns under their names.
template <class Record>
QVariantMap sharedColumns(const Record& project) {
  return {{QStringLiteral("id"), integer(project.id)},
          {QStringLiteral("name"), project.name},
          {QStringLiteral("path"), project.path},
          {QStringLiteral("created_at"), integer(project.createdAt)},
          {QStringLiteral("updated_at"), integer(project.updatedAt)},
          {QStringLiteral("image_count"), integer(project.imageCount)},
          {QStringLiteral("current_selected_image_id"), integer(project.currentSelectedImageId)}};
}

// The record with the changes that are set; id, createdAt and imageCount never change.
template <class Record, class Changes>
Record copyShared(const Record& project, const Changes& changes) {
  Record copy = project;
  copy.name = changes.name.value_or(project.name);
  copy.path = changes.path.value_or(project.path);
  copy.updatedAt = changes.updatedAt.value_or(project.updatedAt);
  copy.currentSelectedImageId = changes.currentSelectedImageId.value_or(project.currentSelectedImageId);
  return copy;
}

}  // namespace tool_project_record
