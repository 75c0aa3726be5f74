/*
 * Decides which clusters are isolated, computes cluster statistics and builds the result records.
 * The isolation check maps global face indices back to photo paths, reduces a cluster to its
 * distinct photos and, for a small group of photos, compares their hashes pair by pair. This
 * relies on the face numbering of collect_face_nodes: photos in list order, faces in order within
 * a photo. The lookup tables hold views of the paths in the image results, so the list has to stay
 * in place during the check. The full record takes over both lists, while the summary carries
 * counts only.
 */
#include "face_cluster/clustering/cluster_result_assembly.h"

#include <algorithm>
#include <array>
#include <bit>
#include <map>
#include <string_view>

namespace engine {
namespace {

using PhotoHash = std::array<uint64_t, 4>;

// Both limits are inclusive: five photos can still form a burst and six cannot; a distance of 5
// passes and 6 fails.
constexpr size_t kMaxBurstPhotos = 5;
constexpr int kMaxBurstHashDistance = 5;

// The position in the returned list is the global face index. Photos with 2, 0 and 3 faces give
// indices 0 and 1 to the first photo and 2 to 4 to the third.
std::vector<std::string_view> photo_of_each_face(std::span<const bridge::ImageFaceResult> image_results) {
  std::vector<std::string_view> photos;
  for (const bridge::ImageFaceResult& image : image_results) photos.insert(photos.end(), image.faces.size(), image.image_path);
  return photos;
}

// Photos without a hash of exactly four words are left out, which later makes a pair containing
// them fail. If a path occurs twice, the last usable hash counts.
std::map<std::string_view, PhotoHash> photo_hashes(std::span<const bridge::ImageFaceResult> image_results) {
  std::map<std::string_view, PhotoHash> hashes;
  for (const bridge::ImageFaceResult& image : image_results) {
    if (!image.phash || image.phash->size() != 4) continue;
    const auto& words = *image.phash;
    hashes.insert_or_assign(image.image_path, PhotoHash{words[0], words[1], words[2], words[3]});
  }
  return hashes;
}

// XOR leaves a 1 for every differing bit, and popcount adds them up over the four words, giving 0
// to 256. Words 1011 and 0010 differ in 1001, so they add 2.
int hash_distance(const PhotoHash& a, const PhotoHash& b) {
  int bits = 0;
  for (size_t w = 0; w < a.size(); ++w) bits += std::popcount(a[w] ^ b[w]);
  return bits;
}

// Every pair of the photos has a hash and the two differ in at most 5 bits.
bool near_identical_burst(const std::vector<std::string_view>& photos,
                          const std::map<std::string_view, PhotoHash>& hashes) {
  if (hashes.empty()) return false;
  // Comparing only neighbouring photos would let a burst drift: if A to B and B to C each differ
  // in 4 bits, A to C can differ in 8, and that pair must fail the group.
  for (size_t a = 0; a < photos.size(); ++a) {
    for (size_t b = a + 1; b < photos.size(); ++b) {
      const auto hash_a = hashes.find(photos[a]);
      const auto hash_b = hashes.find(photos[b]);
      if (hash_a == hashes.end() || hash_b == hashes.end()) return false;
      if (hash_distance(hash_a->second, hash_b->second) > kMaxBurstHashDistance) return false;
    }
  }
  return true;
}

// Keeps photos in order of first appearance, compared by path text. Face indices beyond the list
// are skipped, so the result can be empty even when the cluster has faces.
std::vector<std::string_view> distinct_photos(const bridge::FaceCluster& cluster,
                                              const std::vector<std::string_view>& photo_of_face) {
  std::vector<std::string_view> photos;
  for (uint64_t face : cluster.face_indices) {
    if (face >= photo_of_face.size()) continue;
    if (std::find(photos.begin(), photos.end(), photo_of_face[face]) == photos.end()) {
      photos.push_back(photo_of_face[face]);
    }
  }
  return photos;
}

}  // namespace

// Overwrites the flag of every cluster, so it can be run again after the clusters change.
void mark_isolated_clusters(std::vector<bridge::FaceCluster>& clusters,
                            std::span<const bridge::ImageFaceResult> image_results) {
  const std::vector<std::string_view> photo_of_face = photo_of_each_face(image_results);
  const std::map<std::string_view, PhotoHash> hashes = photo_hashes(image_results);
  for (bridge::FaceCluster& cluster : clusters) {
    const std::vector<std::string_view> photos = distinct_photos(cluster, photo_of_face);
    if (photos.size() == 1) {
      cluster.is_isolated = true;
    } else if (photos.empty() || photos.size() > kMaxBurstPhotos) {
      // The empty case must be caught here, because near_identical_burst finds no failing pair in
      // an empty list and would return true whenever hashes exist.
      cluster.is_isolated = false;
    } else {
      cluster.is_isolated = near_identical_burst(photos, hashes);
    }
  }
}

void clear_unclassified_flags(std::vector<bridge::FaceCluster>& clusters) {
  for (bridge::FaceCluster& cluster : clusters) cluster.is_noise = false;
}

// An empty list returns before the division by the cluster count. Sizes 4, 1 and 1 give 6 faces,
// largest 4, smallest 1 and average 2.0.
bridge::ClusterStats compute_cluster_stats(std::span<const bridge::FaceCluster> clusters) {
  bridge::ClusterStats stats;
  if (clusters.empty()) return stats;
  stats.total_clusters = clusters.size();
  // Seeded from a real cluster, since a minimum that started at zero would never rise.
  stats.min_cluster_size = clusters.front().face_count;
  for (const bridge::FaceCluster& cluster : clusters) {
    stats.total_faces += cluster.face_count;
    stats.max_cluster_size = std::max(stats.max_cluster_size, cluster.face_count);
    stats.min_cluster_size = std::min(stats.min_cluster_size, cluster.face_count);
  }
  stats.avg_cluster_size = static_cast<double>(stats.total_faces) / static_cast<double>(stats.total_clusters);
  return stats;
}

uint64_t count_faces(std::span<const bridge::ImageFaceResult> image_results) {
  uint64_t faces = 0;
  for (const bridge::ImageFaceResult& image : image_results) faces += image.faces.size();
  return faces;
}

// The counts and statistics are read before the lists are moved into the record; reversing that
// order would count emptied vectors. The top-level face total comes from the photos, the one in
// the statistics from the clusters' face counts.
bridge::ClusterResult full_cluster_result(std::vector<bridge::ImageFaceResult> image_results,
                                          std::vector<bridge::FaceCluster> clusters) {
  bridge::ClusterResult result;
  result.success = true;
  result.total_images = image_results.size();
  result.total_faces = count_faces(image_results);
  result.total_clusters = clusters.size();
  result.stats = compute_cluster_stats(clusters);
  result.image_results = std::move(image_results);
  result.clusters = std::move(clusters);
  return result;
}

// Sets the face total both at the top level and in the statistics; cluster counts and sizes are
// left at their record defaults.
bridge::ClusterResult summary_cluster_result(uint64_t total_images, uint64_t total_faces) {
  bridge::ClusterResult summary;
  summary.success = true;
  summary.total_images = total_images;
  summary.total_faces = total_faces;
  summary.stats.total_faces = total_faces;
  return summary;
}

bridge::ClusterResult failed_cluster_result(std::string error) {
  bridge::ClusterResult failed;
  failed.error_message = std::move(error);
  return failed;
}

}  // namespace engine
