#include "group_photo_roster/data/gpr_group_face.h"

#include "data/record_row.h"

GprGroupFace GprGroupFace::fromMap(const RecordRow& row) {
  const RecordRowReader reader(row, QStringLiteral("GprGroupFace"));
  GprGroupFace face;
  face.id = reader.requiredInt(QStringLiteral("id"));
  face.projectId = reader.requiredInt(QStringLiteral("project_id"));
  face.x = reader.requiredReal(QStringLiteral("x"));
  face.y = reader.requiredReal(QStringLiteral("y"));
  face.width = reader.requiredReal(QStringLiteral("width"));
  face.height = reader.requiredReal(QStringLiteral("height"));
  face.confidence = reader.optionalReal(QStringLiteral("confidence"));
  face.feature = reader.requiredBlob(QStringLiteral("feature"));
  face.gridRow = reader.optionalInt(QStringLiteral("grid_row"));
  face.gridCol = reader.optionalInt(QStringLiteral("grid_col"));
  face.matchedName = reader.optionalText(QStringLiteral("matched_name"));
  face.matchScore = reader.optionalReal(QStringLiteral("match_score"));
  face.idImageId = reader.optionalInt(QStringLiteral("id_image_id"));
  face.updatedAt = reader.requiredInt(QStringLiteral("updated_at"));
  face.landmarkBlob = reader.optionalBlob(QStringLiteral("landmark_blob"));
  return face;
}

GprGroupFace GprGroupFace::fromMap(const QVariantMap& map) { return fromMap(MapRecordRow(map)); }

GprRecycledGroupFace GprRecycledGroupFace::fromMap(const RecordRow& row) {
  const RecordRowReader reader(row, QStringLiteral("GprRecycledGroupFace"));
  GprRecycledGroupFace face;
  face.id = reader.requiredInt(QStringLiteral("id"));
  face.x = reader.requiredReal(QStringLiteral("x"));
  face.y = reader.requiredReal(QStringLiteral("y"));
  face.width = reader.requiredReal(QStringLiteral("width"));
  face.height = reader.requiredReal(QStringLiteral("height"));
  // A malformed bin row fails here rather than later, when it is restored.
  reader.optionalReal(QStringLiteral("confidence"));
  reader.optionalReal(QStringLiteral("match_score"));
  reader.requiredBlob(QStringLiteral("feature"));
  reader.optionalBlob(QStringLiteral("landmark_blob"));
  reader.optionalInt(QStringLiteral("grid_row"));
  reader.optionalInt(QStringLiteral("grid_col"));
  reader.optionalInt(QStringLiteral("id_image_id"));
  reader.requiredInt(QStringLiteral("updated_at"));
  reader.requiredInt(QStringLiteral("deleted_at"));
  reader.optionalText(QStringLiteral("matched_name"));
  return face;
}

GprRecycledGroupFace GprRecycledGroupFace::fromMap(const QVariantMap& map) { return fromMap(MapRecordRow(map)); }
