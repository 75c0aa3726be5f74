#include "scene_split/hdbscan.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

#include <fmt/format.h>

namespace engine {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

using DistanceMatrix = std::vector<double>;  // n × n

DistanceMatrix euclidean_distances(std::span<const std::vector<float>> points) {
  const size_t n = points.size();
  DistanceMatrix d(n * n, 0.0);
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      double sum = 0.0;
      for (size_t k = 0; k < points[i].size(); ++k) {
        const double diff = static_cast<double>(points[i][k]) - static_cast<double>(points[j][k]);
        sum += diff * diff;
      }
      d[i * n + j] = d[j * n + i] = std::sqrt(sum);
    }
  }
  return d;
}

// Distance to the min_samples-th nearest point, the point itself being the first.
std::vector<double> core_distances(const DistanceMatrix& d, size_t n, size_t min_samples) {
  std::vector<double> core(n);
  std::vector<double> row(n);
  const size_t k = std::min(min_samples, n) - 1;
  for (size_t i = 0; i < n; ++i) {
    std::copy_n(d.begin() + static_cast<std::ptrdiff_t>(i * n), n, row.begin());
    std::nth_element(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(k), row.end());
    core[i] = row[k];
  }
  return core;
}

struct Edge {
  size_t a;
  size_t b;
  double weight;
};

// Prim's algorithm over the mutual-reachability distances.
std::vector<Edge> mutual_reachability_tree(const DistanceMatrix& d, const std::vector<double>& core, size_t n) {
  std::vector<Edge> edges;
  std::vector<bool> in_tree(n, false);
  std::vector<double> best(n, kInf);
  std::vector<size_t> from(n, 0);
  size_t current = 0;
  in_tree[0] = true;
  for (size_t added = 1; added < n; ++added) {
    size_t next = n;
    for (size_t j = 0; j < n; ++j) {
      if (in_tree[j]) continue;
      const double reach = std::max({core[current], core[j], d[current * n + j]});
      if (reach < best[j]) {
        best[j] = reach;
        from[j] = current;
      }
      if (next == n || best[j] < best[next]) next = j;
    }
    in_tree[next] = true;
    edges.push_back({from[next], next, best[next]});
    current = next;
  }
  std::stable_sort(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) { return x.weight < y.weight; });
  return edges;
}

// Single-linkage merges: node n + i joins `left` and `right` at `distance`.
struct Merge {
  size_t left;
  size_t right;
  double distance;
  size_t size;
};

std::vector<Merge> single_linkage(const std::vector<Edge>& edges, size_t n) {
  std::vector<size_t> parent(2 * n - 1);
  std::iota(parent.begin(), parent.end(), 0);
  std::vector<size_t> size(2 * n - 1, 1);
  auto find = [&](size_t x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  };
  std::vector<Merge> merges;
  for (const Edge& edge : edges) {
    const size_t a = find(edge.a);
    const size_t b = find(edge.b);
    const size_t node = n + merges.size();
    size[node] = size[a] + size[b];
    parent[a] = parent[b] = node;
    merges.push_back({a, b, edge.weight, size[node]});
  }
  return merges;
}

struct CondensedEntry {
  size_t parent;  // condensed cluster id (0 is the root)
  size_t child;   // point index, or cluster id when is_cluster
  bool is_cluster;
  double lambda;
  size_t size;
};

struct CondensedTree {
  std::vector<CondensedEntry> entries;
  size_t cluster_count = 1;
};

double lambda_of(double distance) { return distance > 0.0 ? 1.0 / distance : kInf; }

CondensedTree condense(const std::vector<Merge>& merges, size_t n, size_t min_cluster_size) {
  CondensedTree tree;
  auto node_size = [&](size_t node) { return node < n ? size_t{1} : merges[node - n].size; };
  // Every point below `node` falls out of `cluster` at `lambda`.
  auto drop_all = [&](size_t node, size_t cluster, double lambda) {
    std::vector<size_t> stack{node};
    while (!stack.empty()) {
      const size_t at = stack.back();
      stack.pop_back();
      if (at < n) {
        tree.entries.push_back({cluster, at, false, lambda, 1});
      } else {
        stack.push_back(merges[at - n].right);
        stack.push_back(merges[at - n].left);
      }
    }
  };
  struct Work {
    size_t node;
    size_t cluster;
  };
  std::vector<Work> stack{{2 * n - 2, 0}};
  while (!stack.empty()) {
    const Work work = stack.back();
    stack.pop_back();
    if (work.node < n) {
      tree.entries.push_back({work.cluster, work.node, false, kInf, 1});
      continue;
    }
    const Merge& merge = merges[work.node - n];
    const double lambda = lambda_of(merge.distance);
    const bool left_big = node_size(merge.left) >= min_cluster_size;
    const bool right_big = node_size(merge.right) >= min_cluster_size;
    if (left_big && right_big) {
      for (size_t child : {merge.left, merge.right}) {
        const size_t id = tree.cluster_count++;
        tree.entries.push_back({work.cluster, id, true, lambda, node_size(child)});
        stack.push_back({child, id});
      }
    } else {
      for (size_t child : {merge.left, merge.right}) {
        const bool big = child == merge.left ? left_big : right_big;
        if (big) {
          stack.push_back({child, work.cluster});
        } else {
          drop_all(child, work.cluster, lambda);
        }
      }
    }
  }
  return tree;
}

double excess(double lambda, double birth) {
  if (std::isinf(lambda) && std::isinf(birth)) return 0.0;
  return lambda - birth;
}

std::vector<bool> select_clusters(const CondensedTree& tree, bool allow_single_cluster) {
  const size_t count = tree.cluster_count;
  std::vector<double> birth(count, 0.0);
  std::vector<std::optional<size_t>> parent_of(count);
  for (const auto& entry : tree.entries) {
    if (entry.is_cluster) {
      birth[entry.child] = entry.lambda;
      parent_of[entry.child] = entry.parent;
    }
  }
  std::vector<double> stability(count, 0.0);
  for (const auto& entry : tree.entries) {
    stability[entry.parent] += excess(entry.lambda, birth[entry.parent]) * static_cast<double>(entry.size);
  }
  std::vector<bool> selected(count, false);
  std::vector<double> subtree(count, 0.0);  // best stability achievable below and at a cluster
  std::vector<std::vector<size_t>> children(count);
  for (size_t c = 1; c < count; ++c) children[*parent_of[c]].push_back(c);
  // Children always have larger ids than their parents.
  for (size_t c = count; c-- > 0;) {
    double below = 0.0;
    for (size_t child : children[c]) below += subtree[child];
    if (c == 0 && !allow_single_cluster) {
      subtree[c] = below;
      continue;
    }
    if (children[c].empty() || stability[c] >= below) {
      selected[c] = true;
      subtree[c] = stability[c];
      std::vector<size_t> stack(children[c]);
      while (!stack.empty()) {
        const size_t d = stack.back();
        stack.pop_back();
        selected[d] = false;
        stack.insert(stack.end(), children[d].begin(), children[d].end());
      }
    } else {
      subtree[c] = below;
    }
  }
  return selected;
}

std::vector<int32_t> label_points(const CondensedTree& tree, const std::vector<bool>& selected, size_t n) {
  const size_t count = tree.cluster_count;
  std::vector<std::optional<size_t>> parent_of(count);
  for (const auto& entry : tree.entries) {
    if (entry.is_cluster) parent_of[entry.child] = entry.parent;
  }
  std::vector<int32_t> number(count, -1);
  int32_t next = 0;
  for (size_t c = 0; c < count; ++c) {
    if (selected[c]) number[c] = next++;
  }
  // A root chosen as the single cluster keeps only the points that stay as long as its last split.
  double root_threshold = 0.0;
  if (selected[0]) {
    for (const auto& entry : tree.entries) {
      if (entry.parent == 0) root_threshold = std::max(root_threshold, entry.lambda);
    }
  }
  std::vector<int32_t> labels(n, -1);
  for (const auto& entry : tree.entries) {
    if (entry.is_cluster) continue;
    std::optional<size_t> at = entry.parent;
    while (at && !selected[*at]) at = parent_of[*at];
    if (!at) continue;
    if (*at == 0 && entry.parent == 0 && entry.lambda < root_threshold) continue;
    labels[entry.child] = number[*at];
  }
  return labels;
}

}  // namespace

std::expected<std::vector<int32_t>, std::string> hdbscan_labels(std::span<const std::vector<float>> points,
                                                                const HdbscanParams& params) {
  if (params.min_cluster_size < 2) return std::unexpected(fmt::format("min_cluster_size 须至少为 2，收到 {}", params.min_cluster_size));
  if (params.min_samples < 1) return std::unexpected("min_samples 须至少为 1");
  const size_t n = points.size();
  if (n == 0) return std::vector<int32_t>{};
  for (const auto& point : points) {
    if (point.size() != points.front().size()) return std::unexpected("点的维数不一致");
  }
  if (n == 1) return std::vector<int32_t>(1, params.allow_single_cluster ? 0 : -1);
  const DistanceMatrix d = euclidean_distances(points);
  const auto core = core_distances(d, n, params.min_samples);
  const auto merges = single_linkage(mutual_reachability_tree(d, core, n), n);
  const CondensedTree tree = condense(merges, n, params.min_cluster_size);
  return label_points(tree, select_clusters(tree, params.allow_single_cluster), n);
}

}  // namespace engine
