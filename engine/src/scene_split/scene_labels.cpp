/*
 * Groups photos into scenes by clustering their embeddings and then correcting the result in a
 * fixed order. The density clustering runs first, with one looser retry if it finds only noise;
 * close clusters are then merged, and only after that are noise photos compared with the merged
 * centres. Labels are plain integers by photo position, negative for noise, and each stage returns
 * a new vector instead of changing its input. Clusters are renumbered by size after each stage, so
 * a label's number holds only within one stage's output.
 */
#include "scene_split/scene_labels.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <fmt/format.h>

#include "runtime/logging.h"
#include "runtime/short_path_for_log.h"
#include "scene_split/dinov2_scene_log.h"
#include "scene_split/hdbscan.h"
#include "scene_split/scene_params.h"

namespace engine {
namespace {

constexpr size_t kLoggedLabels = 120;
constexpr size_t kCosineSample = 80;

// A plain dot product, which equals the cosine only because embeddings and centroids have unit
// length. A longer vector's extra values are ignored.
float cosine(const std::vector<float>& a, const std::vector<float>& b) {
  const size_t length = std::min(a.size(), b.size());
  float sum = 0.0f;
  for (size_t i = 0; i < length; ++i) sum += a[i] * b[i];
  return sum;
}

// The mean of the members scaled back to unit length, as `cosine` requires. `members` must not be
// empty, since its first entry sets the dimension.
std::vector<float> centroid(std::span<const std::vector<float>> embeddings, const std::vector<size_t>& members) {
  std::vector<float> sum(embeddings[members.front()].size(), 0.0f);
  for (size_t member : members) {
    for (size_t i = 0; i < sum.size(); ++i) sum[i] += embeddings[member][i];
  }
  const float reciprocal = 1.0f / static_cast<float>(members.size());
  float norm = 0.0f;
  for (float& value : sum) {
    value *= reciprocal;
    norm += value * value;
  }
  // The floor keeps the division finite when the members cancel out and the mean is a zero vector.
  const float length = std::max(std::sqrt(norm), 1e-12f);
  for (float& value : sum) value /= length;
  return sum;
}

// Noise counts as one label here: {0, 0, 1, -1} gives 3.
size_t distinct_labels(std::span<const int32_t> labels) {
  return std::set<int32_t>(labels.begin(), labels.end()).size();
}

size_t negative_count(std::span<const int32_t> labels) {
  return static_cast<size_t>(std::count_if(labels.begin(), labels.end(), [](int32_t l) { return l < 0; }));
}

bool any_cluster(std::span<const int32_t> labels) {
  return std::any_of(labels.begin(), labels.end(), [](int32_t l) { return l >= 0; });
}

// Photo indices per label >= 0, labels ascending.
std::map<int32_t, std::vector<size_t>> members_by_label(std::span<const int32_t> labels) {
  std::map<int32_t, std::vector<size_t>> groups;
  for (size_t i = 0; i < labels.size(); ++i) {
    if (labels[i] >= 0) groups[labels[i]].push_back(i);
  }
  return groups;
}

void log_cosine_sample(std::span<const std::vector<float>> embeddings, double t) {
  // The cap bounds the quadratic pair loop: 80 photos make at most 3160 pairs.
  const size_t m = std::min(embeddings.size(), kCosineSample);
  double low = 0.0, high = 0.0, sum = 0.0;
  size_t pairs = 0;
  for (size_t i = 0; i < m; ++i) {
    for (size_t j = i + 1; j < m; ++j) {
      const double c = cosine(embeddings[i], embeddings[j]);
      // The first pair sets both extremes; starting from 0.0 would report a maximum of 0 when all
      // cosines are negative.
      low = pairs == 0 ? c : std::min(low, c);
      high = pairs == 0 ? c : std::max(high, c);
      sum += c;
      ++pairs;
    }
  }
  const double mean = pairs == 0 ? 0.0 : sum / static_cast<double>(pairs);
  log_info(kDinov2SceneLogModule,
           "[fc_scene_split] cos_sample 前{}张(L2 归一化后点积≈余弦): min={:.4} mean={:.4} max={:.4}（对照内参 {:.2}，HDBSCAN 不用此值连边）",
           m, low, mean, high, t);
}

void log_histogram(std::span<const int32_t> labels) {
  std::map<int32_t, size_t> counts;
  for (int32_t label : labels) ++counts[label];
  std::string histogram;
  for (const auto& [label, count] : counts) {
    if (!histogram.empty()) histogram += ' ';
    histogram += fmt::format("{}:{}", label, count);
  }
  log_info(kDinov2SceneLogModule, "[fc_scene_split] 簇数={} 直方图: {}", counts.size(), histogram);
}

EngineError clustering_error(std::string inner, std::vector<std::string> deeper = {}) {
  std::vector<std::string> causes{std::move(inner)};
  causes.insert(causes.end(), deeper.begin(), deeper.end());
  return EngineError{"场景聚类", std::move(causes)};
}

// Needs at least one embedding, because the log reads the first one's dimension.
std::expected<std::vector<int32_t>, EngineError> hdbscan_with_retry(std::span<const std::vector<float>> embeddings,
                                                                    double t) {
  const size_t n = embeddings.size();
  const auto sizes = scene_hdbscan_sizes(t, n);
  log_info(kDinov2SceneLogModule,
           "[fc_scene_split] HDBSCAN: n={} dim={} min_cluster_size={} min_samples={}（内参 {:.2}→mcs）", n,
           embeddings.front().size(), sizes.min_cluster_size, sizes.min_samples, std::min(std::max(t, 0.35), 0.75));
  log_cosine_sample(embeddings, t);
  auto labels = hdbscan_labels(embeddings, {sizes.min_cluster_size, sizes.min_samples, false});
  if (!labels) return std::unexpected(clustering_error("场景 HDBSCAN", {labels.error()}));
  // Runs at most once, with the smallest sizes and a single cluster allowed, so that a set forming
  // just one scene can still get a label. If this pass also finds only noise, that result is
  // returned as it is.
  if (!labels->empty() && !any_cluster(*labels)) {
    log_warn(kDinov2SceneLogModule, "[fc_scene_split] HDBSCAN 全为噪声，放宽为 min_cluster_size=2 min_samples=2 重试");
    labels = hdbscan_labels(embeddings, {2, 2, true});
    if (!labels) return std::unexpected(clustering_error("场景 HDBSCAN 重试", {labels.error()}));
  }
  return std::move(*labels);
}

}  // namespace

// Example: {3, 3, 7, 7, 7, -1} has sizes 3→2 and 7→3, so 7 becomes 0, 3 becomes 1 and the result
// is {1, 1, 0, 0, 0, -1}.
std::vector<int32_t> relabel_by_cluster_size(std::span<const int32_t> labels) {
  if (!any_cluster(labels)) return std::vector<int32_t>(labels.begin(), labels.end());
  std::vector<std::pair<int32_t, size_t>> sizes;
  for (const auto& [label, members] : members_by_label(labels)) sizes.emplace_back(label, members.size());
  // The pairs arrive in ascending label order and the sort is stable, so clusters of equal size
  // keep their relative order.
  std::stable_sort(sizes.begin(), sizes.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::map<int32_t, int32_t> renumbered;
  for (size_t i = 0; i < sizes.size(); ++i) renumbered[sizes[i].first] = static_cast<int32_t>(i);
  std::vector<int32_t> out(labels.size(), -1);
  for (size_t i = 0; i < labels.size(); ++i) {
    if (labels[i] >= 0) out[i] = renumbered[labels[i]];
  }
  return out;
}

// Greedy merging: each round joins only the closest pair and then starts again with new centres.
// Take three tight clusters of equal size with cosines AB 0.95, BC 0.93 and AC 0.80 at threshold
// 0.93. A and B merge first; C then has only about 0.88 to their common centre and stays separate,
// although it reached the threshold with B alone.
std::vector<int32_t> merge_close_clusters(std::span<const std::vector<float>> embeddings,
                                          std::span<const int32_t> labels, float threshold) {
  if (!any_cluster(labels)) return std::vector<int32_t>(labels.begin(), labels.end());
  std::vector<std::vector<size_t>> groups;
  for (auto& [label, members] : members_by_label(labels)) groups.push_back(std::move(members));
  // Centres are recomputed from all member photos in every round, so a large cluster weighs more
  // in a merged centre than a small one. Each round either removes one group or stops, so the loop
  // ends.
  while (groups.size() >= 2) {
    std::vector<std::vector<float>> centres;
    for (const auto& group : groups) centres.push_back(centroid(embeddings, group));
    size_t best_i = 0, best_j = 1;
    float best = cosine(centres[0], centres[1]);
    for (size_t i = 0; i < centres.size(); ++i) {
      for (size_t j = i + 1; j < centres.size(); ++j) {
        const float c = cosine(centres[i], centres[j]);
        if (c > best) {
          best = c;
          best_i = i;
          best_j = j;
        }
      }
    }
    // `best` is the highest cosine of all pairs, so no other pair can reach the threshold either.
    // An equal value still merges.
    if (best < threshold) break;
    groups[best_i].insert(groups[best_i].end(), groups[best_j].begin(), groups[best_j].end());
    // best_j is greater than best_i, so erasing it leaves the enlarged group at its index.
    groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(best_j));
  }
  std::stable_sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
  std::vector<int32_t> merged(labels.size(), -1);
  for (size_t g = 0; g < groups.size(); ++g) {
    for (size_t member : groups[g]) merged[member] = static_cast<int32_t>(g);
  }
  return relabel_by_cluster_size(merged);
}

// The centres are computed once, before any photo is attached, so an attached photo doesn't move a
// centre and the order of the photos doesn't affect the outcome.
std::vector<int32_t> attach_noise_photos(std::span<const std::vector<float>> embeddings,
                                         std::span<const int32_t> labels, float threshold) {
  std::vector<int32_t> out(labels.begin(), labels.end());
  if (!any_cluster(labels)) return out;
  std::vector<std::pair<int32_t, std::vector<float>>> centres;
  for (const auto& [label, members] : members_by_label(labels)) centres.emplace_back(label, centroid(embeddings, members));
  for (size_t i = 0; i < labels.size(); ++i) {
    if (labels[i] >= 0) continue;
    const auto* best = &centres.front();
    float best_cosine = cosine(embeddings[i], best->second);
    for (const auto& centre : centres) {
      const float c = cosine(embeddings[i], centre.second);
      // The strict comparison gives a tie to the lower label.
      if (c > best_cosine) {
        best_cosine = c;
        best = &centre;
      }
    }
    if (best_cosine >= threshold) out[i] = best->first;
  }
  // Attached photos can change the size order: with 5 and 4 photos, two joining the second cluster
  // make it the larger one, and it becomes 0.
  return relabel_by_cluster_size(out);
}

void log_scene_labels(std::span<const std::string> paths, std::span<const int32_t> labels, std::string_view tag) {
  // Paths serve only the log, so a list shorter than the labels just shortens the output.
  const size_t count = std::min(labels.size(), paths.size());
  for (size_t i = 0; i < std::min(count, kLoggedLabels); ++i) {
    log_info(kDinov2SceneLogModule, "[fc_scene_split] {} idx={} label={} file={}", tag, i, labels[i],
             short_path_for_log(paths[i]));
  }
  if (count > kLoggedLabels) {
    log_info(kDinov2SceneLogModule, "[fc_scene_split] {} … 余下 {} 条未打印（上限 {}）", tag, count - kLoggedLabels,
             kLoggedLabels);
  }
}

std::expected<std::vector<int32_t>, EngineError> scene_labels(std::span<const std::vector<float>> embeddings, double t,
                                                              std::span<const std::string> paths) {
  const size_t n = embeddings.size();
  std::vector<int32_t> labels;
  // One photo is its own scene and skips the clustering. With no photos the labels stay empty, and
  // the later stages pass them through.
  if (n == 1) labels = {0};
  if (n >= 2) {
    for (const auto& embedding : embeddings) {
      // Must come before the clustering and merging: `centroid` takes its length from the first
      // member and reads that many values from every other one.
      if (embedding.size() != embeddings.front().size()) return std::unexpected(clustering_error("场景 embedding 维数不一致"));
    }
    auto clustered = hdbscan_with_retry(embeddings, t);
    if (!clustered) return std::unexpected(std::move(clustered.error()));
    labels = relabel_by_cluster_size(*clustered);
    log_histogram(labels);
    log_scene_labels(paths, labels, "hdbscan");
  }
  const auto thresholds = scene_merge_thresholds(t);
  const size_t a = distinct_labels(labels);
  labels = merge_close_clusters(embeddings, labels, thresholds.merge);
  const size_t b = distinct_labels(labels);
  // Taken after the merge, which leaves negative labels negative, so the logged difference is due
  // to the attaching alone.
  const size_t noise_before = negative_count(labels);
  labels = attach_noise_photos(embeddings, labels, thresholds.attach);
  log_info(kDinov2SceneLogModule,
           "[fc_scene_split] 簇合并(仅正簇, 簇心余弦≥{:.3}): 不同标 {} → {}；噪声挂靠(单张余弦≥{:.3}): 其他 {}→{} 张；最终不同标 {}",
           thresholds.merge, a, b, thresholds.attach, noise_before, negative_count(labels), distinct_labels(labels));
  log_scene_labels(paths, labels, "final");
  return labels;
}

}  // namespace engine
