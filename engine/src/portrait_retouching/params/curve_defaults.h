// The tone curves' control points and the curve section's initial values.
#pragma once

#include <span>
#include <vector>

namespace engine {

struct CurvePoint {
  float x = 0.0f;
  float y = 0.0f;
  bool operator==(const CurvePoint&) const = default;
};

using CurvePoints = std::vector<CurvePoint>;

// The curve section of the retouch values: five point curves, the four zone amounts, the three splits.
struct CurveSection {
  CurvePoints rgb;
  CurvePoints red;
  CurvePoints green;
  CurvePoints blue;
  CurvePoints luma;
  float shadows = 0.0f;
  float darks = 0.0f;
  float lights = 0.0f;
  float highlights = 0.0f;
  float shadow_split = 0.0f;
  float midtone_split = 0.0f;
  float highlight_split = 0.0f;
  bool operator==(const CurveSection&) const = default;
};

// (0, 0) and (1, 1).
CurvePoints identity_curve_points();

// Every curve the identity, zone amounts 0, splits 0.25, 0.5 and 0.75.
CurveSection default_identity_curves();

// The points sorted by x (stable), every point within 1e-6 in x of the last kept one dropped: the knots
// the curve's table is drawn through.
CurvePoints curve_knots(std::span<const CurvePoint> points);

// A list whose table is the identity by construction: fewer than two knots (the table falls back to the
// identity), or exactly two points within 1e-5 of (0, 0) and (1, 1) coordinate by coordinate. A longer
// list that draws the same line is not the identity: the grading skips its curve work only on these forms.
bool is_identity_curve(std::span<const CurvePoint> points);

}  // namespace engine
