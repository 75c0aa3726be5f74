#include "face_cluster/data/fc_target_person_models.h"

#include "data/record_row.h"

namespace {

// The reference face's keys in the joined row.
const QHash<QString, QString>& faceAliases() {
  static const QHash<QString, QString> kAliases = [] {
    QHash<QString, QString> aliases{{QStringLiteral("id"), QStringLiteral("face_id")},
                                    {QStringLiteral("target_person_id"), QStringLiteral("id")},
                                    {QStringLiteral("target_person_image_id"), QStringLiteral("image_id")},
                                    {QStringLiteral("feature"), QStringLiteral("feature")},
                                    {QStringLiteral("x"), QStringLiteral("x")},
                                    {QStringLiteral("y"), QStringLiteral("y")},
                                    {QStringLiteral("width"), QStringLiteral("width")},
                                    {QStringLiteral("height"), QStringLiteral("height")},
                                    {QStringLiteral("confidence"), QStringLiteral("confidence")},
                                    {QStringLiteral("created_at"), QStringLiteral("face_created_at")}};
    for (const QString& column : FaceLandmarks::columns()) aliases.insert(column, column);
    return aliases;
  }();
  return kAliases;
}

// The reference photo's keys in the joined row.
const QHash<QString, QString>& imageAliases() {
  static const QHash<QString, QString> kAliases{{QStringLiteral("id"), QStringLiteral("image_id")},
                                                {QStringLiteral("project_id"), QStringLiteral("project_id")},
                                                {QStringLiteral("path"), QStringLiteral("image_path")},
                                                {QStringLiteral("width"), QStringLiteral("image_width")},
                                                {QStringLiteral("height"), QStringLiteral("image_height")},
                                                {QStringLiteral("file_size"), QStringLiteral("image_file_size")},
                                                {QStringLiteral("created_at"), QStringLiteral("image_created_at")}};
  return kAliases;
}

}  // namespace

TargetPersonImageModel TargetPersonImageModel::fromMap(const RecordRow& row) {
  const RecordRowReader reader(row, QStringLiteral("TargetPersonImageModel"));
  TargetPersonImageModel image;
  image.id = reader.requiredInt(QStringLiteral("id"));
  image.projectId = reader.requiredInt(QStringLiteral("project_id"));
  image.path = reader.requiredText(QStringLiteral("path"));
  image.width = reader.optionalInt(QStringLiteral("width"));
  image.height = reader.optionalInt(QStringLiteral("height"));
  image.fileSize = reader.optionalInt(QStringLiteral("file_size"));
  image.createdAt = reader.requiredInt(QStringLiteral("created_at"));
  return image;
}

TargetPersonFaceModel TargetPersonFaceModel::fromMap(const RecordRow& row) {
  const RecordRowReader reader(row, QStringLiteral("TargetPersonFaceModel"));
  TargetPersonFaceModel face;
  face.id = reader.requiredInt(QStringLiteral("id"));
  reader.requiredInt(QStringLiteral("target_person_id"));
  reader.requiredInt(QStringLiteral("target_person_image_id"));
  face.feature = reader.optionalBlob(QStringLiteral("feature"));
  face.x = reader.requiredReal(QStringLiteral("x"));
  face.y = reader.requiredReal(QStringLiteral("y"));
  face.width = reader.requiredReal(QStringLiteral("width"));
  face.height = reader.requiredReal(QStringLiteral("height"));
  face.confidence = reader.optionalReal(QStringLiteral("confidence"));
  face.landmarks = FaceLandmarks::fromRow(reader);
  reader.requiredInt(QStringLiteral("created_at"));
  return face;
}

TargetPersonModel TargetPersonModel::fromMap(const RecordRow& row) {
  const RecordRowReader reader(row, QStringLiteral("TargetPersonModel"));
  TargetPersonModel person;
  person.id = reader.requiredInt(QStringLiteral("id"));
  person.projectId = reader.requiredInt(QStringLiteral("project_id"));
  person.name = reader.optionalText(QStringLiteral("name"));
  person.createdAt = reader.requiredInt(QStringLiteral("created_at"));
  person.updatedAt = reader.requiredInt(QStringLiteral("updated_at"));
  if (reader.has(QStringLiteral("face_id")) && reader.has(QStringLiteral("image_id")))
    person.face = TargetPersonFaceModel::fromMap(AliasRecordRow(row, faceAliases()));
  if (reader.has(QStringLiteral("image_id")) && reader.has(QStringLiteral("image_path")))
    person.image = TargetPersonImageModel::fromMap(AliasRecordRow(row, imageAliases()));
  person.matchedImageCount = reader.intOrZero(QStringLiteral("matched_image_count"));
  person.clusterId = reader.optionalInt(QStringLiteral("cluster_id"));
  person.clusterName = reader.optionalText(QStringLiteral("cluster_name"));
  return person;
}

TargetPersonModel TargetPersonModel::fromMap(const QVariantMap& map) { return fromMap(MapRecordRow(map)); }
