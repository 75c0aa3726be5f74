/*
 * Turns the vertical keys of faces into row labels and estimates how many rows there are. A
 * one-dimensional k-means supplies the clusters; assignRowsKMeansCy sorts them by descending mean,
 * groups them when no row count is given, and hands out labels from 1. Of the two estimators, one
 * counts the peaks of a histogram, and the other starts from that count and compares cluster
 * spacing for a few larger ones. The remaining functions renumber or judge labels already given.
 * Nothing is kept between calls, and a larger key means a row nearer the front throughout.
 */
#include "group_photo_roster/service/gpr_grid_rows.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>

namespace gpr_grid {
namespace {

struct VertRange {
  double minV = 0;
  double span = 0.000001;
};

std::vector<double> vertKeys(const std::vector<GprLayoutPoint>& points) {
  std::vector<double> keys;
  keys.reserve(points.size());
  for (const GprLayoutPoint& point : points) keys.push_back(rowVert(point));
  return keys;
}

// Needs at least one key, since both iterators are dereferenced; the callers return early on empty
// input. The floor on the span matters when all keys are equal: with a span of 0, the strict
// less-than that stops kMeans1d could never hold and all 40 passes would run.
VertRange vertRange(const std::vector<double>& keys) {
  const auto [low, high] = std::minmax_element(keys.begin(), keys.end());
  return {*low, std::max(*high - *low, 0.000001)};
}

// Expects at least one centre. The strict comparison gives a key midway between two centres to the
// one with the lower index.
std::size_t nearestCentre(double v, const std::vector<double>& centres) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < centres.size(); ++i) {
    if (std::abs(v - centres[i]) < std::abs(v - centres[best])) best = i;
  }
  return best;
}

std::vector<double> evenCentres(const VertRange& range, int k) {
  std::vector<double> centres(static_cast<std::size_t>(k));
  for (int i = 0; i < k; ++i) centres[static_cast<std::size_t>(i)] = range.minV + (i + 0.5) * range.span / k;
  return centres;
}

// Centres are updated after the assignment, so a centre with faces is the mean of exactly those
// faces; counts may hold zeros.
struct KMeansResult {
  std::vector<std::size_t> assignment;
  std::vector<double> centres;
  std::vector<int> counts;
};

// Centres that receive no faces move to `emptyCentre` when given, else stay where they are.
KMeansResult kMeans1d(const std::vector<double>& keys, const VertRange& range, int k, std::optional<double> emptyCentre) {
  KMeansResult result{std::vector<std::size_t>(keys.size()), evenCentres(range, k), {}};
  for (int iteration = 0; iteration < 40; ++iteration) {
    for (std::size_t i = 0; i < keys.size(); ++i) result.assignment[i] = nearestCentre(keys[i], result.centres);
    std::vector<double> sums(result.centres.size(), 0);
    result.counts.assign(result.centres.size(), 0);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      sums[result.assignment[i]] += keys[i];
      ++result.counts[result.assignment[i]];
    }
    double largestMove = 0;
    for (std::size_t c = 0; c < result.centres.size(); ++c) {
      // Skipping an empty centre avoids dividing by zero, and its jump to emptyCentre is left out
      // of largestMove, so it does not delay the stop.
      if (result.counts[c] == 0) {
        if (emptyCentre) result.centres[c] = *emptyCentre;
        continue;
      }
      const double mean = sums[c] / result.counts[c];
      largestMove = std::max(largestMove, std::abs(mean - result.centres[c]));
      result.centres[c] = mean;
    }
    if (largestMove < range.span * 0.000001) break;
  }
  return result;
}

// Counts how many steps of 1.46 h fit the span, held between 2 and a limit that grows with the
// number of faces. For 100 faces the limit is 6 (the root of 38 is 6.16, and e is 20). With h 50,
// a span of 400 gives 400 / 73 = 5.48, so 5 clusters; a span of 700 gives 9, cut to 6.
int autoClusterCount(std::size_t n, double span, double h) {
  const double e = n < 5 ? static_cast<double>(n) : std::floor(static_cast<double>(n) / 5);
  double f = static_cast<double>(roundHalfAway(std::sqrt(0.38 * static_cast<double>(n))));
  f = std::min(std::max(f, 3.0), std::min(e, 40.0));
  const double upper = std::max(2.0, f);
  return static_cast<int>(std::min(std::max(std::floor(span / (1.46 * h)), 2.0), upper));
}

struct Cluster {
  std::size_t centre = 0;
  double mean = 0;
  int count = 0;
};

// Groups of clusters, front first: neighbouring clusters whose means lie closer than the gap limit.
std::vector<std::vector<Cluster>> groupClusters(const std::vector<Cluster>& clusters, double gapLimit) {
  std::vector<std::vector<Cluster>> groups;
  for (const Cluster& cluster : clusters) {
    // Relies on clusters arriving by descending mean. Only the last member of a group is compared,
    // so a group can stretch beyond the limit: with a limit of 26, means of 300, 280 and 260 form
    // one group.
    if (!groups.empty() && groups.back().back().mean - cluster.mean < gapLimit) {
      groups.back().push_back(cluster);
    } else {
      groups.push_back({cluster});
    }
  }
  return groups;
}

double weightedMeanCy(const std::vector<Cluster>& group, double fallback) {
  double sum = 0;
  int count = 0;
  for (const Cluster& cluster : group) {
    sum += cluster.mean * cluster.count;
    count += cluster.count;
  }
  return count == 0 ? fallback : sum / count;
}

// A group highest in the photo that is too small to be a row joins the group next to it.
void mergeSmallBackGroup(std::vector<std::vector<Cluster>>& groups, std::size_t n, double minV) {
  struct GroupRecord {
    std::size_t gi;
    double mc;
    int tot;
  };
  std::vector<GroupRecord> records;
  for (std::size_t gi = 0; gi < groups.size(); ++gi) {
    int tot = 0;
    for (const Cluster& cluster : groups[gi]) tot += cluster.count;
    records.push_back({gi, weightedMeanCy(groups[gi], minV), tot});
  }
  std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.mc > b.mc; });
  // Two groups or more are required here, which the caller checks. After the sort the last record
  // has the smallest mean, so it is the back group.
  const GroupRecord& last = records[records.size() - 1];
  const GroupRecord& beside = records[records.size() - 2];
  // The limit is 2 faces for a photo of 100 and 3 for one of 330; a larger back group stays a row.
  if (last.tot > std::max(2L, roundHalfAway(static_cast<double>(n) / 110))) return;
  // Appending to the lower index and erasing the higher one keeps the groups in front-to-back
  // order, which the caller turns into labels.
  const std::size_t keep = std::min(last.gi, beside.gi);
  const std::size_t drop = std::max(last.gi, beside.gi);
  groups[keep].insert(groups[keep].end(), groups[drop].begin(), groups[drop].end());
  groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(drop));
}

double medianOfInts(const std::vector<int>& values) {
  return medianDouble(std::vector<double>(values.begin(), values.end()));
}

}  // namespace

GprRowLabels assignRowsKMeansCy(const std::vector<GprLayoutPoint>& points, std::optional<int> rowCount, double h) {
  const std::size_t n = points.size();
  if (n == 0) return {};
  if (n == 1 || rowCount == 1) return GprRowLabels(n, 1);
  const std::vector<double> keys = vertKeys(points);
  const VertRange range = vertRange(keys);
  // With h 50, faces spread over less than 91 are one row. A given row count skips this test, so
  // it can split a flatter line.
  if (!rowCount && range.span < 1.82 * h) return GprRowLabels(n, 1);
  const int k = rowCount ? std::min(std::max(*rowCount, 2), static_cast<int>(std::min<std::size_t>(n, 40)))
                         : autoClusterCount(n, range.span, h);
  // Empty centres are parked a full span below the smallest key, where no key is nearer to them
  // than to a centre inside the range, so they stay empty.
  const KMeansResult kmeans = kMeans1d(keys, range, k, range.minV - range.span);

  std::vector<Cluster> clusters;
  std::vector<double> sums(kmeans.centres.size(), 0);
  for (std::size_t i = 0; i < n; ++i) sums[kmeans.assignment[i]] += keys[i];
  for (std::size_t c = 0; c < kmeans.centres.size(); ++c) {
    if (kmeans.counts[c] > 0) clusters.push_back({c, sums[c] / kmeans.counts[c], kmeans.counts[c]});
  }
  // Identical keys all land in one centre, so the result can have fewer rows than rowCount asked
  // for.
  if (clusters.size() < 2) return GprRowLabels(n, 1);
  std::stable_sort(clusters.begin(), clusters.end(), [](const Cluster& a, const Cluster& b) { return a.mean > b.mean; });

  std::vector<std::vector<Cluster>> groups;
  if (rowCount) {
    for (const Cluster& cluster : clusters) groups.push_back({cluster});
  } else {
    // The share of the span takes over from 0.52 h only when the span exceeds about 43 h.
    groups = groupClusters(clusters, std::max(0.52 * h, 0.012 * range.span));
    if (groups.size() >= 2) mergeSmallBackGroup(groups, n, range.minV);
  }
  std::vector<int> labelOfCentre(kmeans.centres.size(), 1);
  for (std::size_t gi = 0; gi < groups.size(); ++gi) {
    for (const Cluster& cluster : groups[gi]) labelOfCentre[cluster.centre] = static_cast<int>(gi) + 1;
  }
  GprRowLabels labels(n);
  for (std::size_t i = 0; i < n; ++i) labels[i] = labelOfCentre[kmeans.assignment[i]];
  return labels;
}

GprRowLabels renumberRowsByMeanCy(const std::vector<GprLayoutPoint>& points, const GprRowLabels& labels) {
  std::vector<int> distinct = distinctLabels(labels);
  // A lone label is returned as it is, so a single row labelled 3 stays 3.
  if (distinct.size() < 2) return labels;
  std::map<int, std::pair<double, int>> sums;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    auto& [sum, count] = sums[labels[i]];
    sum += rowVert(points[i]);
    ++count;
  }
  const auto mean = [&sums](int label) { return sums[label].first / sums[label].second; };
  std::stable_sort(distinct.begin(), distinct.end(), [&mean](int a, int b) { return mean(a) > mean(b); });
  std::map<int, int> renumbered;
  for (std::size_t rank = 0; rank < distinct.size(); ++rank) renumbered[distinct[rank]] = static_cast<int>(rank) + 1;
  GprRowLabels out(labels.size());
  for (std::size_t i = 0; i < labels.size(); ++i) out[i] = renumbered[labels[i]];
  return out;
}

std::vector<int> perRowCountsSortedByRowLabel(const GprRowLabels& labels) {
  std::map<int, int> counts;
  for (int label : labels) ++counts[label];
  std::vector<int> out;
  for (const auto& [label, count] : counts) out.push_back(count);
  return out;
}

double rowCountImbalanceScore(const GprRowLabels& labels) {
  const std::vector<int> counts = perRowCountsSortedByRowLabel(labels);
  if (counts.size() < 2) return 1.0;
  const double m = medianOfInts(counts);
  if (m <= 0) return 1.0;
  return *std::max_element(counts.begin(), counts.end()) / m;
}

bool shouldTryMoreRows(const GprRowLabels& labels, std::size_t n, int kUpper) {
  if (n < 14) return false;
  const std::vector<int> counts = perRowCountsSortedByRowLabel(labels);
  const auto c = static_cast<int>(counts.size());
  if (c >= kUpper || static_cast<std::size_t>(c) >= n || c < 2) return false;
  const double m = medianOfInts(counts);
  if (m <= 0) return false;
  const double x = *std::max_element(counts.begin(), counts.end());
  // Catches one row far larger than the typical one: rows of 6, 6 and 12 give 12 / 6 = 2 and 12 >=
  // 10. The margin of 4 faces keeps small rows from triggering it.
  if (x / m > 1.56 && x >= m + 4) return true;
  // Compares with the mean instead, for cases the median misses: rows of 4, 9 and 13 give only 13
  // / 9 = 1.44 above, but 13 exceeds 26 / 3 * 1.38 = 11.96.
  return x > (static_cast<double>(n) / c) * 1.38;
}

int estimateRowCountCyHistogram(const std::vector<GprLayoutPoint>& points, double h) {
  const double spread = vertSpread(points);
  if (points.empty() || spread < 1.82 * h) return 1;
  const double w = 0.68 * h;
  const int bins = static_cast<int>(std::min(std::max(std::ceil(spread / w), 3.0), 48.0));
  const std::vector<double> keys = vertKeys(points);
  const double minV = *std::min_element(keys.begin(), keys.end());
  std::vector<int> counts(static_cast<std::size_t>(bins), 0);
  for (double v : keys) {
    // The clamp puts the largest key into the last bin when the spread is a whole number of bins,
    // and everything past bin 48 when the bin count is capped.
    const double bin = std::min(std::max(std::floor((v - minV) / w), 0.0), static_cast<double>(bins - 1));
    ++counts[static_cast<std::size_t>(bin)];
  }
  // A peak needs a bit over half the average bin: 60 faces in 6 bins give 60 / 10.5 = 5.7, so 6
  // faces.
  const double minCount = std::max(2.0, std::ceil(static_cast<double>(points.size()) / (bins * 1.75)));
  int kept = 0;
  int lastKept = 0;
  for (int b = 0; b < bins; ++b) {
    const int count = counts[static_cast<std::size_t>(b)];
    const int before = b > 0 ? counts[static_cast<std::size_t>(b - 1)] : 0;
    const int after = b + 1 < bins ? counts[static_cast<std::size_t>(b + 1)] : 0;
    if (count < minCount || count < before || count < after) continue;
    // One bin is 0.68 h, so peaks must be two bins apart (1.36 h). This counts two equal
    // neighbouring bins, which both pass the test above, as one row.
    if (kept == 0 || (b - lastKept) * w >= 0.88 * h) {
      ++kept;
      lastKept = b;
    }
  }
  return std::min(std::max(kept, 1), 40);
}

int estimateWideRowCount(const std::vector<GprLayoutPoint>& points, std::size_t n, double h) {
  const int e = estimateRowCountCyHistogram(points, h);
  if (e <= 1) return 1;
  const int lo = std::max(e, 2);
  const int hi = std::min({static_cast<int>(std::min<std::size_t>(n, 40)), lo + 3, 40});
  if (lo >= hi) return lo;
  int best = lo;
  double bestScore = 0;
  for (int k = lo; k <= hi; ++k) {
    // Picks the count whose tightest row gap is nearest 1.65 h. With h 50 the target is 82.5, so
    // gaps of 120, 90 and 60 for 3, 4 and 5 rows select 4; a tie keeps the smaller count.
    const double score = std::abs(kMeansMinAdjacentCenterGap(points, k) - 1.65 * h);
    if (k == lo || score < bestScore) {
      best = k;
      bestScore = score;
    }
  }
  return best;
}

double kMeansMinAdjacentCenterGap(const std::vector<GprLayoutPoint>& points, int k) {
  if (k <= 1 || points.empty()) return 0;
  const std::vector<double> keys = vertKeys(points);
  // Without an emptyCentre, a centre that gets no faces keeps its place and still counts in the
  // gaps, unlike in assignRowsKMeansCy.
  std::vector<double> centres = kMeans1d(keys, vertRange(keys), k, std::nullopt).centres;
  std::sort(centres.begin(), centres.end(), std::greater<>());
  double smallest = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i + 1 < centres.size(); ++i) smallest = std::min(smallest, centres[i] - centres[i + 1]);
  return std::isfinite(smallest) ? smallest : 0;
}

}  // namespace gpr_grid
