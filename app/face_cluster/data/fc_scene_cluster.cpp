#include "face_cluster/data/fc_scene_cluster.h"

#include "data/record_row.h"

FcSceneCluster FcSceneCluster::fromMap(const RecordRow& row) {
  const RecordRowReader reader(row, QStringLiteral("FcSceneCluster"));
  FcSceneCluster scene;
  scene.id = reader.requiredInt(QStringLiteral("id"));
  scene.projectId = reader.requiredInt(QStringLiteral("project_id"));
  scene.name = reader.requiredText(QStringLiteral("name"));
  scene.sortOrder = reader.intOrZero(QStringLiteral("sort_order"));
  scene.createdAt = reader.requiredInt(QStringLiteral("created_at"));
  scene.updatedAt = reader.requiredInt(QStringLiteral("updated_at"));
  return scene;
}

FcSceneCluster FcSceneCluster::fromMap(const QVariantMap& map) { return fromMap(MapRecordRow(map)); }
