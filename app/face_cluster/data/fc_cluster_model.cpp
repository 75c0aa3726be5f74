#include "face_cluster/data/fc_cluster_model.h"

#include "data/record_row.h"

ClusterModel ClusterModel::fromMap(const RecordRow& row) {
  const RecordRowReader reader(row, QStringLiteral("ClusterModel"));
  ClusterModel cluster;
  cluster.id = reader.requiredInt(QStringLiteral("id"));
  cluster.projectId = reader.requiredInt(QStringLiteral("project_id"));
  cluster.name = reader.optionalText(QStringLiteral("name"));
  cluster.imageCount = reader.requiredInt(QStringLiteral("image_count"));
  cluster.representativeFaceId = reader.optionalInt(QStringLiteral("representative_face_id"));
  cluster.isIsolated = reader.flagNotZero(QStringLiteral("is_isolated"));
  cluster.namedCoverImagePath = reader.optionalText(QStringLiteral("named_cover_image_path"));
  cluster.createdAt = reader.requiredInt(QStringLiteral("created_at"));
  cluster.updatedAt = reader.requiredInt(QStringLiteral("updated_at"));
  return cluster;
}

ClusterModel ClusterModel::fromMap(const QVariantMap& map) { return fromMap(MapRecordRow(map)); }
