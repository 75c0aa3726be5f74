/*
 * Turns curve settings into 256-entry tables, and pairs of tables into a closed outline. A point
 * list is sorted and merged, given limited tangents, then evaluated entry by entry, each stage
 * relying on what the one before guarantees. Zone amounts take another route: bells are added to
 * the identity without clamping, the sum is clamped into a table, and the places where it meets 1
 * or 0 are redrawn as smooth bends. The only state kept between calls is the set of bell maxima,
 * filled on first use.
 */
#include "portrait_retouch/page/painters/pr_curve_tables.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr double kDuplicateGap = 1e-6;
constexpr double kFlatGap = 1e-8;
constexpr int kBlendHalfWidth = 30;

// The limits from and to lie on the 0..1 input axis, while centre is a fraction of that span: the
// third zone's 0.8 sits at 0.15 + 0.8 * 0.85 = 0.83. An amount of 1 lifts the output by about
// weight at the bell's peak.
struct Zone {
  double from;
  double to;
  double centre;
  double weight;
};
// The order is the zone index that zoneAmounts and prStateWithZone also use, so the three must
// change together.
constexpr std::array<Zone, 4> kZones{{
    {0.0, 0.45, 0.2, 0.126},
    {0.0, 0.85, 0.2, 0.238},
    {0.15, 1.0, 0.8, 0.238},
    {0.55, 1.0, 0.8, 0.126},
}};

double clamp01(double v) { return std::min(std::max(v, 0.0), 1.0); }

// The slopes m0 and m1 are per unit of x; h, the segment's width, converts them to the 0..1 range
// of t.
double hermite(double t, double y0, double m0, double y1, double m1, double h) {
  const double t2 = t * t;
  const double t3 = t2 * t;
  return (2 * t3 - 3 * t2 + 1) * y0 + (t3 - 2 * t2 + t) * h * m0 + (-2 * t3 + 3 * t2) * y1 + (t3 - t2) * h * m1;
}

std::vector<std::pair<double, double>> sortedDistinctPoints(const std::vector<double>& flat) {
  std::vector<std::pair<double, double>> pts;
  // A last x without its y is dropped.
  for (std::size_t i = 0; i + 1 < flat.size(); i += 2) pts.emplace_back(flat[i], flat[i + 1]);
  std::stable_sort(pts.begin(), pts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Walking backwards keeps the indices still to visit valid after an erase. Of two points at the
  // same x the one listed first survives, because the sort is stable and the later one is erased.
  for (std::size_t k = pts.size(); k-- > 1;) {
    if (pts[k].first - pts[k - 1].first < kDuplicateGap) pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(k));
  }
  return pts;
}

// Needs at least two points sorted by x, since it reads d[0] and d[n - 2]. Starts from averaged
// secant slopes and then shrinks them, in the Fritsch-Carlson manner, so that the cubic does not
// overshoot between its points.
std::vector<double> limitedTangents(const std::vector<std::pair<double, double>>& pts) {
  const std::size_t n = pts.size();
  std::vector<double> d(n - 1);
  for (std::size_t k = 0; k + 1 < n; ++k) {
    const double dx = pts[k + 1].first - pts[k].first;
    d[k] = std::abs(dx) < kFlatGap ? 0.0 : (pts[k + 1].second - pts[k].second) / dx;
  }
  std::vector<double> m(n);
  m[0] = d[0];
  m[n - 1] = d[n - 2];
  // Where the slopes on both sides differ in sign or one is zero, the point is a peak, a dip or
  // the edge of a flat run; a zero tangent keeps the curve from passing beyond it.
  for (std::size_t k = 1; k + 1 < n; ++k) m[k] = d[k - 1] * d[k] > 0 ? (d[k - 1] + d[k]) / 2 : 0.0;
  for (std::size_t k = 0; k + 1 < n; ++k) {
    if (std::abs(d[k]) < kFlatGap) {
      m[k] = 0;
      m[k + 1] = 0;
      continue;
    }
    const double a = m[k] / d[k];
    const double b = m[k + 1] / d[k];
    const double s = a * a + b * b;
    // Keeps (a, b) inside a circle of radius 3. With secants 1 and 9 the middle tangent is 5, so
    // the first segment has a = 1, b = 5, s = 26; tau is about 0.59 and the tangents become 0.59
    // and 2.94. Tangents only shrink here, so a later segment cannot push an earlier one out of
    // the circle.
    if (s > 9) {
      const double tau = 3 / std::sqrt(s);
      m[k] = tau * a * d[k];
      m[k + 1] = tau * b * d[k];
    }
  }
  return m;
}

double splineAt(const std::vector<std::pair<double, double>>& pts, const std::vector<double>& m, double x) {
  const std::size_t n = pts.size();
  if (x <= pts[0].first) return pts[0].second;
  if (x >= pts[n - 1].first) return pts[n - 1].second;
  // Finds the last segment starting at or before x: with points at 0, 0.4 and 1, x = 0.3 steps
  // from k = 1 to k = 0.
  std::size_t k = n - 2;
  while (k > 0 && pts[k].first > x) --k;
  const double h = pts[k + 1].first - pts[k].first;
  if (h < kFlatGap) return pts[k].second;
  const double t = (x - pts[k].first) / h;
  return clamp01(hermite(t, pts[k].second, m[k], pts[k + 1].second, m[k + 1], h));
}

// The sine brings the Gaussian down to zero at both ends of the zone, so a zone joins the rest
// without a jump. It also moves the peak off centre and below 1, which is why callers divide by
// prZoneBellMax.
double bell(double u, double centre) {
  if (u <= 0 || u >= 1) return 0;
  const double z = (u - centre) / 0.6;
  return std::exp(-z * z) * std::sin(std::numbers::pi * u);
}

// Central difference in output per unit of x; i must be 1..254. On the identity it gives 2 / 255 *
// 0.5 * 255 = 1.
double slopeAt(const std::array<double, kPrLutSize>& raw, int i) {
  return (raw[i + 1] - raw[i - 1]) * 0.5 * 255;
}

// Replaces the corner where the sum first reaches 1 with a cubic that leaves the raw curve at its
// own slope and arrives at 1 level. A crossing at entry 200 redraws 170..230. The identity first
// reaches 1 at entry 255 and is left alone, as is a curve that never gets there.
void blendShoulder(const PrLut& raw, PrLut& table) {
  const auto it = std::find_if(raw.begin(), raw.end(), [](double v) { return v >= 1; });
  const int k = static_cast<int>(it - raw.begin());
  if (k <= 0 || k >= 255) return;
  const int s = std::max(k - kBlendHalfWidth, 0);
  const int e = std::min(k + kBlendHalfWidth, 255);
  const double xs = s / 255.0;
  const double xe = e / 255.0;
  const double p = clamp01(raw[s]);
  // Entry 0 has no left neighbour, so it takes a one-sided slope.
  const double q = std::min(std::max(s > 0 ? slopeAt(raw, s) : (raw[1] - raw[0]) * 255, 0.0), 10.0);
  for (int i = s; i <= e; ++i) {
    const double t = (i / 255.0 - xs) / (xe - xs);
    table[i] = t >= 1 ? 1.0 : clamp01(hermite(t, p, q, 1.0, 0.0, xe - xs));
  }
}

// The mirror case at the dark end: starts level at 0 and meets the raw curve at e with its slope.
// The identity's first positive entry is 1, so it returns early.
void blendToe(const PrLut& raw, PrLut& table) {
  const auto it = std::find_if(raw.begin(), raw.end(), [](double v) { return v > 0; });
  const int k = static_cast<int>(it - raw.begin());
  if (k <= 1 || k >= 255) return;
  const int s = std::max(k - kBlendHalfWidth, 0);
  const int e = std::min(k + kBlendHalfWidth, 255);
  const double g = e / 255.0 - s / 255.0;
  const double p = clamp01(raw[e]);
  const double q = std::min(std::max(e < 255 ? slopeAt(raw, e) : 0.0, 0.0), 10.0);
  for (int i = s; i <= e; ++i) {
    const double t = g > 0 ? (i / 255.0 - s / 255.0) / g : 0.0;
    if (t <= 0) {
      table[i] = 0;
    } else if (t >= 1) {
      table[i] = p;
    } else {
      const double t2 = t * t;
      const double t3 = t2 * t;
      table[i] = clamp01((3 * t2 - 2 * t3) * p + (t3 - t2) * q * g);
    }
  }
}

PrLut parametricLut(const std::array<double, 4>& amounts) {
  // A shortcut only: with zero amounts the full path yields the same identity, as neither blend
  // applies.
  if (std::all_of(amounts.begin(), amounts.end(), [](double a) { return a == 0; })) return prIdentityLut();
  // The maxima depend only on the fixed zone centres: computed once.
  static const std::array<double, 4> maxima = [] {
    std::array<double, 4> values{};
    for (std::size_t z = 0; z < kZones.size(); ++z) values[z] = prZoneBellMax(kZones[z].centre);
    return values;
  }();
  PrLut raw{};
  for (int i = 0; i < kPrLutSize; ++i) {
    const double x = i / 255.0;
    double v = x;
    for (std::size_t z = 0; z < kZones.size(); ++z) {
      const Zone& zone = kZones[z];
      const double u = (x - zone.from) / (zone.to - zone.from);
      const double g = maxima[z] > 0 ? bell(u, zone.centre) / maxima[z] : 0.0;
      v += zone.weight * amounts[z] * g;
    }
    raw[i] = v;
  }
  PrLut table{};
  // The blends overwrite just their own window, so the table must be filled first. They take
  // slopes from raw because clamping flattens them; where the windows overlap, the toe wins.
  std::transform(raw.begin(), raw.end(), table.begin(), clamp01);
  blendShoulder(raw, table);
  blendToe(raw, table);
  return table;
}

std::array<double, 4> zoneAmounts(const PrAdjustState& state) {
  return {state.curveShadows, state.curveDarks, state.curveLights, state.curveHighlights};
}

void traceLut(QPainterPath& path, const QRectF& rect, const PrLut& table, bool forward) {
  for (int step = 0; step < kPrLutSize; ++step) {
    const int i = forward ? step : kPrLutSize - 1 - step;
    const double x = i / 255.0;
    // Screen y grows downwards, hence 1 - value: 0.25 in a rect 100 high lands 75 below its top.
    const QPointF p(rect.left() + x * rect.width(), rect.top() + (1 - prLutSampleAt(table, x)) * rect.height());
    if (path.elementCount() == 0) {
      path.moveTo(p);
    } else {
      path.lineTo(p);
    }
  }
}

}  // namespace

PrLut prIdentityLut() {
  PrLut table{};
  for (int i = 0; i < kPrLutSize; ++i) table[i] = i / 255.0;
  return table;
}

PrLut prComputeSplineLut(const std::vector<double>& points) {
  if (points.size() < 4) return prIdentityLut();
  const auto pts = sortedDistinctPoints(points);
  // Merging can leave a single point, for which limitedTangents has no segment to work on.
  if (pts.size() < 2) return prIdentityLut();
  const auto m = limitedTangents(pts);
  PrLut table{};
  for (int i = 0; i < kPrLutSize; ++i) table[i] = splineAt(pts, m, i / 255.0);
  return table;
}

double prLutSampleAt(const PrLut& table, double x) {
  const double v = std::min(std::max(x * 255, 0.0), 255.0);
  const int i0 = std::min(std::max(static_cast<int>(std::floor(v)), 0), 255);
  // At x = 1 both indices are 255 and f is 0, so nothing past the end is read. At x = 0.5, v is
  // 127.5 and the result is the mean of entries 127 and 128.
  const int i1 = std::min(i0 + 1, 255);
  const double f = v - i0;
  return table[i0] * (1 - f) + table[i1] * f;
}

double prZoneBellMax(double centre) {
  double best = 0;
  for (int i = 1; i < 200; ++i) best = std::max(best, bell(i / 200.0, centre));
  return best;
}

PrLut prComputeParametricLutForDisplay(const PrAdjustState& state) { return parametricLut(zoneAmounts(state)); }

std::optional<QPainterPath> prBuildZoneBandPath(const QRectF& rect, int zone, const PrAdjustState& state) {
  if (zone < 0 || zone > 3) return std::nullopt;
  auto upper = zoneAmounts(state);
  auto lower = upper;
  upper[static_cast<std::size_t>(zone)] = 1;
  lower[static_cast<std::size_t>(zone)] = -1;
  QPainterPath path;
  // The upper curve runs left to right and the lower one back again, so closing the path encloses
  // the band between them instead of crossing it.
  traceLut(path, rect, parametricLut(upper), true);
  traceLut(path, rect, parametricLut(lower), false);
  path.closeSubpath();
  return path;
}

PrAdjustStatePtr prStateWithZone(const PrAdjustStatePtr& state, int zone, double amount) {
  PrAdjustChanges changes;
  switch (zone) {
    case 0: changes.curveShadows = amount; break;
    case 1: changes.curveDarks = amount; break;
    case 2: changes.curveLights = amount; break;
    case 3: changes.curveHighlights = amount; break;
    default: return state;
  }
  return state->copyWith(changes);
}

double prZoneAmount(const PrAdjustState& state, int zone) {
  if (zone < 0 || zone > 3) return 0;
  return zoneAmounts(state)[static_cast<std::size_t>(zone)];
}
