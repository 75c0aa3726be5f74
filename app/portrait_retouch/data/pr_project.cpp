/*
 * Converts database rows into project and photo records, and a project back into a column map.
 * Both row readers go through a RecordRowReader given the record's name, and treat columns as
 * either required or having a fallback. The map overload wraps its map as a row, so both kinds of
 * source follow one set of rules. toMap uses the same column names, so a map it makes can be read
 * back.
 */
#include "portrait_retouch/data/pr_project.h"

#include "data/record_row.h"

PrProject PrProject::fromMap(const RecordRow& row) {
  const RecordRowReader reader(row, QStringLiteral("PrProject"));
  PrProject project;
  project.id = reader.requiredInt(QStringLiteral("id"));
  project.name = reader.requiredText(QStringLiteral("name"));
  project.path = reader.requiredText(QStringLiteral("path"));
  project.createdAt = reader.requiredInt(QStringLiteral("created_at"));
  project.updatedAt = reader.requiredInt(QStringLiteral("updated_at"));
  project.imageCount = reader.intOrZero(QStringLiteral("image_count"));
  project.currentSelectedImageId = reader.intOrZero(QStringLiteral("current_selected_image_id"));
  // Only an absent panel becomes 1; a stored 0 stays 0, since value_or replaces nothing but an
  // empty optional.
  project.currentPanel = reader.optionalInt(QStringLiteral("current_panel")).value_or(1);
  project.realtimeColorAdjust = reader.flagIsOne(QStringLiteral("realtime_color_adjust"));
  return project;
}

PrProject PrProject::fromMap(const QVariantMap& map) { return fromMap(MapRecordRow(map)); }

QVariantMap PrProject::toMap() const {
  // The explicit qlonglong gives each number the same QVariant type, whichever built-in type
  // std::int64_t is on the platform.
  const auto integer = [](std::int64_t value) { return QVariant::fromValue<qlonglong>(value); };
  return {{QStringLiteral("id"), integer(id)},
          {QStringLiteral("name"), name},
          {QStringLiteral("path"), path},
          {QStringLiteral("created_at"), integer(createdAt)},
          {QStringLiteral("updated_at"), integer(updatedAt)},
          {QStringLiteral("image_count"), integer(imageCount)},
          {QStringLiteral("current_selected_image_id"), integer(currentSelectedImageId)},
          {QStringLiteral("current_panel"), integer(currentPanel)},
          {QStringLiteral("realtime_color_adjust"), integer(realtimeColorAdjust ? 1 : 0)}};
}

PrProject PrProject::copyWith(const PrProjectChanges& changes) const {
  PrProject copy = *this;
  // An empty optional keeps the present value, while a set one wins even when it is zero or empty:
  // currentSelectedImageId = 0 clears the selection.
  copy.name = changes.name.value_or(name);
  copy.path = changes.path.value_or(path);
  copy.updatedAt = changes.updatedAt.value_or(updatedAt);
  copy.currentSelectedImageId = changes.currentSelectedImageId.value_or(currentSelectedImageId);
  copy.currentPanel = changes.currentPanel.value_or(currentPanel);
  copy.realtimeColorAdjust = changes.realtimeColorAdjust.value_or(realtimeColorAdjust);
  return copy;
}

PrImage PrImage::fromMap(const RecordRow& row) {
  const RecordRowReader reader(row, QStringLiteral("PrImage"));
  PrImage image;
  image.id = reader.requiredInt(QStringLiteral("id"));
  image.projectId = reader.requiredInt(QStringLiteral("project_id"));
  image.path = reader.requiredText(QStringLiteral("path"));
  // A missing size or shooting time stays nullopt, so unknown can be told apart from 0.
  image.fileSize = reader.optionalInt(QStringLiteral("file_size"));
  image.shootTimeMs = reader.optionalInt(QStringLiteral("shoot_time_ms"));
  reader.requiredInt(QStringLiteral("created_at"));
  return image;
}
