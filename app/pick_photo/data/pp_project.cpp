/*
 * Turns one pp_projects row into a project value and makes changed copies of it. Missing or
 * mistyped key columns make the read throw, while the counts and the phase fall back to zero and
 * the preset may be absent. The map overload wraps its map as a row, so both inputs follow the
 * same rules.
 */
#include "pick_photo/data/pp_project.h"

#include "data/record_row.h"

PpProject PpProject::fromMap(const RecordRow& row) {
  const RecordRowReader reader(row, QStringLiteral("PpProject"));
  PpProject project;
  project.id = reader.requiredInt(QStringLiteral("id"));
  project.name = reader.requiredText(QStringLiteral("name"));
  project.path = reader.requiredText(QStringLiteral("path"));
  project.createdAt = reader.requiredInt(QStringLiteral("created_at"));
  reader.requiredInt(QStringLiteral("updated_at"));  // checked, not kept
  project.imageCount = reader.intOrZero(QStringLiteral("image_count"));
  project.selectedCount = reader.intOrZero(QStringLiteral("selected_count"));
  project.pickPhase = reader.intOrZero(QStringLiteral("pick_phase"));
  project.presetId = reader.optionalInt(QStringLiteral("preset_id"));
  return project;
}

PpProject PpProject::fromMap(const QVariantMap& map) { return fromMap(MapRecordRow(map)); }

PpProject PpProject::withPickPhase(std::int64_t phase) const {
  PpProject copy = *this;
  copy.pickPhase = phase;
  return copy;
}
