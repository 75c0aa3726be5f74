/*
 * Keeps a state's values as the engine sees them, compares two such sets and fills the value run
 * for engine calls. The field table drives it all: each entry gives a kind and a member pointer,
 * so loops reach values without naming them. fromState first resets what lies outside the record;
 * comparisons and single reads then use record order, while toValueRun uses wire order.
 */
#include "portrait_retouch/data/pr_retouch_params.h"

#include <bridge/field_refs.h>

#include <stdexcept>
#include <type_traits>

namespace {

bool inToneCurve(const PrFieldInfo& field) {
  return field.module == PrModule::ParametricCurve || field.module == PrModule::PointCurves;
}

// Sends one value of the run: `field` is the state field at that wire position.
template <class Slot>
void sendValue(Slot& slot, const PrFieldInfo& field, const PrAdjustState& state) {
  // The slot's type decides which member pointer is read, so the table's wire order must match the
  // run's fields in kind. The bool case has to precede the integral one, because bool is integral
  // too.
  if constexpr (std::is_same_v<Slot, std::vector<float>>) {
    const std::vector<double>& points = *(state.*field.points);
    slot.assign(points.begin(), points.end());
  } else if constexpr (std::is_same_v<Slot, bool>) {
    slot = state.*field.flag;
  } else if constexpr (std::is_integral_v<Slot>) {
    slot = static_cast<Slot>(state.*field.integer);
  } else {
    const double value = state.*field.real;
    // The field is recognised by its member pointer. The stored degree stays unscaled: for 50,
    // value() returns 50 and the run carries 10.
    slot = static_cast<float>(field.real == &PrAdjustState::skinWhiteningDegree ? prSentSkinWhitening(value) : value);
  }
}

}  // namespace

double prSentSkinWhitening(double skinWhiteningDegree) { return 0.2 * skinWhiteningDegree; }

PrRetouchParams PrRetouchParams::fromState(const PrAdjustState& state) {
  auto values = std::make_shared<PrAdjustState>(state);
  for (const PrFieldInfo& field : prAdjustFields()) {
    // Record index 0 marks a field outside the record. Resetting it lets two states that differ
    // only there hold the same values.
    if (field.recordIndex == 0) prSetFieldDefault(*values, field);
  }
  return PrRetouchParams(std::move(values));
}

const PrRetouchParams& PrRetouchParams::defaults() {
  static const PrRetouchParams params = fromState(*PrAdjustState::initial());
  return params;
}

bool PrRetouchParams::sameAt(const PrFieldInfo& field, const PrRetouchParams& other) const {
  return prFieldsEqual(*_values, *other._values, field);
}

bool PrRetouchParams::sameNonCurveValues(const PrRetouchParams& other) const {
  for (const PrFieldInfo* field : prRecordFields()) {
    if (!inToneCurve(*field) && !sameAt(*field, other)) return false;
  }
  return true;
}

bool PrRetouchParams::sameValues(const PrRetouchParams& other) const {
  if (!sameNonCurveValues(other)) return false;
  // The first pass covered the other fields, so only the curves are left to compare.
  for (const PrFieldInfo* field : prRecordFields()) {
    if (inToneCurve(*field) && !sameAt(*field, other)) return false;
  }
  return true;
}

double PrRetouchParams::value(int recordIndex) const {
  // Indexes start at 1, so 1 reads element 0. Index 0 wraps to a huge position, and at() throws
  // for it as for one past the end.
  const PrFieldInfo& field = *prRecordFields().at(static_cast<std::size_t>(recordIndex - 1));
  switch (field.kind) {
    case PrFieldKind::Real:
      return _values.get()->*field.real;
    case PrFieldKind::Integer:
      return static_cast<double>(_values.get()->*field.integer);
    case PrFieldKind::Flag:
      return (_values.get()->*field.flag) ? 1.0 : 0.0;
    case PrFieldKind::Points:
      break;
  }
  throw std::invalid_argument("a point curve has no single value");
}

const std::vector<double>& PrRetouchParams::points(int recordIndex) const {
  const PrFieldInfo& field = *prRecordFields().at(static_cast<std::size_t>(recordIndex - 1));
  if (field.kind != PrFieldKind::Points) throw std::invalid_argument("not a point curve");
  return *(_values.get()->*field.points);
}

bridge::RetouchValueRun PrRetouchParams::toValueRun() const {
  bridge::RetouchValueRun run;
  const auto& wire = prWireFields();
  bridge::apply_fields(
      [&](auto&... slots) {
        // A comma fold runs left to right, so position++ pairs each slot with the wire field of
        // the same position.
        std::size_t position = 0;
        (sendValue(slots, *wire[position++], *_values), ...);
      },
      bridge::RetouchValueRun::fields(run));
  return run;
}
