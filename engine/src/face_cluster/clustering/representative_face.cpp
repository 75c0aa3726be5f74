#include "face_cluster/clustering/representative_face.h"

#include <map>
#include <string_view>

namespace engine {
namespace {

struct Candidate {
  bool alone = false;
  float area = 0;
  float score = 0;
};

bool replaces(const Candidate& next, const Candidate& best) {
  if (next.alone != best.alone) return next.alone;
  if (next.area > best.area) return true;
  if (best.area > next.area) return false;
  return !(best.score > next.score);
}

}  // namespace

size_t pick_representative_face(std::span<const uint64_t> members, const FaceNodeDetails& details) {
  if (members.size() < 2) return 0;
  std::map<std::string_view, size_t> faces_per_photo;
  for (uint64_t face : members) ++faces_per_photo[details.photo_key(face)];
  auto candidate = [&](uint64_t face) {
    return Candidate{faces_per_photo[details.photo_key(face)] == 1, details.area(face), details.score(face)};
  };
  size_t best = 0;
  Candidate best_candidate = candidate(members[0]);
  for (size_t i = 1; i < members.size(); ++i) {
    const Candidate next = candidate(members[i]);
    if (replaces(next, best_candidate)) {
      best = i;
      best_candidate = next;
    }
  }
  return best;
}

}  // namespace engine
