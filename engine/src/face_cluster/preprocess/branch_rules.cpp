#include "face_cluster/preprocess/branch_rules.h"

#include <algorithm>

#include "face/detection/detection_window_plan.h"
#include "face/detection/face_box_filters.h"

namespace engine {

bool saliency_size_allowed(uint32_t width, uint32_t height) {
  return std::max(width, height) <= kLargeImageLongSide && uint64_t{width} * height <= kSaliencyMaxPixels;
}

bool takes_large_image_branch(uint32_t width, uint32_t height) {
  return plan_detection_windows(width, height, std::nullopt, kMinFaceLongSide).windowed();
}

}  // namespace engine
