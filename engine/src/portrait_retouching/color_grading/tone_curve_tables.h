// The tone curves as 256-entry tables: a point curve by monotone cubic interpolation, and the
// parametric region curve from its four sliders. The GPU parameter builder takes the same tables.
#pragma once

#include <array>
#include <span>

#include "portrait_retouching/params/curve_defaults.h"

namespace engine {

// Entry i is the output for input level i/255.
using CurveTable = std::array<float, 256>;

CurveTable identity_curve_table();

// Identity for fewer than two points after sorting and merging points within 1e-6 in x (a table of
// zeros would black a channel out).
CurveTable curve_points_to_lut(std::span<const CurvePoint> points);

struct ToneRegionSliders {
  float highlights = 0.0f;
  float lights = 0.0f;
  float darks = 0.0f;
  float shadows = 0.0f;
};

// The input lifted by the four region bells, with soft limits at both ends (the ends are softened even
// with every slider at 0).
CurveTable tone_region_lut(const ToneRegionSliders& sliders);

// Linear interpolation in the table at clamp(v, 0, 1).
float curve_table_lookup(const CurveTable& table, float v);

}  // namespace engine
