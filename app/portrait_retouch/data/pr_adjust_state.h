// One photo's retouch adjustments: 187 fields in 17 modules (pr_adjust_fields.h). A state is never
// changed once built; it travels as PrAdjustStatePtr, whose identity the panels compare, and every edit
// makes a new one with copyWith. The state clamps nothing: stored values come back as stored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "portrait_retouch/data/pr_adjust_fields.h"

// A point curve as a flat x0, y0, x1, y1, ... list; shared between states and never written to.
using PrPoints = std::shared_ptr<const std::vector<double>>;

enum class PrFieldKind { Real, Integer, Flag, Points };
enum class PrModule {
  Skin,
  Face,
  RetouchDetail,
  Body,
  Hair,
  WhiteBalance,
  Tone,
  ParametricCurve,
  PointCurves,
  Hsl,
  ColorGrading,
  ColorEditor,
  Detail,
  Grain,
  Lens,
  Calibration,
  Crop,
};
inline constexpr std::size_t kPrModuleCount = 17;
// How a preset row's flag reads back: older rows hold NULL or other integers in some of these columns.
enum class PrPresetFlagRead { NotAFlag, OnlyOneIsTrue, OnlyZeroIsFalse };

template <PrFieldKind>
struct PrFieldValueType;
template <>
struct PrFieldValueType<PrFieldKind::Real> {
  using type = double;
};
template <>
struct PrFieldValueType<PrFieldKind::Integer> {
  using type = std::int64_t;
};
template <>
struct PrFieldValueType<PrFieldKind::Flag> {
  using type = bool;
};
template <>
struct PrFieldValueType<PrFieldKind::Points> {
  using type = PrPoints;
};

// The identity curve [0, 0, 1, 1]: one list that every initial curve shares.
APP_EXPORT const PrPoints& prIdentityCurve();

struct PrAdjustState;
using PrAdjustStatePtr = std::shared_ptr<const PrAdjustState>;
struct PrAdjustChanges;

#define PR_DECLARE_FIELD(kind, name, value, ...) \
  PrFieldValueType<PrFieldKind::kind>::type name = prInitialValue<PrFieldKind::kind>(value);

template <PrFieldKind Kind>
typename PrFieldValueType<Kind>::type prInitialValue(double value) {
  if constexpr (Kind == PrFieldKind::Points) {
    return prIdentityCurve();
  } else {
    return static_cast<typename PrFieldValueType<Kind>::type>(value);
  }
}

struct APP_EXPORT PrAdjustState {
  PR_ADJUST_FIELDS(PR_DECLARE_FIELD)

  // The shared state of an unedited photo.
  static const PrAdjustStatePtr& initial();

  // A new state: the changes applied to a copy of this one (a field not named keeps its value).
  PrAdjustStatePtr copyWith(const PrAdjustChanges& changes) const;

  // Exact comparisons with the defaults (no tolerance: NaN is never default, -0.0 is).
  bool isSameAsInitial() const;
  bool isSkinDefault() const;
  bool isFaceDefault() const;
  bool isColorAdjustModulesDefault() const;
  bool isCurveDefault() const;
  bool isHslDefault() const;
  bool isModuleDefault(PrModule module) const;
};

#undef PR_DECLARE_FIELD

#define PR_DECLARE_CHANGE(kind, name, ...) std::optional<PrFieldValueType<PrFieldKind::kind>::type> name = std::nullopt;
// The fields one edit sets; the others keep their values.
struct PrAdjustChanges {
  PR_ADJUST_FIELDS(PR_DECLARE_CHANGE)
};
#undef PR_DECLARE_CHANGE

// Two curves with the same length and exactly equal elements.
APP_EXPORT bool prSameList(const std::vector<double>& a, const std::vector<double>& b);
