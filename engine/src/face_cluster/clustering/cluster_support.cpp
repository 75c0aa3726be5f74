#include "face_cluster/clustering/cluster_support.h"

#include <algorithm>
#include <map>
#include <queue>
#include <set>
#include <tuple>

#include "face_cluster/clustering/similarity_links.h"

namespace engine {
namespace {

// A part of one group: the sum of its members' unit vectors gives the average similarity to another part
// as one dot product, (Σa · Σb) ÷ (|a| × |b|).
struct SupportPart {
  std::vector<double> unit_sum;
  size_t size = 1;
  std::set<size_t> linked_parts;
  unsigned version = 0;
  bool merged_away = false;
};

struct PartPair {
  double average;
  size_t a, b;  // part indices, a < b
  unsigned version_a, version_b;
};

// Highest average first; equal averages by part indices, so the order never depends on the heap.
struct WorsePair {
  bool operator()(const PartPair& x, const PartPair& y) const {
    return std::tie(x.average, y.a, y.b) < std::tie(y.average, x.a, x.b);
  }
};

std::vector<double> unit_vector(std::span<const float> feature) {
  const float norm = embedding_norm(feature);
  std::vector<double> unit(feature.size(), 0.0);
  if (norm == 0.0f) return unit;
  for (size_t k = 0; k < feature.size(); ++k) unit[k] = static_cast<double>(feature[k]) / norm;
  return unit;
}

double average_similarity(const SupportPart& a, const SupportPart& b) {
  double dot = 0;
  for (size_t k = 0; k < std::min(a.unit_sum.size(), b.unit_sum.size()); ++k) dot += a.unit_sum[k] * b.unit_sum[k];
  return dot / (static_cast<double>(a.size) * static_cast<double>(b.size));
}

class GroupSplit {
 public:
  GroupSplit(std::span<const size_t> members, std::span<const std::span<const float>> features,
             const AdjacencyLists& graph)
      : members_(members), owner_(members.size()) {
    std::map<size_t, size_t> part_of_face;
    for (size_t p = 0; p < members.size(); ++p) part_of_face.emplace(members[p], p);
    parts_.resize(members.size());
    for (size_t p = 0; p < members.size(); ++p) {
      owner_[p] = p;
      parts_[p].unit_sum = unit_vector(features[members[p]]);
      for (size_t linked : graph[members[p]]) {
        if (const auto it = part_of_face.find(linked); it != part_of_face.end()) parts_[p].linked_parts.insert(it->second);
      }
    }
    for (size_t p = 0; p < parts_.size(); ++p) {
      for (size_t q : parts_[p].linked_parts) {
        if (q > p) push(p, q);
      }
    }
  }

  void merge_while_supported(double threshold) {
    while (!queue_.empty()) {
      const PartPair best = queue_.top();
      queue_.pop();
      const SupportPart& a = parts_[best.a];
      const SupportPart& b = parts_[best.b];
      if (a.merged_away || b.merged_away || a.version != best.version_a || b.version != best.version_b) continue;
      if (!(best.average >= threshold)) return;
      merge(best.a, best.b);
    }
  }

  // For each member, in member order, the smallest face index of the part it ended in.
  std::vector<size_t> labels() {
    std::vector<size_t> out(members_.size());
    for (size_t p = 0; p < members_.size(); ++p) out[p] = members_[root(p)];
    return out;
  }

 private:
  void push(size_t a, size_t b) {
    queue_.push({average_similarity(parts_[a], parts_[b]), a, b, parts_[a].version, parts_[b].version});
  }

  // SupportPart b goes into part a (a < b, so a's first member stays the smallest face).
  void merge(size_t a, size_t b) {
    SupportPart& into = parts_[a];
    SupportPart& from = parts_[b];
    if (from.unit_sum.size() > into.unit_sum.size()) into.unit_sum.resize(from.unit_sum.size(), 0.0);
    for (size_t k = 0; k < from.unit_sum.size(); ++k) into.unit_sum[k] += from.unit_sum[k];
    into.size += from.size;
    ++into.version;
    for (size_t q : from.linked_parts) {
      if (q == a) continue;
      parts_[q].linked_parts.erase(b);
      parts_[q].linked_parts.insert(a);
      into.linked_parts.insert(q);
    }
    into.linked_parts.erase(b);
    from.linked_parts.clear();
    from.unit_sum.clear();
    from.merged_away = true;
    owner_[b] = a;
    for (size_t q : into.linked_parts) push(std::min(a, q), std::max(a, q));
  }

  size_t root(size_t p) {
    while (owner_[p] != p) p = owner_[p] = owner_[owner_[p]];
    return p;
  }

  std::span<const size_t> members_;
  std::vector<SupportPart> parts_;
  std::vector<size_t> owner_;  // the part a part was merged into; itself while it stands
  std::priority_queue<PartPair, std::vector<PartPair>, WorsePair> queue_;
};

}  // namespace

std::vector<size_t> split_unsupported_groups(std::span<const size_t> labels,
                                             std::span<const std::span<const float>> features,
                                             const AdjacencyLists& graph, double threshold) {
  std::map<size_t, std::vector<size_t>> groups;
  for (size_t face = 0; face < labels.size(); ++face) groups[labels[face]].push_back(face);
  std::vector<size_t> split(labels.size());
  for (const auto& [label, members] : groups) {
    GroupSplit parts(members, features, graph);
    parts.merge_while_supported(threshold);
    const std::vector<size_t> part_labels = parts.labels();
    for (size_t m = 0; m < members.size(); ++m) split[members[m]] = part_labels[m];
  }
  return split;
}

}  // namespace engine
