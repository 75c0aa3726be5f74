/*
 * Maps a pp_images row to a PpImage and a PpImage to the column values of a new row. Reading is
 * strict about identity, path, name and creation time and lenient about sizes and marks.
 */
#include "pick_photo/data/pp_image.h"

#include "data/record_row.h"

PpImage PpImage::fromMap(const RecordRow& row) {
  const RecordRowReader reader(row, QStringLiteral("PpImage"));
  PpImage image;
  image.id = reader.requiredInt(QStringLiteral("id"));
  image.projectId = reader.requiredInt(QStringLiteral("project_id"));
  image.path = reader.requiredText(QStringLiteral("path"));
  image.name = reader.requiredText(QStringLiteral("name"));
  image.width = reader.intOrZero(QStringLiteral("width"));
  image.height = reader.intOrZero(QStringLiteral("height"));
  image.status = reader.intOrZero(QStringLiteral("status"));
  image.stars = reader.intOrZero(QStringLiteral("stars"));
  image.flag = reader.intOrZero(QStringLiteral("flag"));
  image.recommended = reader.intOrZero(QStringLiteral("recommended"));
  image.tags = reader.optionalText(QStringLiteral("tags"));
  image.remark = reader.optionalText(QStringLiteral("remark"));
  image.orderNum = reader.intOrZero(QStringLiteral("order_num"));
  image.retouchedPath = reader.optionalText(QStringLiteral("retouched_path"));
  image.createdAt = reader.requiredInt(QStringLiteral("created_at"));
  return image;
}

// The temporary row adapter lives until the call returns, which is long enough because the
// resulting PpImage holds its own values.
PpImage PpImage::fromMap(const QVariantMap& map) { return fromMap(MapRecordRow(map)); }

PpRowValues PpImage::toInsertRow() const {
  using pp_sql::integer;
  // The columns and their order are the same for every image, and absent tags or remark stay in
  // the list as NULL. The batch insert depends on this: it prepares its SQL from the first photo
  // and binds the others to the same positions.
  return {{"project_id", integer(projectId)}, {"path", path},
          {"name", name},                     {"width", integer(width)},
          {"height", integer(height)},        {"status", integer(status)},
          {"stars", integer(stars)},          {"flag", integer(flag)},
          {"recommended", integer(recommended)}, {"tags", pp_sql::textOrNull(tags)},
          {"remark", pp_sql::textOrNull(remark)}, {"order_num", integer(orderNum)},
          {"created_at", integer(createdAt)}};
}
