/*
 * Rebuilds an adjustment state from a pr_presets row by walking the field table and choosing a
 * reader by each field's kind. The state stays writable until the body-skin rule has been applied,
 * and only then goes into the preset as a const pointer.
 */
#include "portrait_retouch/data/pr_preset.h"

#include <cmath>

#include "data/record_row.h"
#include "portrait_retouch/data/pr_adjust_field_table.h"
#include "portrait_retouch/data/pr_adjust_resets.h"
#include "portrait_retouch/data/pr_decimal_text.h"

namespace {

const QString& columnOf(const PrFieldInfo& field) {
  // The column names are converted once and kept in table order; fields without a preset column
  // keep an empty slot so that positions still match.
  static const auto names = [] {
    std::array<QString, kPrFieldCount> out;
    for (std::size_t i = 0; i < kPrFieldCount; ++i) {
      if (prAdjustFields()[i].presetColumn) out[i] = QString::fromLatin1(prAdjustFields()[i].presetColumn);
    }
    return out;
  }();
  // The index comes from the field's address, so the argument must be an element of
  // prAdjustFields() itself, never a copy.
  return names[static_cast<std::size_t>(&field - prAdjustFields().data())];
}

bool readFlag(const RecordRowReader& reader, const PrFieldInfo& field) {
  const QString& column = columnOf(field);
  if (field.presetFlagRead == PrPresetFlagRead::OnlyOneIsTrue) return reader.flagIsOne(column);
  return !reader.has(column) || reader.flagNotZero(column);
}

void readField(const RecordRowReader& reader, const PrFieldInfo& field, PrAdjustState& state) {
  const QString& column = columnOf(field);
  switch (field.kind) {
    case PrFieldKind::Real:
      state.*field.real = reader.optionalReal(column).value_or(field.defaultValue);
      break;
    case PrFieldKind::Integer:
      // The column is read as a real and cut toward zero, so 2.9 gives 2 and -2.9 gives -2.
      state.*field.integer = static_cast<std::int64_t>(std::trunc(reader.optionalReal(column).value_or(0.0)));
      break;
    case PrFieldKind::Flag:
      state.*field.flag = readFlag(reader, field);
      break;
    case PrFieldKind::Points:
      state.*field.points = prParsePresetPoints(reader.optionalText(column));
      break;
  }
}

}  // namespace

PrPoints prParsePresetPoints(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return prIdentityCurve();
  std::vector<double> numbers;
  for (QStringView piece : QStringView(*text).split(u',')) {
    const std::optional<double> number = prParseDecimal(piece);
    // One bad piece discards the whole list: "0,0,1," ends in an empty piece and so gives the
    // identity curve.
    if (!number) return prIdentityCurve();
    numbers.push_back(*number);
  }
  return std::make_shared<const std::vector<double>>(std::move(numbers));
}

PrPreset PrPreset::fromMap(const RecordRow& row) {
  const RecordRowReader reader(row, QStringLiteral("PrPreset"));
  PrPreset preset;
  preset.id = reader.requiredInt(QStringLiteral("id"));
  preset.name = reader.requiredText(QStringLiteral("name"));
  // Starting from the initial state gives fields without a preset column their defaults.
  auto state = std::make_shared<PrAdjustState>(*PrAdjustState::initial());
  for (const PrFieldInfo& field : prAdjustFields()) {
    if (field.presetColumn) readField(reader, field, *state);
  }
  // The value is dropped, but the call still makes a row with an unusable created_at fail.
  reader.requiredInt(QStringLiteral("created_at"));
  // Has to follow the loop, which could otherwise overwrite the body degrees with stored ones.
  prMakeBodySkinFollowFace(*state);
  preset.state = std::move(state);
  return preset;
}

PrPreset PrPreset::fromMap(const QVariantMap& row) { return fromMap(MapRecordRow(row)); }
