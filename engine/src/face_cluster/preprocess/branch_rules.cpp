#include "face_cluster/preprocess/branch_rules.h"

#include <algorithm>

#include "face/detection/scrfd_geometry.h"

namespace engine {

bool saliency_size_allowed(uint32_t width, uint32_t height) {
  return std::max(width, height) <= kLargeImageLongSide && uint64_t{width} * height <= kSaliencyMaxPixels;
}

// The same rule that sends a photo to detection in windows.
bool takes_large_image_branch(uint32_t width, uint32_t height) { return uses_detection_windows(width, height); }

}  // namespace engine
