/*
 * Merges persons that clustering split although their faces sit in the same place on shots of one
 * framing. The photos are flattened into one face list whose positions are the numbers used in
 * face_indices; pairs of that list become links between cluster positions, sorted by likeness.
 * OgpClusterJoins applies them greedily and refuses a join that would put two faces of one photo
 * together. The groups are then turned back into a cluster list, and the result is changed only
 * when that list got shorter.
 */
#include "optimal_group_photo/service/import/ogp_same_spot_clusters.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <set>

#include "optimal_group_photo/service/import/ogp_cluster_isolation.h"
#include "optimal_group_photo/service/import/ogp_face_iou_match.h"

namespace {

// A face's place as fractions of its photo's sides, the photo's shape, and its unit embedding (empty when
// it has none usable).
struct OgpSpotFace {
  // Index into image_results; tells whether two faces come from different photos.
  std::size_t photo = 0;
  std::optional<bridge::FaceBox> place;
  double shape = 0;
  std::vector<double> unit;
};

// A proposal to join two clusters, backed by one pair of faces; several links may name the same
// two clusters.
struct OgpSpotLink {
  double cosine = 0;
  std::size_t first = 0;   // cluster positions
  std::size_t second = 0;
};

// Scales to length 1, so {3, 4} becomes {0.6, 0.8}. Summing in double keeps large float values
// from overflowing when squared.
std::vector<double> ogpUnitVector(const std::vector<float>& values) {
  double squares = 0;
  for (const float value : values) squares += double{value} * double{value};
  // Written as a negated comparison so that a NaN sum is turned away too, along with an all-zero
  // or empty vector.
  if (!(squares > 0) || !std::isfinite(squares)) return {};
  const double norm = std::sqrt(squares);
  std::vector<double> unit;
  unit.reserve(values.size());
  for (const float value : values) unit.push_back(double{value} / norm);
  return unit;
}

// Adds an entry for every face, even one without place or embedding. Skipping one would shift the
// later positions and break their match with face_indices.
std::vector<OgpSpotFace> ogpSpotFaces(const std::vector<bridge::ImageFaceResult>& photos) {
  std::vector<OgpSpotFace> faces;
  for (std::size_t p = 0; p < photos.size(); ++p) {
    const bridge::ImageFaceResult& photo = photos[p];
    const bool sized = photo.width.value_or(0) > 0 && photo.height.value_or(0) > 0;
    const double w = sized ? double(*photo.width) : 1;
    const double h = sized ? double(*photo.height) : 1;
    // Embeddings pair with faces by index, so a differing count makes the pairing unknown and the
    // whole photo goes without.
    const bool embedded = photo.embeddings.size() == photo.faces.size();
    for (std::size_t i = 0; i < photo.faces.size(); ++i) {
      OgpSpotFace face{p, std::nullopt, sized ? w / h : 0, {}};
      const bridge::FaceBox& box = photo.faces[i].box;
      // Fractions make shots of different resolution comparable: in a 4000 × 3000 photo a box at x
      // 1000 of width 400 becomes x 0.25, width 0.1.
      if (sized) face.place = bridge::FaceBox{float(box.x / w), float(box.y / h), float(box.width / w), float(box.height / h)};
      if (embedded) face.unit = ogpUnitVector(photo.embeddings[i]);
      faces.push_back(std::move(face));
    }
  }
  return faces;
}

// The cluster position of every face; none for faces of no person or of the group of unplaced faces.
std::vector<std::optional<std::size_t>> ogpClusterOfFace(const std::vector<bridge::FaceCluster>& clusters,
                                                         std::size_t faceCount) {
  std::vector<std::optional<std::size_t>> owner(faceCount);
  for (std::size_t c = 0; c < clusters.size(); ++c) {
    if (clusters[c].is_noise) continue;
    for (const std::uint64_t face : clusters[c].face_indices) {
      if (face < faceCount) owner[face] = c;
    }
  }
  return owner;
}

bool ogpSameFraming(const OgpSpotFace& a, const OgpSpotFace& b) {
  return a.place && b.place && a.photo != b.photo && std::abs(a.shape / b.shape - 1) <= kOgpSameSpotShapeTolerance;
}

double ogpPlaceOverlap(const bridge::FaceBox& a, const bridge::FaceBox& b) {
  return ogpBoxIou(a.x, a.y, a.width, a.height, b.x, b.y, b.width, b.height);
}

// For unit vectors the dot product is the cosine. None when either embedding is unusable or the
// lengths differ, so such a pair yields no link.
std::optional<double> ogpCosine(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.empty() || a.size() != b.size()) return std::nullopt;
  return std::inner_product(a.begin(), a.end(), b.begin(), 0.0);
}

// Pairs of faces of two persons in the same place of two shots of one framing and alike enough, most alike first.
std::vector<OgpSpotLink> ogpSameSpotLinks(const std::vector<OgpSpotFace>& faces,
                                          const std::vector<std::optional<std::size_t>>& owner) {
  std::vector<OgpSpotLink> links;
  for (std::size_t a = 0; a < faces.size(); ++a) {
    for (std::size_t b = a + 1; b < faces.size(); ++b) {
      // The framing test must stay ahead of the overlap: it ensures that both places dereferenced
      // there exist.
      if (!owner[a] || !owner[b] || *owner[a] == *owner[b] || !ogpSameFraming(faces[a], faces[b])) continue;
      if (ogpPlaceOverlap(*faces[a].place, *faces[b].place) < kOgpSameSpotMinIou) continue;
      const std::optional<double> cosine = ogpCosine(faces[a].unit, faces[b].unit);
      if (cosine && *cosine >= kOgpSameSpotMinCosine) links.push_back({*cosine, *owner[a], *owner[b]});
    }
  }
  // Joins are greedy, so order decides the outcome. The stable sort keeps equal cosines in scan
  // order, which makes the grouping repeatable.
  std::stable_sort(links.begin(), links.end(), [](const OgpSpotLink& x, const OgpSpotLink& y) { return x.cosine > y.cosine; });
  return links;
}

// Clusters joined into groups that never hold two faces of one photo; the group of every cluster position.
class OgpClusterJoins {
 public:
  // Starts with each cluster as its own root, holding the set of photos its faces come from.
  OgpClusterJoins(const std::vector<bridge::FaceCluster>& clusters, const std::vector<OgpSpotFace>& faces)
      : _root(clusters.size()), _photos(clusters.size()) {
    std::iota(_root.begin(), _root.end(), std::size_t{0});
    for (std::size_t c = 0; c < clusters.size(); ++c) {
      for (const std::uint64_t face : clusters[c].face_indices) {
        if (face < faces.size()) _photos[c].insert(faces[face].photo);
      }
    }
  }

  // Strong links win. If A–B has cosine 0.8, B–C 0.6, and A and C share a photo, A and B join
  // first and C is then refused, since the check covers the photos of the whole group.
  void join(std::size_t a, std::size_t b) {
    a = root(a);
    b = root(b);
    if (a == b) return;
    const bool shared = std::ranges::any_of(_photos[b], [&](std::size_t photo) { return _photos[a].contains(photo); });
    if (shared) return;
    // The sets are disjoint here, so merge moves everything over. From now on the set at root a
    // speaks for the group and the one at b is not read again.
    _photos[a].merge(_photos[b]);
    _root[b] = a;
  }

  // Shortens the chain while walking it, which is why this lookup is not const.
  std::size_t root(std::size_t c) {
    while (_root[c] != c) c = _root[c] = _root[_root[c]];
    return c;
  }

 private:
  std::vector<std::size_t> _root;
  std::vector<std::set<std::size_t>> _photos;
};

// The member of each group whose place, id and representative the joined person keeps: the one with the
// most faces, the earlier on a tie.
std::vector<std::size_t> ogpGroupLeads(const std::vector<bridge::FaceCluster>& clusters, OgpClusterJoins& joins) {
  // Indexed by group root, not by cluster: if cluster 2 with 3 faces is the root and cluster 5
  // with 7 faces joined it, lead[2] ends as 5.
  std::vector<std::size_t> lead(clusters.size());
  std::iota(lead.begin(), lead.end(), std::size_t{0});
  for (std::size_t c = 0; c < clusters.size(); ++c) {
    std::size_t& best = lead[joins.root(c)];
    if (clusters[c].face_count > clusters[best].face_count) best = c;
  }
  return lead;
}

// The joined persons; a person that gained faces is judged isolated or not anew.
std::vector<bridge::FaceCluster> ogpJoinedClusters(const bridge::ClusterResult& result, const std::vector<OgpSpotFace>& spots,
                                                   OgpClusterJoins& joins) {
  const std::vector<bridge::FaceCluster>& clusters = result.clusters;
  std::vector<std::size_t> photoOfFace;
  for (const OgpSpotFace& spot : spots) photoOfFace.push_back(spot.photo);
  const std::vector<std::size_t> lead = ogpGroupLeads(clusters, joins);
  // Collected under the lead's position, the one that survives into the new list.
  std::vector<std::vector<std::uint64_t>> faces(clusters.size());
  for (std::size_t c = 0; c < clusters.size(); ++c) {
    auto& into = faces[lead[joins.root(c)]];
    into.insert(into.end(), clusters[c].face_indices.begin(), clusters[c].face_indices.end());
  }
  std::vector<bridge::FaceCluster> joined;
  for (std::size_t c = 0; c < clusters.size(); ++c) {
    // Clusters absorbed by another lead drop out here. Should 0 (2 faces) and 2 (5 faces) be
    // joined, the list becomes cluster 1 followed by cluster 2 with 7 faces.
    if (lead[joins.root(c)] != c) continue;
    bridge::FaceCluster person = clusters[c];
    person.face_indices = std::move(faces[c]);
    // Members were appended cluster by cluster, so their face numbers are out of order until
    // sorted.
    std::ranges::sort(person.face_indices);
    person.face_count = person.face_indices.size();
    if (person.face_count != clusters[c].face_count) {
      person.is_isolated = ogpClusterIsIsolated(person, photoOfFace, result.image_results);
    }
    joined.push_back(std::move(person));
  }
  return joined;
}

// Sizes 7, 3 and 2 give a total of 12, an average of 4, a maximum of 7 and a minimum of 2. The
// group of unplaced faces counts like the others.
bridge::ClusterStats ogpClusterStats(const std::vector<bridge::FaceCluster>& clusters) {
  bridge::ClusterStats stats;
  // Leaves the defaults, as there is no first cluster to read and the average would divide by
  // zero.
  if (clusters.empty()) return stats;
  // Seeded from a real size, because a minimum starting at 0 would never rise.
  stats.min_cluster_size = clusters.front().face_count;
  for (const bridge::FaceCluster& cluster : clusters) {
    stats.total_faces += cluster.face_count;
    stats.max_cluster_size = std::max(stats.max_cluster_size, cluster.face_count);
    stats.min_cluster_size = std::min(stats.min_cluster_size, cluster.face_count);
  }
  stats.total_clusters = clusters.size();
  stats.avg_cluster_size = double(stats.total_faces) / double(stats.total_clusters);
  return stats;
}

}  // namespace

// Expects face_indices to number the faces of image_results photo after photo. Without links, or
// when every join is refused, the result stays untouched.
void ogpJoinSameSpotClusters(bridge::ClusterResult& result) {
  const std::vector<OgpSpotFace> faces = ogpSpotFaces(result.image_results);
  const std::vector<OgpSpotLink> links = ogpSameSpotLinks(faces, ogpClusterOfFace(result.clusters, faces.size()));
  if (links.empty()) return;
  OgpClusterJoins joins(result.clusters, faces);
  for (const OgpSpotLink& link : links) joins.join(link.first, link.second);
  std::vector<bridge::FaceCluster> joined = ogpJoinedClusters(result, faces, joins);
  if (joined.size() == result.clusters.size()) return;
  result.clusters = std::move(joined);
  result.total_clusters = result.clusters.size();
  result.stats = ogpClusterStats(result.clusters);
}
