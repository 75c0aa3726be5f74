/*
 * Compares the hashes of each pair of photos, joins close ones in a union-find, then sorts each
 * group and flags all but its first member. The work grows with the square of the photo count.
 */
#include "smart_pick/service/sp_duplicate_groups.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>

namespace {

class UnionFind {
 public:
  explicit UnionFind(std::size_t size) : _parent(size) { std::iota(_parent.begin(), _parent.end(), std::size_t{0}); }

  std::size_t find(std::size_t k) {
    // Points each visited entry straight at its root, which keeps later lookups short.
    if (_parent[k] != k) _parent[k] = find(_parent[k]);
    return _parent[k];
  }
  // Joins the roots, so whole groups merge. With a limit of 6, A–B at 6 and B–C at 6 put A and C
  // together even if they are 12 apart.
  void join(std::size_t a, std::size_t b) {
    const std::size_t ra = find(a);
    const std::size_t rb = find(b);
    if (ra != rb) _parent[ra] = rb;
  }

 private:
  std::vector<std::size_t> _parent;
};

// NaN compares false with everything and would break the strict ordering that the sort needs.
float rankOf(const SpDupAnalyzed& photo) {
  return std::isnan(photo.quality) ? -std::numeric_limits<float>::infinity() : photo.quality;
}

}  // namespace

int spDupMaxHamming(SpDuplicateSimilarity similarity) {
  switch (similarity) {
    case SpDuplicateSimilarity::duplicate: return 6;
    case SpDuplicateSimilarity::standard: return 9;
    case SpDuplicateSimilarity::similar: return 14;
  }
  return 6;
}

std::vector<SpDuplicateFlag> spDuplicateFlags(const std::vector<SpDupAnalyzed>& analyzed, int maxDistance) {
  const std::size_t n = analyzed.size();
  UnionFind groups(n);
  for (std::size_t i = 0; i < n; ++i) {
    // A photo without a hash stays alone in its group and so comes out as not duplicate.
    if (analyzed[i].perceptualHash == 0) continue;
    for (std::size_t j = i + 1; j < n; ++j) {
      if (analyzed[j].perceptualHash == 0) continue;
      // XOR leaves a one where the hashes differ: 1011 ^ 0110 = 1101, a distance of 3.
      if (std::popcount(analyzed[i].perceptualHash ^ analyzed[j].perceptualHash) <= maxDistance) groups.join(i, j);
    }
  }
  // Groups in the order of their first member.
  std::vector<std::vector<std::size_t>> ordered;
  std::map<std::size_t, std::size_t> groupOfRoot;
  for (std::size_t k = 0; k < n; ++k) {
    // A root need not be the first member (joining 0 and 1 makes 1 the root), so roots are mapped
    // to places in `ordered`; a new root gets the place filled just below.
    const auto [found, added] = groupOfRoot.try_emplace(groups.find(k), ordered.size());
    if (added) ordered.emplace_back();
    ordered[found->second].push_back(k);
  }
  std::vector<SpDuplicateFlag> flags;
  flags.reserve(n);
  for (std::vector<std::size_t>& members : ordered) {
    std::ranges::sort(members, [&analyzed](std::size_t a, std::size_t b) {
      const float qa = rankOf(analyzed[a]);
      const float qb = rankOf(analyzed[b]);
      return qa != qb ? qa > qb : analyzed[a].imageId < analyzed[b].imageId;
    });
    for (std::size_t place = 0; place < members.size(); ++place) {
      flags.push_back({.imageId = analyzed[members[place]].imageId, .duplicate = place > 0});
    }
  }
  return flags;
}
