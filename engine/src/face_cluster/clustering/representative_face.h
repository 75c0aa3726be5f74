// The face that stands for a group of faces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "face_cluster/clustering/face_nodes.h"

namespace engine {

// Position in `members` (global face indices, at least one) of the representative: a face alone on its
// photo among the members beats one that is not, then the larger box area wins, then the higher score;
// a complete tie (or areas that cannot be compared and equal scores) goes to the later member.
size_t pick_representative_face(std::span<const uint64_t> members, const FaceNodeDetails& details);

}  // namespace engine
