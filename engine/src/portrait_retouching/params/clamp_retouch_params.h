// Brings every retouch value into its range before any stage reads it, and the curve predicates that
// let the grading skip its curve work.
#pragma once

#include "portrait_retouching/params/retouch_params.h"

namespace engine {

// In place. Hues wrap into [0, 360); the three curve splits stay ordered at least 0.05 apart; point
// coordinates go to 0..1; the preset index counts as signed. A NaN takes the default set's value of its
// field (a NaN point coordinate 0), so no stage and no comparison ever sees one.
void clamp_retouch_params(RetouchParams& params);

// The four zone amounts below 1e-5 in magnitude and every point list the identity; splits not read.
bool curves_are_identity(const RetouchParams& params);

}  // namespace engine
