// The field table as values, for code that walks a state field by field.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "app_export.h"
#include "portrait_retouch/data/pr_adjust_state.h"

struct PrFieldInfo {
  PrFieldKind kind;
  const char* name;
  double defaultValue;  // Real, Integer and Flag (1 or 0); a curve defaults to prIdentityCurve()
  PrModule module;
  const char* presetColumn;  // nullptr: never stored in a preset
  PrPresetFlagRead presetFlagRead;
  int recordIndex;      // 0: not in the engine record
  int wirePosition;     // 0: not sent
  int sidecarPosition;  // 1..187
  double PrAdjustState::*real = nullptr;
  std::int64_t PrAdjustState::*integer = nullptr;
  bool PrAdjustState::*flag = nullptr;
  PrPoints PrAdjustState::*points = nullptr;
  std::optional<double> PrAdjustChanges::*realChange = nullptr;
  std::optional<std::int64_t> PrAdjustChanges::*integerChange = nullptr;
  std::optional<bool> PrAdjustChanges::*flagChange = nullptr;
  std::optional<PrPoints> PrAdjustChanges::*pointsChange = nullptr;
};

inline constexpr std::size_t kPrFieldCount = 187;
inline constexpr std::size_t kPrRecordValueCount = 166;

// In declaration order.
APP_EXPORT std::span<const PrFieldInfo, kPrFieldCount> prAdjustFields();
// The record's fields by record index - 1, and the sent values by wire position - 1.
APP_EXPORT const std::array<const PrFieldInfo*, kPrRecordValueCount>& prRecordFields();
APP_EXPORT const std::array<const PrFieldInfo*, kPrRecordValueCount>& prWireFields();
// Whether the field holds its default (exact: NaN never does).
APP_EXPORT bool prFieldIsDefault(const PrAdjustState& state, const PrFieldInfo& field);
// Whether two states hold the same value in the field (exact: NaN never does).
APP_EXPORT bool prFieldsEqual(const PrAdjustState& a, const PrAdjustState& b, const PrFieldInfo& field);
// Puts the field's default into the state.
APP_EXPORT void prSetFieldDefault(PrAdjustState& state, const PrFieldInfo& field);
// Puts `from`'s value of the field `read` into `to`'s field `written` (both of one kind).
APP_EXPORT void prCopyFieldValue(PrAdjustState& to, const PrFieldInfo& written, const PrAdjustState& from,
                                 const PrFieldInfo& read);
