/*
 * Corrects the row labels of a first clustering by looking at each face's neighbours. The steps
 * compare a face's vertical key with row medians, with the labels around it in cx order, or with
 * the gaps in a row, and then relabel single faces. The two pipelines at the end chain them, one
 * for ordinary groups and one for wide ones. Labels one apart are taken as neighbouring rows
 * throughout most steps, so label order matters. The steps that run in passes read the labels of
 * the last pass and write into a copy, so a pass does not depend on the order of its own changes.
 */
#include "group_photo_roster/service/gpr_grid_row_refinement.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>

#include "group_photo_roster/service/gpr_grid_rows.h"

namespace gpr_grid {
namespace {

// Median vertical key of every label's faces.
std::map<int, double> rowMedians(const std::vector<GprLayoutPoint>& points, const GprRowLabels& labels) {
  // Only labels in use get an entry, so a neighbouring label may be missing and is read through
  // lookup.
  std::map<int, std::vector<double>> keys;
  for (std::size_t i = 0; i < labels.size(); ++i) keys[labels[i]].push_back(rowVert(points[i]));
  std::map<int, double> medians;
  for (auto& [label, values] : keys) medians[label] = medianDouble(std::move(values));
  return medians;
}

std::optional<double> lookup(const std::map<int, double>& medians, int label) {
  const auto it = medians.find(label);
  if (it == medians.end()) return std::nullopt;
  return it->second;
}

// Label counts of a window in order of first appearance.
struct WindowCounts {
  // Both callers fill the window in cx order, so among equally frequent other labels the one met
  // furthest left comes first.
  std::vector<std::pair<int, int>> counts;

  void add(int label) {
    for (auto& [known, count] : counts) {
      if (known == label) {
        ++count;
        return;
      }
    }
    counts.emplace_back(label, 1);
  }
  int of(int label) const {
    for (const auto& [known, count] : counts) {
      if (known == label) return count;
    }
    return 0;
  }
  // The own label first; a later label wins only with a strictly greater count.
  int majority(int own) const {
    // With own label 2 seen three times and label 1 also three times, 2 stays; a face never moves
    // on a tie.
    int best = own;
    int bestCount = of(own);
    for (const auto& [label, count] : counts) {
      if (count > bestCount) {
        best = label;
        bestCount = count;
      }
    }
    return best;
  }
};

// The typical spacing of one row and how much it varies. A row with a single face keeps both
// values at 0.
struct RowGaps {
  std::vector<std::size_t> members;  // in cx order
  double gapMedian = 0;
  double deviationMedian = 0;
};

std::map<int, RowGaps> rowGaps(const std::vector<GprLayoutPoint>& points, const GprRowLabels& labels,
                               const std::vector<std::size_t>& order) {
  std::map<int, RowGaps> rows;
  // Walking the cx order leaves each member list sorted, so no gap is negative. Members at 0, 100,
  // 200 and 420 have gaps 100, 100 and 220, a gap median of 100 and a deviation median of 0.
  for (std::size_t index : order) rows[labels[index]].members.push_back(index);
  for (auto& [label, row] : rows) {
    if (row.members.size() < 2) continue;
    std::vector<double> gaps;
    for (std::size_t k = 1; k < row.members.size(); ++k) gaps.push_back(points[row.members[k]].cx - points[row.members[k - 1]].cx);
    row.gapMedian = medianDouble(gaps);
    std::vector<double> deviations;
    for (double gap : gaps) deviations.push_back(std::abs(gap - row.gapMedian));
    row.deviationMedian = medianDouble(std::move(deviations));
  }
  return rows;
}

// Holds references to one pass's data, so it must not outlive that pass. It sees each face added
// to moved at once, while the row lists stay as they were when the pass began.
struct GapFill {
  const std::vector<GprLayoutPoint>& points;
  const std::map<int, RowGaps>& rows;
  const std::map<int, double>& medians;
  const std::set<std::size_t>& moved;
  double h;

  // The face of the adjacent row that may fill the gap around `mid`, if any.
  std::optional<std::size_t> candidate(int row, int adjacent, double mid, double half) const {
    const auto it = rows.find(adjacent);
    // A row that started the pass with one or two faces gives none away.
    if (it == rows.end() || it->second.members.size() <= 2) return std::nullopt;
    const std::vector<std::size_t>& members = it->second.members;
    std::optional<std::size_t> best;
    double bestDistance = 0;
    for (std::size_t k = 0; k < members.size(); ++k) {
      // A face that has already filled a gap in this pass cannot fill a second one.
      if (moved.contains(members[k])) continue;
      const double distance = std::abs(points[members[k]].cx - mid);
      // Keeps the face away from the edges of the gap, where it would nearly coincide with a
      // neighbour. At equal distance the left one stays.
      if (distance < 0.9 * half && (!best || distance < bestDistance)) {
        best = k;
        bestDistance = distance;
      }
    }
    if (!best) return std::nullopt;
    const std::size_t face = members[*best];
    const auto ownMedian = lookup(medians, row);
    const auto adjacentMedian = lookup(medians, adjacent);
    const double v = rowVert(points[face]);
    // The face may lie further from the receiving row's median than from its own, but by no more
    // than half a face height: with h 80, 30 from its own allows up to 70.
    if (!ownMedian || !adjacentMedian || std::abs(v - *ownMedian) > std::abs(v - *adjacentMedian) + 0.5 * h) return std::nullopt;
    // Taking the first or last face of a row opens no hole, so the check below is not needed.
    if (*best == 0 || *best + 1 == members.size()) return face;
    const RowGaps& source = it->second;
    const double left = points[members[*best + 1]].cx - points[members[*best - 1]].cx;
    // Limits the hole left in the giving row. With spacing 100, no deviation and h 80 the limit is
    // max(64 + 100, 200) = 200, so taking one face from an evenly spaced row just passes.
    const double limit = std::max(std::max(3.5 * source.deviationMedian, 0.8 * h) + source.gapMedian, 2 * source.gapMedian);
    if (left > limit) return std::nullopt;
    return face;
  }
};

// Sets the order in which rows claim faces: a row seen earlier in the point order chooses first.
std::vector<int> labelsInFirstAppearance(const GprRowLabels& labels) {
  std::vector<int> out;
  for (int label : labels) {
    if (std::find(out.begin(), out.end(), label) == out.end()) out.push_back(label);
  }
  return out;
}

// With own median 200, the other at 100 and b 8, keys from 92 to 208 pass. Without a row on that
// side the answer is false.
bool inBandTowards(double v, double own, std::optional<double> other, double b) {
  return other && v >= std::min(own, *other) - b && v <= std::max(own, *other) + b;
}

std::size_t findRoot(std::vector<std::size_t>& parent, std::size_t i) {
  while (parent[i] != i) {
    // Points each visited entry at its grandparent, which shortens the chains for later calls and
    // leaves the root unchanged.
    parent[i] = parent[parent[i]];
    i = parent[i];
  }
  return i;
}

// The front-row faces that stand above their row among back-row neighbours join the second row.
void liftStrayFrontFaces(const std::vector<GprLayoutPoint>& points, GprRowLabels& labels, const std::vector<std::size_t>& order,
                         std::size_t w, double h) {
  // The medians are taken once, but labels change in place, so a face lifted here counts as a
  // second-row neighbour for the faces further right.
  const std::map<int, double> medians = rowMedians(points, labels);
  const auto front = lookup(medians, 1);
  if (!front || !lookup(medians, 2)) return;
  const std::size_t n = points.size();
  for (std::size_t j = 0; j < n; ++j) {
    const std::size_t i = order[j];
    const double v = rowVert(points[i]);
    // A smaller key is higher in the photo. With h 100 and a front median of 600, only keys below
    // 594 are looked at.
    if (labels[i] != 1 || v >= *front - 0.06 * h) continue;
    int second = 0;
    for (std::size_t p = j > w ? j - w : 0; p <= std::min(j + w, n - 1); ++p) {
      if (p != j && labels[order[p]] == 2 && std::abs(rowVert(points[order[p]]) - v) <= 0.52 * h) ++second;
    }
    if (second >= 2) labels[i] = 2;
  }
}

// An odd window length from a share of the face count, and its half-width.
std::size_t halfWindow(std::size_t n, double share, long low, long high) {
  // For a share of 0.045, 400 faces give 18, made odd as 19, so 9 faces on each side; 100 faces
  // fall below the lower bound of 11 and get 5. Both callers pass odd bounds, so adding 1 cannot
  // exceed the upper one.
  long d = std::min(std::max(roundHalfAway(share * static_cast<double>(n)), low), high);
  if (d % 2 == 0) d += 1;
  return static_cast<std::size_t>(d / 2);
}

}  // namespace

std::size_t neighborhoodHalfWindow(std::size_t n) { return halfWindow(n, 0.045, 11, 27); }
std::size_t wideBandHalfWindow(std::size_t n) { return halfWindow(n, 0.035, 9, 21); }

// first, last and own are positions in order, not point indices, and last is included. The face at
// own is left out so that it cannot vote for its own row.
std::optional<double> medianCyNeighbors(const std::vector<std::size_t>& order, const std::vector<GprLayoutPoint>& points,
                                        const GprRowLabels& labels, std::size_t first, std::size_t last, std::size_t own,
                                        int label) {
  std::vector<double> keys;
  for (std::size_t p = first; p <= last; ++p) {
    if (p != own && labels[order[p]] == label) keys.push_back(rowVert(points[order[p]]));
  }
  if (keys.empty()) return std::nullopt;
  return medianDouble(std::move(keys));
}

GprRowLabels refineRowsByCxNeighborhood(const std::vector<GprLayoutPoint>& points, const GprRowLabels& labels, double h) {
  const std::size_t n = points.size();
  if (n < 9) return labels;
  const std::size_t w = neighborhoodHalfWindow(n);
  const std::vector<std::size_t> order = cxOrder(points);
  GprRowLabels current = labels;
  for (int pass = 0; pass < 2; ++pass) {
    GprRowLabels next = current;
    for (std::size_t j = 0; j < n; ++j) {
      const std::size_t i = order[j];
      const int own = current[i];
      // The positions are unsigned, so the test must come before the subtraction or the start
      // would wrap round.
      const std::size_t lo = j > w ? j - w : 0;
      const std::size_t hi = std::min(j + w, n - 1);
      WindowCounts window;
      for (std::size_t p = lo; p <= hi; ++p) {
        if (p != j) window.add(current[order[p]]);
      }
      if (window.counts.empty()) continue;
      const int majority = window.majority(own);
      if (majority == own) continue;
      // Medians from the window, not from the whole row, let a row that slopes or bends across the
      // photo be judged by its nearby part.
      const auto mO = medianCyNeighbors(order, points, current, lo, hi, j, own);
      const auto mM = medianCyNeighbors(order, points, current, lo, hi, j, majority);
      // A face whose label occurs nowhere else in the window has no own median and keeps its
      // label.
      if (!mO || !mM) continue;
      const double v = rowVert(points[i]);
      const double dO = std::abs(v - *mO);
      const double dM = std::abs(v - *mM);
      const double s = window.of(majority);
      const double o = window.of(own);
      const double span = static_cast<double>(hi - lo);
      // A clear majority moves the face even if its own row is nearer in height: of 10 neighbours,
      // 7 against 3 is enough within 1.8 h. A smaller lead also needs the other row to be nearer
      // by more than 0.16 h.
      const bool strongMajority = span >= 5 && s >= 0.6 * span && s >= 2 * o && dM < 1.8 * h;
      if (strongMajority || (s >= o + 1 && dM + 0.16 * h < dO)) next[i] = majority;
    }
    current = std::move(next);
  }
  return current;
}

GprRowLabels snapAdjacentRowMedians(const std::vector<GprLayoutPoint>& points, const GprRowLabels& labels, double h) {
  if (points.size() < 4) return labels;
  GprRowLabels current = labels;
  for (int pass = 0; pass < 2; ++pass) {
    if (distinctLabels(current).size() < 2) break;
    const std::map<int, double> medians = rowMedians(points, current);
    const int maxLabel = medians.rbegin()->first;
    GprRowLabels next = current;
    for (std::size_t i = 0; i < current.size(); ++i) {
      const double v = rowVert(points[i]);
      const int own = current[i];
      int best = own;
      // The medians come from the same labels, so the own label is present and at cannot throw.
      double distance = std::abs(v - medians.at(own));
      for (int candidate : {own - 1, own + 1}) {
        const auto median = lookup(medians, candidate);
        if (candidate < 1 || candidate > maxLabel || !median) continue;
        // The margin stops faces midway between two rows from switching on tiny differences: with
        // h 100 and 20 to the own median, the other must be nearer than 17. The upper label must
        // beat the lower one by the same margin if that was already chosen.
        if (std::abs(v - *median) + 0.03 * h < distance) {
          best = candidate;
          distance = std::abs(v - *median);
        }
      }
      next[i] = best;
    }
    current = std::move(next);
  }
  return current;
}

GprRowLabels mergeAdjacentRowsWhenStripOverlaps(const std::vector<GprLayoutPoint>& points, const GprRowLabels& labels, double h) {
  const std::size_t n = points.size();
  if (n < 2) return labels;
  // Pairs that overlap are joined into sets, and joins chain: if a joins b and b joins c, all
  // three get one label even when a and c do not overlap enough themselves.
  std::vector<std::size_t> parent(n);
  std::iota(parent.begin(), parent.end(), std::size_t{0});
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      if (std::abs(labels[i] - labels[j]) != 1) continue;
      const GprLayoutPoint& a = points[i];
      const GprLayoutPoint& b = points[j];
      const double overlap = std::min(a.cy + a.height / 2, b.cy + b.height / 2) - std::max(a.cy - a.height / 2, b.cy - b.height / 2);
      // Horizontal distance plays no part. Two faces of height 100 at cy 200 and 215 overlap by 85
      // and differ by 15 in key, below 0.2 h with h 100, so they join. Testing overlap > 0 first
      // also rules out a division by a zero height.
      if (overlap > 0 && overlap / std::min(a.height, b.height) > 0.5 && std::abs(rowVert(a) - rowVert(b)) < 0.2 * h) {
        parent[findRoot(parent, i)] = findRoot(parent, j);
      }
    }
  }
  std::map<std::size_t, std::vector<std::size_t>> sets;
  for (std::size_t i = 0; i < n; ++i) sets[findRoot(parent, i)].push_back(i);
  GprRowLabels out = labels;
  for (const auto& [root, members] : sets) {
    if (members.size() < 2) continue;
    std::size_t top = members.front();
    bool mixed = false;
    for (std::size_t member : members) {
      mixed = mixed || labels[member] != labels[top];
      const double v = rowVert(points[member]);
      const double topV = rowVert(points[top]);
      // The set takes the label of its highest face in the photo; at equal keys the larger label
      // wins. Faces outside the set keep theirs, so whole rows need not merge.
      if (v < topV || (v == topV && labels[member] > labels[top])) top = member;
    }
    if (!mixed) continue;
    for (std::size_t member : members) out[member] = labels[top];
  }
  return out;
}

GprRowLabels refineRowsByHorizontalGaps(const std::vector<GprLayoutPoint>& points, const GprRowLabels& labels, double h) {
  if (points.size() < 6) return labels;
  const std::vector<std::size_t> order = cxOrder(points);
  GprRowLabels current = labels;
  for (int pass = 0; pass < 3; ++pass) {
    const std::map<int, RowGaps> rows = rowGaps(points, current, order);
    const std::map<int, double> medians = rowMedians(points, current);
    std::set<std::size_t> moved;
    // Declared after moved and bound to it, so each insertion below affects the next candidate
    // search.
    const GapFill fill{points, rows, medians, moved, h};
    GprRowLabels next = current;
    for (int label : labelsInFirstAppearance(current)) {
      const RowGaps& row = rows.at(label);
      if (row.members.size() < 3 || row.gapMedian <= 0) continue;
      // For gaps 100, 100 and 220 with h 80 the limit is max(56 + 100, 150) = 156. Only the 220
      // gap is open, and with its left edge at 200 the search centres on 310, within 99 to each
      // side.
      const double limit = std::max(std::max(3 * row.deviationMedian, 0.7 * h) + row.gapMedian, 1.5 * row.gapMedian);
      for (std::size_t k = 1; k < row.members.size(); ++k) {
        const double left = points[row.members[k - 1]].cx;
        const double gap = points[row.members[k]].cx - left;
        if (gap <= limit) continue;
        // The lower label is asked first, and one gap takes at most one face per pass; a gap that
        // needs more must wait for the next pass, with spacing measured again.
        for (int adjacent : {label - 1, label + 1}) {
          const auto face = fill.candidate(label, adjacent, left + gap / 2, gap / 2);
          if (!face) continue;
          next[*face] = label;
          moved.insert(*face);
          break;
        }
      }
    }
    if (moved.empty()) break;
    current = std::move(next);
  }
  return current;
}

GprRowLabels refineWideRowsByCxBand(const std::vector<GprLayoutPoint>& points, const GprRowLabels& labels, double h) {
  const std::size_t n = points.size();
  if (n < 9) return labels;
  const std::size_t w = wideBandHalfWindow(n);
  const double band = 0.08 * h;
  const std::vector<std::size_t> order = cxOrder(points);
  GprRowLabels current = labels;
  for (int pass = 0; pass < 2; ++pass) {
    const std::map<int, double> medians = rowMedians(points, current);
    GprRowLabels next = current;
    for (std::size_t j = 0; j < n; ++j) {
      const std::size_t i = order[j];
      const int own = current[i];
      const double v = rowVert(points[i]);
      const auto ownMedian = lookup(medians, own);
      if (!ownMedian) continue;
      // Only a face between its own median and that of a neighbouring row, with a small margin,
      // may move. One beyond the outer side of its row is left alone.
      if (!inBandTowards(v, *ownMedian, lookup(medians, own - 1), band) &&
          !inBandTowards(v, *ownMedian, lookup(medians, own + 1), band)) {
        continue;
      }
      WindowCounts window;
      for (std::size_t p = j > w ? j - w : 0; p <= std::min(j + w, n - 1); ++p) {
        const std::size_t other = order[p];
        // The vertical limit keeps neighbours in the same cx range but at a different height from
        // voting.
        if (p != j && std::abs(current[other] - own) <= 1 && std::abs(rowVert(points[other]) - v) <= 0.52 * h) {
          window.add(current[other]);
        }
      }
      if (window.counts.empty()) continue;
      const int majority = window.majority(own);
      const auto majorityMedian = lookup(medians, majority);
      if (majority == own || std::abs(majority - own) != 1 || !majorityMedian) continue;
      const int s = window.of(majority);
      const int o = window.of(own);
      // The move needs at least two votes and a lead of one. The new row may be slightly further
      // away: with h 100, a face 30 from its own median may go to a row 44 away.
      if (s >= 2 && s >= o + 1 && std::abs(v - *majorityMedian) <= std::abs(v - *ownMedian) + 0.14 * h) next[i] = majority;
    }
    current = std::move(next);
  }
  // Runs once after both passes, on the settled labels and with the same window.
  liftStrayFrontFaces(points, current, order, w, h);
  return current;
}

GprRowLabels fullAutoRowPipelineWithStrip(const std::vector<GprLayoutPoint>& points, double h) {
  GprRowLabels labels = assignRowsKMeansCy(points, std::nullopt, h);
  labels = refineRowsByCxNeighborhood(points, labels, h);
  labels = snapAdjacentRowMedians(points, labels, h);
  // Merging comes before the gap step so that gaps are measured on the merged rows, and the
  // renumbering follows every step that can leave a label unused.
  labels = mergeAdjacentRowsWhenStripOverlaps(points, labels, h);
  labels = refineRowsByHorizontalGaps(points, labels, h);
  return renumberRowsByMeanCy(points, labels);
}

GprRowLabels wideAutoRowPipeline(const std::vector<GprLayoutPoint>& points, double h) {
  const std::size_t n = points.size();
  if (n == 0) return {};
  if (n == 1) return {1};
  // Uses the same limit as kUpperFromGeometry: a spread under 1.82 face heights is one row, and
  // clustering is skipped.
  if (vertSpread(points) < 1.82 * h) return GprRowLabels(n, 1);
  const int k = estimateWideRowCount(points, n, h);
  if (k <= 1) return GprRowLabels(n, 1);
  // The band step needs ordered labels, since it compares labels one apart and treats 1 as the
  // front row. The second renumbering covers rows it may have emptied.
  const GprRowLabels clustered = renumberRowsByMeanCy(points, assignRowsKMeansCy(points, k, h));
  return renumberRowsByMeanCy(points, refineWideRowsByCxBand(points, clustered, h));
}

}  // namespace gpr_grid
