// The filters between face detection and the per-face work: too small to embed, passers-by (by the
// photo's saliency and by size relative to the largest face), and the single-face choice with its
// whole-photo fallback for photos that show one person.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "face/detection/detected_face.h"
#include "face/saliency/saliency_map.h"

namespace engine {

enum class FaceBranch : uint8_t { normal, large_image };

struct CandidateFilterSettings {
  bool enable_saliency_detection = false;
  float saliency_threshold = 0.5f;
  bool single_face_per_image = false;
  bool use_whole_image_if_no_face = false;
};

// Removes, in order-keeping fashion, every face whose area is below `threshold` (or not a number).
void keep_faces_with_min_area(std::vector<DetectedFace>& faces, float threshold);

// The map value under the face centre; 0 when the image or the map has a zero side.
float saliency_at_face_centre(const FaceBox& box, uint32_t image_width, uint32_t image_height, const SaliencyMap& map);

// The index of the face with the largest width × height × score (the first on ties and when none is positive).
size_t best_single_face(const std::vector<DetectedFace>& faces);

// All filters in their order; `saliency` is the map when one was computed.
std::vector<DetectedFace> filter_candidate_faces(std::vector<DetectedFace> faces, uint32_t image_width,
                                                 uint32_t image_height, const SaliencyMap* saliency,
                                                 const CandidateFilterSettings& settings, const std::string& path,
                                                 FaceBranch branch);

}  // namespace engine
