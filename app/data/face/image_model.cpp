#include "data/face/image_model.h"

#include "data/record_row.h"

ImageModel ImageModel::fromMap(const RecordRow& row) {
  const RecordRowReader reader(row, QStringLiteral("ImageModel"));
  ImageModel image;
  image.id = reader.requiredInt(QStringLiteral("id"));
  image.projectId = reader.requiredInt(QStringLiteral("project_id"));
  image.path = reader.requiredText(QStringLiteral("path"));
  image.width = reader.optionalInt(QStringLiteral("width"));
  image.height = reader.optionalInt(QStringLiteral("height"));
  image.fileSize = reader.optionalInt(QStringLiteral("file_size"));
  reader.requiredInt(QStringLiteral("created_at"));
  image.isDeleted = reader.flagNotZero(QStringLiteral("is_deleted"));
  return image;
}

ImageModel ImageModel::fromMap(const QVariantMap& map) { return fromMap(MapRecordRow(map)); }
