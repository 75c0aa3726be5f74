#include "data/face/face_model.h"

#include "data/record_row.h"

namespace {

std::optional<ImageModel> attachedImage(const RecordRow& row, const RecordRowReader& reader) {
  const QString idKey = reader.has(QStringLiteral("img_id")) ? QStringLiteral("img_id") : QStringLiteral("image_id");
  if (!reader.has(idKey) || !reader.has(QStringLiteral("image_path")) || !reader.has(QStringLiteral("project_id")))
    return std::nullopt;
  const AliasRecordRow photo(row, {{QStringLiteral("id"), idKey},
                                   {QStringLiteral("project_id"), QStringLiteral("project_id")},
                                   {QStringLiteral("path"), QStringLiteral("image_path")},
                                   {QStringLiteral("width"), QStringLiteral("image_width")},
                                   {QStringLiteral("height"), QStringLiteral("image_height")},
                                   {QStringLiteral("file_size"), QStringLiteral("image_file_size")},
                                   {QStringLiteral("created_at"), QStringLiteral("image_created_at")}});
  return ImageModel::fromMap(photo);
}

}  // namespace

FaceModel FaceModel::fromMap(const RecordRow& row) {
  const RecordRowReader reader(row, QStringLiteral("FaceModel"));
  FaceModel face;
  face.id = reader.requiredInt(QStringLiteral("id"));
  face.imageId = reader.requiredInt(QStringLiteral("image_id"));
  face.clusterId = reader.optionalInt(QStringLiteral("cluster_id"));
  face.x = reader.requiredReal(QStringLiteral("x"));
  face.y = reader.requiredReal(QStringLiteral("y"));
  face.width = reader.requiredReal(QStringLiteral("width"));
  face.height = reader.requiredReal(QStringLiteral("height"));
  face.confidence = reader.optionalReal(QStringLiteral("confidence"));
  face.feature = reader.requiredBlob(QStringLiteral("feature"));
  face.landmarks = FaceLandmarks::fromRow(reader);
  face.image = attachedImage(row, reader);
  return face;
}

FaceModel FaceModel::fromMap(const QVariantMap& map) { return fromMap(MapRecordRow(map)); }
