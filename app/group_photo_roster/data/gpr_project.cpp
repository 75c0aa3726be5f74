/*
 * Converts a project between its database row, its map form and the struct, and makes changed
 * copies of it. The keys written by toMap are the ones fromMap reads, so a project survives the
 * round trip.
 */
#include "group_photo_roster/data/gpr_project.h"

#include "data/record_row.h"

GprProject GprProject::fromMap(const RecordRow& row) {
  const RecordRowReader reader(row, QStringLiteral("GprProject"));
  GprProject project;
  project.id = reader.requiredInt(QStringLiteral("id"));
  project.name = reader.requiredText(QStringLiteral("name"));
  project.description = reader.optionalText(QStringLiteral("description"));
  project.path = reader.requiredText(QStringLiteral("path"));
  project.createdAt = reader.requiredInt(QStringLiteral("created_at"));
  project.updatedAt = reader.requiredInt(QStringLiteral("updated_at"));
  // The two counts fall back to 0 where the other integers are required.
  project.idPhotoCount = reader.intOrZero(QStringLiteral("id_photo_count"));
  project.groupFaceCount = reader.intOrZero(QStringLiteral("group_face_count"));
  return project;
}

GprProject GprProject::fromMap(const QVariantMap& map) { return fromMap(MapRecordRow(map)); }

QVariantMap GprProject::toMap() const {
  // Fixes the stored type as qlonglong, since std::int64_t may be plain long, which QVariant has
  // no constructor for.
  const auto integer = [](std::int64_t value) { return QVariant::fromValue<qlonglong>(value); };
  return {{QStringLiteral("id"), integer(id)},
          {QStringLiteral("name"), name},
          {QStringLiteral("description"), description ? QVariant(*description) : QVariant()},
          {QStringLiteral("path"), path},
          {QStringLiteral("created_at"), integer(createdAt)},
          {QStringLiteral("updated_at"), integer(updatedAt)},
          {QStringLiteral("id_photo_count"), integer(idPhotoCount)},
          {QStringLiteral("group_face_count"), integer(groupFaceCount)}};
}

// An unset field keeps the old value, while a set one is taken even when it is an empty string.
// The original stays untouched.
GprProject GprProject::copyWith(const GprProjectChanges& changes) const {
  GprProject copy = *this;
  if (changes.name) copy.name = *changes.name;
  if (changes.path) copy.path = *changes.path;
  if (changes.updatedAt) copy.updatedAt = *changes.updatedAt;
  return copy;
}
