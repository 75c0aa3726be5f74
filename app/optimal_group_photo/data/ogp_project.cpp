/*
 * Converts a project between its database row and the struct, and makes changed copies. Both
 * fromMap forms end in the same reader, so a row and a map follow the same rules for required,
 * optional and defaulted columns. toMap writes the column names that fromMap reads; a new column
 * has to be added to both.
 */
#include "optimal_group_photo/data/ogp_project.h"

#include "data/record_row.h"

OgpProject OgpProject::fromMap(const RecordRow& row) {
  const RecordRowReader reader(row, QStringLiteral("OgpProject"));
  OgpProject project;
  project.id = reader.requiredInt(QStringLiteral("id"));
  project.name = reader.requiredText(QStringLiteral("name"));
  project.description = reader.optionalText(QStringLiteral("description"));
  project.path = reader.requiredText(QStringLiteral("path"));
  project.createdAt = reader.requiredInt(QStringLiteral("created_at"));
  project.updatedAt = reader.requiredInt(QStringLiteral("updated_at"));
  // The three counts are derived data: OgpProjectRepository::updateProjectStats recomputes them
  // from the photo, face and cluster rows.
  project.imageCount = reader.intOrZero(QStringLiteral("image_count"));
  project.personCount = reader.intOrZero(QStringLiteral("person_count"));
  project.clusterCount = reader.intOrZero(QStringLiteral("cluster_count"));
  project.isClustered = reader.flagIsOne(QStringLiteral("is_clustered"));
  project.primaryImageId = reader.optionalInt(QStringLiteral("primary_image_id"));
  // Older rows have no value: the check was on for every project then.
  project.autoDetectClosedEye =
      !reader.has(QStringLiteral("auto_detect_closed_eye")) || reader.flagIsOne(QStringLiteral("auto_detect_closed_eye"));
  return project;
}

OgpProject OgpProject::fromMap(const QVariantMap& map) { return fromMap(MapRecordRow(map)); }

QVariantMap OgpProject::toMap() const {
  // std::int64_t is long on some platforms and long long on others; naming qlonglong gives the
  // integer columns one QVariant type everywhere.
  const auto integer = [](std::int64_t value) { return QVariant::fromValue<qlonglong>(value); };
  // An empty optional becomes an invalid QVariant, so its key is still present in the map.
  return {{QStringLiteral("id"), integer(id)},
          {QStringLiteral("name"), name},
          {QStringLiteral("description"), description ? QVariant(*description) : QVariant()},
          {QStringLiteral("path"), path},
          {QStringLiteral("created_at"), integer(createdAt)},
          {QStringLiteral("updated_at"), integer(updatedAt)},
          {QStringLiteral("image_count"), integer(imageCount)},
          {QStringLiteral("person_count"), integer(personCount)},
          {QStringLiteral("cluster_count"), integer(clusterCount)},
          {QStringLiteral("is_clustered"), integer(isClustered ? 1 : 0)},
          {QStringLiteral("primary_image_id"), primaryImageId ? integer(*primaryImageId) : QVariant()},
          {QStringLiteral("auto_detect_closed_eye"), integer(autoDetectClosedEye ? 1 : 0)}};
}

// An empty string is a set value and does replace the old one. updatedAt does not move by itself:
// the caller has to pass it.
OgpProject OgpProject::copyWith(const OgpProjectChanges& changes) const {
  OgpProject copy = *this;
  if (changes.name) copy.name = *changes.name;
  if (changes.path) copy.path = *changes.path;
  if (changes.updatedAt) copy.updatedAt = *changes.updatedAt;
  return copy;
}
