/*
 * Converts a settings row into a record and back. The options shared with presets are handled by
 * the PpPickOptions base, and the display options and chosen packages here. A column must appear
 * on both the reading and the writing side, or its value is lost when a record is read and written
 * back.
 */
#include "pick_photo/data/pp_project_settings.h"

#include "data/record_row.h"

PpProjectSettings PpProjectSettings::fromMap(const RecordRow& row) {
  const RecordRowReader reader(row, QStringLiteral("PpProjectSettings"));
  PpProjectSettings settings;
  // Assigns only the base part; the project's own fields are filled below.
  static_cast<PpPickOptions&>(settings) = PpPickOptions::read(reader, row);
  settings.id = reader.requiredInt(QString::fromLatin1(pp_columns::kId));
  settings.projectId = reader.requiredInt(QString::fromLatin1(pp_columns::kProjectId));
  // NULL gives the same values as a fresh record: layout 0, fit 1, photo info 0.
  settings.pickListLayout = reader.optionalInt(QStringLiteral("pick_list_layout")).value_or(0);
  settings.pickThumbFit = reader.optionalInt(QStringLiteral("pick_thumb_fit")).value_or(1);
  settings.pickShowPhotoInfo = reader.optionalInt(QStringLiteral("pick_show_photo_info")).value_or(0);
  settings.selectedUpsellPackageIds = reader.optionalText(QString::fromLatin1(pp_columns::kSelectedUpsellPackageIds));
  return settings;
}

PpProjectSettings PpProjectSettings::fromMap(const QVariantMap& map) { return fromMap(MapRecordRow(map)); }

// The id is left out because an insert assigns it and an update uses it to find the row.
PpRowValues PpProjectSettings::toRow() const {
  PpRowValues values{{pp_columns::kProjectId, pp_sql::integer(projectId)}};
  appendPickColumns(values);
  values.insert(values.end(), {{"pick_list_layout", pp_sql::integer(pickListLayout)},
                               {"pick_thumb_fit", pp_sql::integer(pickThumbFit)},
                               {"pick_show_photo_info", pp_sql::integer(pickShowPhotoInfo)}});
  appendWatermarkColumns(values);
  values.push_back({pp_columns::kSelectedUpsellPackageIds, pp_sql::textOrNull(selectedUpsellPackageIds)});
  return values;
}
