/*
 * Measures, orders and thins out detected face boxes, and computes where detection windows start.
 * The area, intersection and IoU helpers feed both reducers: nms_faces sorts by score and keeps
 * the first of each overlapping set, while dedup_nested_faces takes faces in the order given and
 * may replace a kept one. Comparisons are phrased with NaN in mind, so rewriting one as its
 * apparent opposite can change the result.
 */
#include "face/detection/face_box_filters.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

constexpr float kNmsIou = 0.4f;
constexpr float kNestedCoverMin = 0.55f;
constexpr float kNestedCoverFull = 0.85f;
constexpr float kClearlyLarger = 1.35f;
constexpr float kCentreMargin = 0.08f;
constexpr float kCentreDistance = 0.45f;
constexpr size_t kSmallSortLimit = 20;

// fmin/fmax semantics: an operand that is not a number yields the other.
float min_of(float a, float b) { return std::fmin(a, b); }
float max_of(float a, float b) { return std::fmax(a, b); }

float non_negative(float v) { return v > 0.0f ? v : 0.0f; }  // NaN → 0

// Floored per axis, because two boxes apart on both axes would otherwise multiply two negative
// lengths into a positive area.
float overlap(float a_start, float a_len, float b_start, float b_len) {
  return non_negative(min_of(a_start + a_len, b_start + b_len) - max_of(a_start, b_start));
}

// NaN scores compare equal to everything, so they never move past another item.
bool scores_higher(const DetectedFace& a, const DetectedFace& b) { return a.score > b.score; }

float centre_x(const FaceBox& b) { return b.x + b.width * 0.5f; }
float centre_y(const FaceBox& b) { return b.y + b.height * 0.5f; }

}  // namespace

float face_box_area(const FaceBox& box) { return non_negative(box.width) * non_negative(box.height); }

float face_box_intersection(const FaceBox& a, const FaceBox& b) {
  return overlap(a.x, a.width, b.x, b.width) * overlap(a.y, a.height, b.y, b.height);
}

float face_box_iou(const FaceBox& a, const FaceBox& b) {
  const float inter = face_box_intersection(a, b);
  const float uni = face_box_area(a) + face_box_area(b) - inter;
  // The floor makes two zero-area boxes give 0 rather than 0 / 0.
  return inter / std::max(uni, std::numeric_limits<float>::epsilon());
}

float face_box_long_side(const FaceBox& box) { return std::fmax(box.width, box.height); }

void drop_faces_below_min_side(std::vector<DetectedFace>& faces) {
  // Negated on purpose of the comparison: `< kMinFaceLongSide` is false for NaN and would keep
  // such a face.
  std::erase_if(faces, [](const DetectedFace& f) { return !(face_box_long_side(f.box) >= kMinFaceLongSide); });
}

std::vector<uint32_t> sliding_window_starts(uint32_t length) { return sliding_window_starts(length, WindowGrid{}); }

std::vector<uint32_t> sliding_window_starts(uint32_t length, const WindowGrid& grid) {
  if (length <= grid.side) return {0};
  std::vector<uint32_t> starts;
  // For length 5000 and the default grid this yields 0 and 1536; 3072 + 2048 passes the end, so
  // the flush window at 2952 follows. The 64-bit origin keeps the sum from wrapping, and a step of
  // 0 counts as 1 so that the loop ends.
  for (uint64_t origin = 0; origin + grid.side < length; origin += std::max(grid.step, 1u)) {
    starts.push_back(static_cast<uint32_t>(origin));
  }
  starts.push_back(length - grid.side);
  std::ranges::sort(starts);
  const auto tail = std::ranges::unique(starts);
  starts.erase(tail.begin(), tail.end());
  return starts;
}

void sort_detections_small(std::vector<DetectedFace>& faces) {
  for (size_t i = 1; i < faces.size(); ++i) {
    size_t j = i;
    // The strict comparison leaves equal scores in place, which makes the sort stable.
    while (j > 0 && scores_higher(faces[j], faces[j - 1])) {
      std::swap(faces[j], faces[j - 1]);
      --j;
    }
  }
}

void sort_detections_by_score(std::vector<DetectedFace>& faces) {
  if (faces.size() <= kSmallSortLimit) {
    sort_detections_small(faces);
  } else {
    std::ranges::stable_sort(faces, scores_higher);
  }
}

std::vector<DetectedFace> nms_faces(std::vector<DetectedFace> faces) {
  if (faces.size() > 1) sort_detections_by_score(faces);
  std::vector<DetectedFace> kept;
  for (auto& candidate : faces) {
    // Compared with kept faces alone, so a suppressed face suppresses nothing: if A drops B, a C
    // that overlaps B but not A survives. With numeric scores, sorting first means the higher
    // score is the one kept.
    const bool conflicts = std::ranges::any_of(kept, [&](const DetectedFace& k) {
      return face_box_intersection(candidate.box, k.box) > 0.0f && face_box_iou(candidate.box, k.box) > kNmsIou;
    });
    if (!conflicts) kept.push_back(std::move(candidate));
  }
  return kept;
}

bool box_center_within_margin(const FaceBox& inner, const FaceBox& outer) {
  const float cx = centre_x(inner);
  const float cy = centre_y(inner);
  // The margin scales with the outer box: 100 pixels wide from x = 0, it accepts centres from -8
  // to 108, both ends included.
  const float mx = outer.width * kCentreMargin;
  const float my = outer.height * kCentreMargin;
  return cx >= outer.x - mx && cx <= outer.x + outer.width + mx && cy >= outer.y - my &&
         cy <= outer.y + outer.height + my;
}

bool faces_match_nested(const FaceBox& candidate, const FaceBox& kept) {
  const float inter = face_box_intersection(candidate, kept);
  if (!(inter > 0.0f)) return false;
  // IoU catches boxes of similar size; the tests below catch a small box inside a big one. A 60 ×
  // 60 box within a 100 × 100 one has an IoU of only 0.36 but a cover of 1, so it matches at
  // kNestedCoverFull.
  if (face_box_iou(candidate, kept) > kNmsIou) return true;
  const float area_c = face_box_area(candidate);
  const float area_k = face_box_area(kept);
  const float small = std::min(area_c, area_k);
  // Keeps the divisions by `small` away from zero; boxes this tiny can match by IoU alone.
  if (small <= 1.0f) return false;
  const float cover = inter / small;
  if (cover < kNestedCoverMin) return false;
  if (cover >= kNestedCoverFull) return true;
  // On equal areas the candidate counts as the smaller box.
  const bool candidate_smaller = area_c <= area_k;
  const FaceBox& smaller = candidate_smaller ? candidate : kept;
  const FaceBox& larger = candidate_smaller ? kept : candidate;
  // From here the cover lies between 0.55 and 0.85, too little to decide alone, so position does:
  // a clearly smaller box matches when its centre falls in the larger one.
  if (std::max(area_c, area_k) / small >= kClearlyLarger && box_center_within_margin(smaller, larger)) return true;
  const float dx = centre_x(candidate) - centre_x(kept);
  const float dy = centre_y(candidate) - centre_y(kept);
  // sqrt(small) is the side of a square with the smaller box's area, so for a 100 × 100 box the
  // centres must be under 45 pixels apart.
  return std::sqrt(dx * dx + dy * dy) < kCentreDistance * std::sqrt(small);
}

std::vector<DetectedFace> dedup_nested_faces(std::vector<DetectedFace> faces) {
  std::vector<DetectedFace> kept;
  for (auto& candidate : faces) {
    // Takes the first kept face that matches, so the input order affects which faces are grouped.
    const auto match = std::ranges::find_if(
        kept, [&](const DetectedFace& k) { return faces_match_nested(candidate.box, k.box); });
    if (match == kept.end()) {
      kept.push_back(std::move(candidate));
      continue;
    }
    const float area_c = face_box_area(candidate.box);
    const float area_k = face_box_area(match->box);
    // Areas of 10000 and 3600 have a ratio of 2.78, so the larger box wins even with a lower
    // score. The floor of 1 avoids dividing by a zero area.
    const bool clearly_larger = std::max(area_c, area_k) / std::max(std::min(area_c, area_k), 1.0f) >= kClearlyLarger;
    const bool candidate_wins = clearly_larger ? area_c >= area_k : candidate.score >= match->score;
    // Assigned in place, so the winner takes over the group's position instead of moving to the
    // end.
    if (candidate_wins) *match = std::move(candidate);
  }
  return kept;
}

}  // namespace engine
