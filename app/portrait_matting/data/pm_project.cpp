/*
 * Turns stored rows into project and photo structs, and a project back into a map. Both sources
 * share one path: the QVariantMap overloads wrap the map as a record row and call the row
 * overload, so required fields and fallbacks are settled in one place.
 */
#include "portrait_matting/data/pm_project.h"

#include "data/record_row.h"

PmProject PmProject::fromMap(const RecordRow& row) {
  const RecordRowReader reader(row, QStringLiteral("PmProject"));
  PmProject project;
  project.id = reader.requiredInt(QStringLiteral("id"));
  project.name = reader.requiredText(QStringLiteral("name"));
  project.path = reader.requiredText(QStringLiteral("path"));
  project.createdAt = reader.requiredInt(QStringLiteral("created_at"));
  project.updatedAt = reader.requiredInt(QStringLiteral("updated_at"));
  project.imageCount = reader.intOrZero(QStringLiteral("image_count"));
  project.currentSelectedImageId = reader.intOrZero(QStringLiteral("current_selected_image_id"));
  return project;
}

PmProject PmProject::fromMap(const QVariantMap& map) { return fromMap(MapRecordRow(map)); }

QVariantMap PmProject::toMap() const {
  // std::int64_t is long on some platforms and long long on others; naming qlonglong gives the
  // QVariant the same stored type on each of them.
  const auto integer = [](std::int64_t value) { return QVariant::fromValue<qlonglong>(value); };
  return {{QStringLiteral("id"), integer(id)},
          {QStringLiteral("name"), name},
          {QStringLiteral("path"), path},
          {QStringLiteral("created_at"), integer(createdAt)},
          {QStringLiteral("updated_at"), integer(updatedAt)},
          {QStringLiteral("image_count"), integer(imageCount)},
          {QStringLiteral("current_selected_image_id"), integer(currentSelectedImageId)}};
}

// Id, creation time and image count always carry over. An optional that holds a value counts as a
// change even when that value is 0 or empty text: a selected id of 7 becomes 0 if the change holds
// 0, and stays 7 if the optional is empty.
PmProject PmProject::copyWith(const PmProjectChanges& changes) const {
  PmProject copy = *this;
  copy.name = changes.name.value_or(name);
  copy.path = changes.path.value_or(path);
  copy.updatedAt = changes.updatedAt.value_or(updatedAt);
  copy.currentSelectedImageId = changes.currentSelectedImageId.value_or(currentSelectedImageId);
  return copy;
}

PmImage PmImage::fromMap(const RecordRow& row) {
  const RecordRowReader reader(row, QStringLiteral("PmImage"));
  // Supplies the fallback for a real column without a value, so such a photo reads as unadjusted.
  const auto real = [&reader](const char* key, double fallback) {
    return reader.optionalReal(QString::fromLatin1(key)).value_or(fallback);
  };
  PmImage image;
  image.id = reader.requiredInt(QStringLiteral("id"));
  image.projectId = reader.requiredInt(QStringLiteral("project_id"));
  image.path = reader.requiredText(QStringLiteral("path"));
  image.backgroundIndex = reader.intOrZero(QStringLiteral("background_index"));
  image.edgeAdjust = real("edge_adjust", 0);
  image.subjectOffsetX = real("subject_offset_x", 0);
  image.subjectOffsetY = real("subject_offset_y", 0);
  // Falls back to 1 where the offsets fall back to 0, because a scale is a factor and 0 would
  // leave the subject no size.
  image.subjectScale = real("subject_scale", 1);
  // Matches the 1 or 0 that PmImageRepository writes for this flag.
  image.hasPreview = reader.flagIsOne(QStringLiteral("has_preview"));
  image.previewEdgeAdjust = real("preview_edge_adjust", 0);
  image.idPhotoCropEnabled = reader.flagIsOne(QStringLiteral("id_photo_crop_enabled"));
  image.idPhotoSpecId = reader.optionalText(QStringLiteral("id_photo_spec_id")).value_or(QString());
  return image;
}

// The wrapper is a temporary that lives until the call returns, which is long enough because the
// PmImage handed back holds its own values.
PmImage PmImage::fromMap(const QVariantMap& map) { return fromMap(MapRecordRow(map)); }
