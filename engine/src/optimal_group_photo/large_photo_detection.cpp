#include "optimal_group_photo/large_photo_detection.h"

#include <algorithm>

#include "face/detection/face_detection.h"
#include "face/detection/face_box_filters.h"

namespace engine {
namespace {

template <class Photo>
std::expected<std::vector<DetectedFace>, EngineError> detect_large_photo_of(const Photo& photo,
                                                                            const SlotModel& detector,
                                                                            const WindowDone& on_window,
                                                                            const WindowGrid& grid,
                                                                            const DetectorSessionPool& sessions) {
  auto merged = detect_in_photo_windows(detector, photo, kLargePhotoScoreThreshold, kLargePhotoLogModule, on_window,
                                        grid, sessions);
  if (!merged) return std::unexpected(std::move(merged.error()));
  return merge_window_faces(std::move(*merged), photo.width, photo.height, kLargePhotoLogModule);
}

}  // namespace

ImportDetectionChoice import_detection_choice(const DetectionWindowPlan& plan, uint32_t width, uint32_t height) {
  if (plan.windowed()) {
    return {true, static_cast<float>(kScrfdInputSide) / static_cast<float>(std::max(plan.grid.side, 1u))};
  }
  const uint32_t long_side = std::max({width, height, 1u});
  return {false, static_cast<float>(kScrfdInputSide) / static_cast<float>(long_side)};
}

ImportDetectionChoice import_detection_choice(uint32_t width, uint32_t height) {
  return import_detection_choice(plan_detection_windows(width, height, std::nullopt, kMinFaceLongSide), width, height);
}

std::expected<std::vector<DetectedFace>, EngineError> detect_faces_large_photo(const Rgb8Image& photo,
                                                                               const SlotModel& detector,
                                                                               const WindowDone& on_window,
                                                                               const WindowGrid& grid,
                                                                               const DetectorSessionPool& sessions) {
  return detect_large_photo_of(photo, detector, on_window, grid, sessions);
}

std::expected<std::vector<DetectedFace>, EngineError> detect_faces_large_photo(const DecodedImage& photo,
                                                                               const SlotModel& detector,
                                                                               const WindowDone& on_window,
                                                                               const WindowGrid& grid,
                                                                               const DetectorSessionPool& sessions) {
  return detect_large_photo_of(photo, detector, on_window, grid, sessions);
}

}  // namespace engine
