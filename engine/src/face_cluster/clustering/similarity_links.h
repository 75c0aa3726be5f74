// The links of the similarity graph: for every face the later faces whose cosine similarity reaches the
// threshold. Each pair's dot product is the single-precision sum in ascending component order, whichever
// path computes it, so the links do not depend on the path or the machine.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace engine {

// norm(i) = square root of the single-precision sum of squares in component order.
float embedding_norm(std::span<const float> vector);

// For face i the ascending list of the faces j > i linked to it; empty for a face of norm 0. Runs on the
// data-parallel pool of the calling thread. `norms` holds embedding_norm of every face.
std::vector<std::vector<size_t>> similar_later_faces(std::span<const std::span<const float>> features,
                                                     std::span<const float> norms, double threshold);

}  // namespace engine
