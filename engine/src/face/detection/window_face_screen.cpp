/*
 * Decides which faces found in one window of a large photo are kept, beside a pass over the whole
 * photo. window_face_screen works out the limits once per photo and grid, and screen_window_face
 * then holds each face against them with its window's place. Face boxes are in window pixels,
 * while the size limit and the overlap are in photo pixels, so both must share one scale.
 */
#include "face/detection/window_face_screen.h"

#include <algorithm>
#include <cmath>

#include "face/detection/face_detection.h"

namespace engine {
namespace {

// Whether the box touches the window's start or end along one axis where a neighbouring window goes on, and fits
// the overlap there, so that the neighbour holds it whole.
bool cut_along(float start, float length, uint32_t origin, uint32_t window_length, uint32_t photo_length,
               uint32_t overlap, float margin) {
  // A box longer than the overlap may not fit in the neighbour either, so it is not given up here.
  if (length > static_cast<float>(overlap)) return false;
  // At the photo's own border no neighbour holds the face, so a box touching that border does not
  // count as cut.
  const bool neighbour_before = origin > 0;
  const bool neighbour_after = origin + window_length < photo_length;
  return (neighbour_before && start <= margin) ||
         (neighbour_after && start + length >= static_cast<float>(window_length) - margin);
}

constexpr float kScoreLimit = 1e-6f;

}  // namespace

float surer_threshold(float threshold, float logits) {
  // The log-odds are infinite at 0 and 1; the limits keep them finite.
  const float t = std::clamp(threshold, kScoreLimit, 1.0f - kScoreLimit);
  // A threshold of 0.5 has log-odds 0, and raised by 1 it becomes about 0.73.
  return 1.0f / (1.0f + std::exp(-(std::log(t / (1.0f - t)) + logits)));
}

std::optional<WindowFaceScreen> window_face_screen(uint32_t width, uint32_t height, const WindowGrid& grid,
                                                   float threshold, std::optional<float> min_face_px) {
  if (!min_face_px) return std::nullopt;
  const auto long_side = static_cast<float>(std::max({width, height, 1u}));
  // With a smallest face of 16, an input side of 640 and a long side of 6400, the limit is 16 ×
  // 1.5 × 10 = 240 photo pixels.
  const float largest = *min_face_px * kWholePassReach * long_side / static_cast<float>(kScrfdInputSide);
  // A step longer than the side gives an overlap of 0 instead of wrapping below zero.
  return WindowFaceScreen{largest, surer_threshold(threshold, kWindowLogitOffset),
                          grid.side - std::min(grid.step, grid.side), width, height};
}

WindowFaceVerdict screen_window_face(const WindowFaceScreen& screen, const PhotoWindow& window,
                                     const DetectedFace& face) {
  const FaceBox& box = face.box;
  // Written as a negated comparison, so a NaN size is not kept; the score test below does the
  // same.
  if (!(face_box_long_side(box) < screen.largest_window_face)) return WindowFaceVerdict::left_to_whole_pass;
  if (!(face.score > screen.window_threshold)) return WindowFaceVerdict::unsure;
  const float margin = kWindowEdgeMargin * static_cast<float>(std::max({window.width, window.height, 1u})) /
                       static_cast<float>(kScrfdInputSide);
  const bool cut = cut_along(box.x, box.width, window.x, window.width, screen.photo_width, screen.overlap, margin) ||
                   cut_along(box.y, box.height, window.y, window.height, screen.photo_height, screen.overlap, margin);
  return cut ? WindowFaceVerdict::cut_by_window_edge : WindowFaceVerdict::kept;
}

}  // namespace engine
