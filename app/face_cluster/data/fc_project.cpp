#include "face_cluster/data/fc_project.h"

#include "data/record_row.h"

Project Project::fromMap(const RecordRow& row) {
  const RecordRowReader reader(row, QStringLiteral("Project"));
  Project project;
  project.id = reader.requiredInt(QStringLiteral("id"));
  project.name = reader.requiredText(QStringLiteral("name"));
  project.description = reader.optionalText(QStringLiteral("description"));
  project.path = reader.requiredText(QStringLiteral("path"));
  project.createdAt = reader.requiredInt(QStringLiteral("created_at"));
  project.updatedAt = reader.requiredInt(QStringLiteral("updated_at"));
  project.imageCount = reader.intOrZero(QStringLiteral("image_count"));
  project.personCount = reader.intOrZero(QStringLiteral("person_count"));
  project.clusterCount = reader.intOrZero(QStringLiteral("cluster_count"));
  project.isClustered = reader.flagIsOne(QStringLiteral("is_clustered"));
  project.isFileNameAutoNamed = reader.flagIsOne(QStringLiteral("is_file_name_auto_named"));
  project.isSceneSplit = reader.flagIsOne(QStringLiteral("is_scene_split"));
  return project;
}

Project Project::fromMap(const QVariantMap& map) { return fromMap(MapRecordRow(map)); }

QVariantMap Project::toMap() const {
  const auto flag = [](bool value) { return QVariant::fromValue<qlonglong>(value ? 1 : 0); };
  return {{QStringLiteral("id"), QVariant::fromValue<qlonglong>(id)},
          {QStringLiteral("name"), name},
          {QStringLiteral("description"), description ? QVariant(*description) : QVariant()},
          {QStringLiteral("path"), path},
          {QStringLiteral("created_at"), QVariant::fromValue<qlonglong>(createdAt)},
          {QStringLiteral("updated_at"), QVariant::fromValue<qlonglong>(updatedAt)},
          {QStringLiteral("image_count"), QVariant::fromValue<qlonglong>(imageCount)},
          {QStringLiteral("person_count"), QVariant::fromValue<qlonglong>(personCount)},
          {QStringLiteral("cluster_count"), QVariant::fromValue<qlonglong>(clusterCount)},
          {QStringLiteral("is_clustered"), flag(isClustered)},
          {QStringLiteral("is_file_name_auto_named"), flag(isFileNameAutoNamed)},
          {QStringLiteral("is_scene_split"), flag(isSceneSplit)}};
}

Project Project::copyWith(const FcProjectChanges& changes) const {
  Project copy = *this;
  if (changes.isFileNameAutoNamed) copy.isFileNameAutoNamed = *changes.isFileNameAutoNamed;
  if (changes.name) copy.name = *changes.name;
  if (changes.path) copy.path = *changes.path;
  if (changes.updatedAt) copy.updatedAt = *changes.updatedAt;
  return copy;
}
