/*
 * Answers whether parts of a state are still at their defaults by scanning the field table, and
 * builds edited copies by expanding the field list. The named checks share one helper and differ
 * only in the modules they pass to it.
 */
#include "portrait_retouch/data/pr_adjust_state.h"

#include <algorithm>
#include <initializer_list>

#include "portrait_retouch/data/pr_adjust_field_table.h"

namespace {

// A field outside the listed modules passes without being read, so {Hsl} tests only the Hsl fields
// and an empty list gives true.
bool modulesDefault(const PrAdjustState& state, std::initializer_list<PrModule> modules) {
  return std::ranges::all_of(prAdjustFields(), [&](const PrFieldInfo& field) {
    return std::ranges::find(modules, field.module) == modules.end() || prFieldIsDefault(state, field);
  });
}

template <class T>
void applyChange(T& field, const std::optional<T>& change) {
  if (change) field = *change;
}

}  // namespace

// A function-local static exists from its first use, so initial() can build its default curves
// whatever the order of static initialization.
const PrPoints& prIdentityCurve() {
  static const PrPoints identity = std::make_shared<const std::vector<double>>(std::vector<double>{0.0, 0.0, 1.0, 1.0});
  return identity;
}

const PrAdjustStatePtr& PrAdjustState::initial() {
  static const PrAdjustStatePtr state = std::make_shared<const PrAdjustState>();
  return state;
}

#define PR_APPLY_CHANGE(kind, name, ...) applyChange(next->name, changes.name);
PrAdjustStatePtr PrAdjustState::copyWith(const PrAdjustChanges& changes) const {
  auto next = std::make_shared<PrAdjustState>(*this);
  // Expands to one applyChange per field. Copying the state copies curve pointers, not their
  // lists, so unedited curves stay shared.
  PR_ADJUST_FIELDS(PR_APPLY_CHANGE)
  return next;
}
#undef PR_APPLY_CHANGE

bool PrAdjustState::isModuleDefault(PrModule module) const { return modulesDefault(*this, {module}); }

bool PrAdjustState::isSameAsInitial() const {
  return std::ranges::all_of(prAdjustFields(),
                             [this](const PrFieldInfo& field) { return prFieldIsDefault(*this, field); });
}

bool PrAdjustState::isSkinDefault() const { return isModuleDefault(PrModule::Skin); }
bool PrAdjustState::isFaceDefault() const { return isModuleDefault(PrModule::Face); }
bool PrAdjustState::isCurveDefault() const {
  return modulesDefault(*this, {PrModule::ParametricCurve, PrModule::PointCurves});
}
bool PrAdjustState::isHslDefault() const { return isModuleDefault(PrModule::Hsl); }

bool PrAdjustState::isColorAdjustModulesDefault() const {
  // Skin, Face, RetouchDetail, Body, Hair and Crop are left out; a new colour module counts here
  // only once it is listed.
  return modulesDefault(*this, {PrModule::WhiteBalance, PrModule::Tone, PrModule::ParametricCurve,
                                PrModule::PointCurves, PrModule::Hsl, PrModule::ColorGrading, PrModule::ColorEditor,
                                PrModule::Detail, PrModule::Grain, PrModule::Lens, PrModule::Calibration});
}

bool prSameList(const std::vector<double>& a, const std::vector<double>& b) {
  // The size test must come first, since this form of std::equal reads as many elements from b as
  // a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}
