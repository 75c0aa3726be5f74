/*
 * Turns database rows, or maps with the same column names, into the group photo and single photo
 * records. Both map overloads wrap their map as a row and go through the row version, so the two
 * sources meet the same column checks.
 */
#include "group_photo_roster/data/gpr_photo_records.h"

#include "data/record_row.h"

GprGroupImage GprGroupImage::fromMap(const RecordRow& row) {
  const RecordRowReader reader(row, QStringLiteral("GprGroupImage"));
  GprGroupImage image;
  image.id = reader.requiredInt(QStringLiteral("id"));
  // Read only for its check: the value is dropped, but a missing or wrong project_id still throws.
  reader.requiredInt(QStringLiteral("project_id"));
  image.storedPath = reader.requiredText(QStringLiteral("stored_path"));
  // The size may be absent, in which case it stays an empty optional rather than becoming 0.
  image.width = reader.optionalInt(QStringLiteral("width"));
  image.height = reader.optionalInt(QStringLiteral("height"));
  image.createdAt = reader.requiredInt(QStringLiteral("created_at"));
  return image;
}

GprGroupImage GprGroupImage::fromMap(const QVariantMap& map) { return fromMap(MapRecordRow(map)); }

GprIdImage GprIdImage::fromMap(const RecordRow& row) {
  const RecordRowReader reader(row, QStringLiteral("GprIdImage"));
  GprIdImage image;
  image.id = reader.requiredInt(QStringLiteral("id"));
  image.projectId = reader.requiredInt(QStringLiteral("project_id"));
  image.displayName = reader.requiredText(QStringLiteral("display_name"));
  image.storedPath = reader.requiredText(QStringLiteral("stored_path"));
  image.width = reader.optionalInt(QStringLiteral("width"));
  image.height = reader.optionalInt(QStringLiteral("height"));
  image.feature = reader.requiredBlob(QStringLiteral("feature"));
  image.createdAt = reader.requiredInt(QStringLiteral("created_at"));
  // The four avatar columns are read independently. Rows inserted by GprStoreRepository hold NULL
  // here until updateIdImagesClusterFields writes the box.
  image.avatarX = reader.optionalReal(QStringLiteral("avatar_x"));
  image.avatarY = reader.optionalReal(QStringLiteral("avatar_y"));
  image.avatarW = reader.optionalReal(QStringLiteral("avatar_w"));
  image.avatarH = reader.optionalReal(QStringLiteral("avatar_h"));
  return image;
}

GprIdImage GprIdImage::fromMap(const QVariantMap& map) { return fromMap(MapRecordRow(map)); }
