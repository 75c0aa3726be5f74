// The engine's view of a state: its 166 record values (fields 1 to 179 less the link flags), compared to
// decide whether a preview must be rendered again, and put into the engine calls' value run.
#pragma once

#include <bridge/records/retouch.h>

#include <array>
#include <cstdint>
#include <memory>

#include "app_export.h"
#include "portrait_retouch/data/pr_adjust_field_table.h"
#include "portrait_retouch/data/pr_adjust_state.h"

class APP_EXPORT PrRetouchParams {
 public:
  // The state's values unchanged; link flags and crop are left out.
  static PrRetouchParams fromState(const PrAdjustState& state);
  // The record of the initial state.
  static const PrRetouchParams& defaults();

  // Equal everywhere (exact; NaN never equals).
  bool sameValues(const PrRetouchParams& other) const;
  // Equal everywhere but the tone curve (the parametric curve and the five point lists).
  bool sameNonCurveValues(const PrRetouchParams& other) const;

  // The value at a record index (1..166), as a double; a curve has none.
  double value(int recordIndex) const;
  const std::vector<double>& points(int recordIndex) const;

  // The run the engine calls carry, in wire order, with skinWhiteningDegree scaled for sending.
  bridge::RetouchValueRun toValueRun() const;

 private:
  explicit PrRetouchParams(PrAdjustStatePtr values) : _values(std::move(values)) {}
  bool sameAt(const PrFieldInfo& field, const PrRetouchParams& other) const;

  // A private copy whose link flags and crop are at their defaults, so it holds exactly the record's values.
  PrAdjustStatePtr _values;
};

// The engine's scale of skin whitening: it is sent as a fifth of the slider value.
APP_EXPORT double prSentSkinWhitening(double skinWhiteningDegree);
