/*
 * Reads a baked image from its row: a missing id, photo id, path or bake time makes it throw,
 * while width, height and file size stay unset, so unknown remains distinct from zero.
 */
#include "optimal_group_photo/data/ogp_baked_image_model.h"

#include "data/record_row.h"

OgpBakedImageModel OgpBakedImageModel::fromMap(const RecordRow& row) {
  const RecordRowReader reader(row, QStringLiteral("OgpBakedImageModel"));
  OgpBakedImageModel baked;
  baked.id = reader.requiredInt(QStringLiteral("id"));
  baked.imageId = reader.requiredInt(QStringLiteral("image_id"));
  baked.path = reader.requiredText(QStringLiteral("path"));
  baked.width = reader.optionalInt(QStringLiteral("width"));
  baked.height = reader.optionalInt(QStringLiteral("height"));
  baked.fileSize = reader.optionalInt(QStringLiteral("file_size"));
  baked.bakedAt = reader.requiredInt(QStringLiteral("baked_at"));
  return baked;
}
