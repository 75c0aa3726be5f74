/*
 * Reduces a cluster to the set of photo paths its faces lie on and decides by their number. One
 * path is isolated, none or more than five is not, and only for two to five are the perceptual
 * hashes compared.
 */
#include "optimal_group_photo/service/import/ogp_cluster_isolation.h"

#include <bit>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace {

constexpr std::size_t kOgpHashWords = 4;
// Exclusive limit over the 256 bits of a hash: 5 differing bits pass, 6 do not.
constexpr int kOgpNearIdenticalBits = 6;
constexpr std::size_t kOgpMaxIsolatedPhotos = 5;

using OgpPhotoHashes = std::map<std::string, std::vector<std::uint64_t>>;

// Later photos of the same path replace earlier ones, as the engine reads them.
OgpPhotoHashes ogpPhotoHashes(const std::vector<bridge::ImageFaceResult>& photos) {
  OgpPhotoHashes hashes;
  for (const bridge::ImageFaceResult& photo : photos) {
    // A photo whose hash is missing or has another length adds no entry.
    if (photo.phash && photo.phash->size() == kOgpHashWords) hashes[photo.image_path] = *photo.phash;
  }
  return hashes;
}

bool ogpNearIdentical(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b) {
  int bits = 0;
  for (std::size_t i = 0; i < kOgpHashWords; ++i) bits += std::popcount(a[i] ^ b[i]);
  return bits < kOgpNearIdenticalBits;
}

}  // namespace

bool ogpClusterIsIsolated(const bridge::FaceCluster& cluster, const std::vector<std::size_t>& photoOfFace,
                          const std::vector<bridge::ImageFaceResult>& photos) {
  std::set<std::string> paths;
  for (const std::uint64_t face : cluster.face_indices) {
    // Face numbers beyond the table are ignored, and several faces on one photo count as one path.
    if (face < photoOfFace.size()) paths.insert(photos[photoOfFace[face]].image_path);
  }
  if (paths.size() == 1) return true;
  if (paths.empty() || paths.size() > kOgpMaxIsolatedPhotos) return false;
  const OgpPhotoHashes hashes = ogpPhotoHashes(photos);
  if (hashes.empty()) return false;
  for (auto a = paths.begin(); a != paths.end(); ++a) {
    for (auto b = std::next(a); b != paths.end(); ++b) {
      const auto hashA = hashes.find(*a);
      const auto hashB = hashes.find(*b);
      // All pairs are compared because closeness does not carry over: A and B may differ in 4
      // bits, B and C in 4 others, which puts A and C 8 apart.
      if (hashA == hashes.end() || hashB == hashes.end() || !ogpNearIdentical(hashA->second, hashB->second)) return false;
    }
  }
  return true;
}
