/*
 * Maps a preset row to the shared options plus its id, name and default mark, and back to column
 * values.
 */
#include "pick_photo/data/pp_pick_preset.h"

#include "data/record_row.h"

PpPickPreset PpPickPreset::fromMap(const RecordRow& row) {
  const RecordRowReader reader(row, QStringLiteral("PpPickPreset"));
  PpPickPreset preset;
  // Fills only the base part; the preset's own members are set afterwards.
  static_cast<PpPickOptions&>(preset) = PpPickOptions::read(reader, row);
  preset.id = reader.requiredInt(QString::fromLatin1(pp_columns::kId));
  // A NULL name keeps the initial name from the header.
  preset.name = reader.optionalText(QString::fromLatin1(pp_columns::kName)).value_or(preset.name);
  preset.isDefault = reader.optionalInt(QStringLiteral("is_default")).value_or(0);
  return preset;
}

PpPickPreset PpPickPreset::fromMap(const QVariantMap& map) { return fromMap(MapRecordRow(map)); }

PpRowValues PpPickPreset::toRow() const {
  // The id is left out, so the caller has to say which row the values belong to.
  PpRowValues values{{pp_columns::kName, name}, {"is_default", pp_sql::integer(isDefault)}};
  appendPickColumns(values);
  appendWatermarkColumns(values);
  return values;
}
