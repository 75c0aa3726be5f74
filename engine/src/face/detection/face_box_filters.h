// Pure filters over detector output: window origins of tiled detection, ordering by score, overlap
// suppression and removal of duplicate and nested boxes. Only box and score are read; every other field
// travels with its record.
#pragma once

#include <cstdint>
#include <vector>

#include "face/detection/detected_face.h"

namespace engine {

inline constexpr uint32_t kDetectionWindowSide = 2048;
inline constexpr uint32_t kDetectionWindowStep = 1536;

// The windows of a windowed search: square windows of `side` every `step` pixels.
struct WindowGrid {
  uint32_t side = kDetectionWindowSide;
  uint32_t step = kDetectionWindowStep;
  bool operator==(const WindowGrid&) const = default;
};
// Faces with a shorter long side are too small to embed.
inline constexpr float kMinFaceLongSide = 48.0f;

// max(0, width) × max(0, height); a side that is not a number counts as 0.
float face_box_area(const FaceBox& box);
// Product of the two overlaps, each floored at 0; min/max take the other operand for a NaN.
float face_box_intersection(const FaceBox& a, const FaceBox& b);
// intersection ÷ max(union, f32 epsilon).
float face_box_iou(const FaceBox& a, const FaceBox& b);

// max(width, height); a side that is not a number gives way to the other.
float face_box_long_side(const FaceBox& box);
// Removes, order kept, every face whose long side is below 48 pixels (or not a number).
void drop_faces_below_min_side(std::vector<DetectedFace>& faces);

// Ascending origins of 2048-pixel windows every 1536 pixels, the last flush with the end; {0} up to 2048.
std::vector<uint32_t> sliding_window_starts(uint32_t length);
// The same for the windows of `grid`.
std::vector<uint32_t> sliding_window_starts(uint32_t length, const WindowGrid& grid);

// Descending score, stable; a NaN score compares equal to every score. Insertion sort (moves an item left
// past strictly lower scores); meant for at most 20 items.
void sort_detections_small(std::vector<DetectedFace>& faces);
// The same order for any length: the small sort up to 20 items, a stable sort above.
void sort_detections_by_score(std::vector<DetectedFace>& faces);

// Greedy suppression: sorted by score, a face is dropped when its IoU with a kept one exceeds 0.4 (pairs
// without positive intersection never conflict).
std::vector<DetectedFace> nms_faces(std::vector<DetectedFace> faces);

// Whether a candidate duplicates or nests with a kept box (IoU, cover share, centre in the widened larger
// box, centre distance); the match test of the nested de-duplication, usable on its own.
bool faces_match_nested(const FaceBox& candidate, const FaceBox& kept);
// True when the centre of `inner` lies in `outer` widened by 8% of its width and height on each side.
bool box_center_within_margin(const FaceBox& inner, const FaceBox& outer);

// Removes duplicates and nested boxes; each survivor sits where its group first appeared. A clearly
// larger box (area ratio ≥ 1.35) wins, else the higher score (ties to the later candidate).
std::vector<DetectedFace> dedup_nested_faces(std::vector<DetectedFace> faces);

}  // namespace engine
