/*
 * Builds the starting curves and reduces any point list to knots with distinct, rising x. The
 * identity test uses that reduction only to find lists with too few knots, then compares the
 * points as given.
 */
#include "portrait_retouching/params/curve_defaults.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kIdentityTolerance = 1e-5f;
}  // namespace

CurvePoints identity_curve_points() { return {{0.0f, 0.0f}, {1.0f, 1.0f}}; }

CurveSection default_identity_curves() {
  CurveSection section;
  for (CurvePoints* curve : {&section.rgb, &section.red, &section.green, &section.blue, &section.luma}) {
    *curve = identity_curve_points();
  }
  section.shadow_split = 0.25f;
  section.midtone_split = 0.5f;
  section.highlight_split = 0.75f;
  return section;
}

CurvePoints curve_knots(std::span<const CurvePoint> points) {
  CurvePoints sorted(points.begin(), points.end());
  // Stability lets the first given of several points with equal x survive the pass below. No x may
  // be NaN, or the comparison is no longer a valid ordering.
  std::stable_sort(sorted.begin(), sorted.end(), [](const CurvePoint& a, const CurvePoint& b) { return a.x < b.x; });
  CurvePoints knots;
  for (const CurvePoint& p : sorted) {
    // Measured from the last kept knot, not the previous point: x of 0, 0.8e-6 and 1.6e-6 keeps
    // the first and third.
    if (knots.empty() || std::fabs(p.x - knots.back().x) > 1e-6f) knots.push_back(p);
  }
  return knots;
}

bool is_identity_curve(std::span<const CurvePoint> points) {
  if (curve_knots(points).size() < 2) return true;
  if (points.size() != 2) return false;
  const CurvePoint first = points[0];
  const CurvePoint last = points[1];
  return std::fabs(first.x) < kIdentityTolerance && std::fabs(first.y) < kIdentityTolerance &&
         std::fabs(last.x - 1.0f) < kIdentityTolerance && std::fabs(last.y - 1.0f) < kIdentityTolerance;
}

}  // namespace engine
