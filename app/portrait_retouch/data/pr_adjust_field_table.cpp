/*
 * Turns the PR_ADJUST_FIELDS rows into constant PrFieldInfo entries, through which code can test,
 * compare, reset or copy a field of a PrAdjustState without naming it. Each entry carries the
 * member pointers for its field's type and leaves the others null; the functions at the end switch
 * on the kind to pick the matching one. Two lookup arrays order the same entries by record index
 * and by wire position, pointing into the one table.
 */
#include "portrait_retouch/data/pr_adjust_field_table.h"

namespace {

// The overload is chosen by the member's declared type, not by the row's kind, so the two must
// agree: otherwise the pointer that the kind selects later stays null.
constexpr PrFieldInfo withMembers(PrFieldInfo info, double PrAdjustState::*member,
                                  std::optional<double> PrAdjustChanges::*change) {
  info.real = member;
  info.realChange = change;
  return info;
}
constexpr PrFieldInfo withMembers(PrFieldInfo info, std::int64_t PrAdjustState::*member,
                                  std::optional<std::int64_t> PrAdjustChanges::*change) {
  info.integer = member;
  info.integerChange = change;
  return info;
}
constexpr PrFieldInfo withMembers(PrFieldInfo info, bool PrAdjustState::*member,
                                  std::optional<bool> PrAdjustChanges::*change) {
  info.flag = member;
  info.flagChange = change;
  return info;
}
constexpr PrFieldInfo withMembers(PrFieldInfo info, PrPoints PrAdjustState::*member,
                                  std::optional<PrPoints> PrAdjustChanges::*change) {
  info.points = member;
  info.pointsChange = change;
  return info;
}

#define PR_FIELD_INFO(kind, name, value, module, column, flagRead, record, wire, sidecar)                        \
  withMembers(PrFieldInfo{PrFieldKind::kind, #name, value, PrModule::module, column, PrPresetFlagRead::flagRead, \
                          record, wire, sidecar},                                                                \
              &PrAdjustState::name, &PrAdjustChanges::name),

// More rows than kPrFieldCount do not compile, but fewer would leave zeroed entries at the end, so
// the count must change with the table.
constexpr std::array<PrFieldInfo, kPrFieldCount> kFields{PR_ADJUST_FIELDS(PR_FIELD_INFO)};
#undef PR_FIELD_INFO

std::array<const PrFieldInfo*, kPrRecordValueCount> byPosition(int PrFieldInfo::*position) {
  std::array<const PrFieldInfo*, kPrRecordValueCount> out{};
  for (const PrFieldInfo& field : kFields) {
    // Positions start at 1, and 0 means absent. skinWhiteningDegree, with record index 6 and wire
    // position 8, lands in slot 5 of one array and slot 7 of the other. at() throws for a position
    // above 166, and a gap in the numbering leaves nullptr in its slot.
    if (field.*position > 0) out.at(static_cast<std::size_t>(field.*position - 1)) = &field;
  }
  return out;
}

}  // namespace

std::span<const PrFieldInfo, kPrFieldCount> prAdjustFields() { return kFields; }

const std::array<const PrFieldInfo*, kPrRecordValueCount>& prRecordFields() {
  static const auto fields = byPosition(&PrFieldInfo::recordIndex);
  return fields;
}

const std::array<const PrFieldInfo*, kPrRecordValueCount>& prWireFields() {
  static const auto fields = byPosition(&PrFieldInfo::wirePosition);
  return fields;
}

bool prFieldIsDefault(const PrAdjustState& state, const PrFieldInfo& field) {
  switch (field.kind) {
    case PrFieldKind::Real:
      return state.*field.real == field.defaultValue;
    case PrFieldKind::Integer:
      // Compared as double, the type of defaultValue, which is exact for magnitudes up to 2^53.
      return static_cast<double>(state.*field.integer) == field.defaultValue;
    case PrFieldKind::Flag:
      return state.*field.flag == (field.defaultValue != 0);
    case PrFieldKind::Points:
      return prSameList(*(state.*field.points), *prIdentityCurve());
  }
  return false;
}

bool prFieldsEqual(const PrAdjustState& a, const PrAdjustState& b, const PrFieldInfo& field) {
  switch (field.kind) {
    case PrFieldKind::Real:
      return a.*field.real == b.*field.real;
    case PrFieldKind::Integer:
      return a.*field.integer == b.*field.integer;
    case PrFieldKind::Flag:
      return a.*field.flag == b.*field.flag;
    case PrFieldKind::Points:
      return prSameList(*(a.*field.points), *(b.*field.points));
  }
  return false;
}

void prSetFieldDefault(PrAdjustState& state, const PrFieldInfo& field) {
  switch (field.kind) {
    case PrFieldKind::Real:
      state.*field.real = field.defaultValue;
      break;
    case PrFieldKind::Integer:
      state.*field.integer = static_cast<std::int64_t>(field.defaultValue);
      break;
    case PrFieldKind::Flag:
      state.*field.flag = field.defaultValue != 0;
      break;
    case PrFieldKind::Points:
      state.*field.points = prIdentityCurve();
      break;
  }
}

// The kind is taken from `written` alone, and `read` must share it, as its pointers for other
// kinds are null. The two may be different fields, for instance cheekboneLeft read into
// cheekboneRight.
void prCopyFieldValue(PrAdjustState& to, const PrFieldInfo& written, const PrAdjustState& from, const PrFieldInfo& read) {
  switch (written.kind) {
    case PrFieldKind::Real:
      to.*written.real = from.*read.real;
      break;
    case PrFieldKind::Integer:
      to.*written.integer = from.*read.integer;
      break;
    case PrFieldKind::Flag:
      to.*written.flag = from.*read.flag;
      break;
    case PrFieldKind::Points:
      to.*written.points = from.*read.points;
      break;
  }
}
