#include "face/preprocess/face_refine.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "face/alignment/crop_align_face_112.h"
#include "face/alignment/square_crop.h"
#include "face/detection/face_box_filters.h"
#include "face/detection/face_detection.h"

namespace engine {
namespace {

constexpr float kMinRoiFaceSide = 48.0f;
constexpr float kSecondPassThreshold = 0.25f;
constexpr float kSecondPassFloor = 0.15f;
constexpr float kThresholdSlack = 0.000001f;
constexpr float kSingleCandidateIou = 0.25f;
constexpr float kManyCandidatesIou = 0.55f;

SquareRegion square_of(const FaceRoiCrop& roi) { return {roi.left, roi.top, roi.side}; }

}  // namespace

std::vector<DetectedFace> roi_candidates(const SlotModel& detector, const LetterboxedInput& square, float threshold) {
  // A retry at the lower threshold finds what the first pass finds and more, and the faces scoring above
  // `threshold` lead its list in the same order, since both lists are sorted by score before any face is
  // suppressed or dropped, one at a time, for reasons of its own: one detector pass at the lower threshold
  // gives both answers.
  const bool may_retry = threshold > kSecondPassThreshold + kThresholdSlack;
  const float lowest = may_retry ? std::max(kSecondPassFloor, std::min(threshold, kSecondPassThreshold)) : threshold;
  // The square is never large enough for windows. Detector errors count as nothing found: the refinement
  // falls back instead of failing.
  auto found = detect_in_face_square(detector, square, lowest);
  if (!found) return {};
  std::erase_if(*found, [](const DetectedFace& f) { return !(std::fmax(f.box.width, f.box.height) >= kMinRoiFaceSide); });
  if (!may_retry) return std::move(*found);
  const auto above = std::ranges::find_if(*found, [&](const DetectedFace& f) { return !(f.score > threshold); });
  if (above != found->begin()) found->erase(above, found->end());
  return std::move(*found);
}

std::vector<DetectedFace> roi_candidates(const SlotModel& detector, const Rgb8Image& square, float threshold) {
  auto input = letterbox_as_rgba_f32(square);
  if (!input) return {};
  return roi_candidates(detector, *input, threshold);
}

RoiCandidateChoice choose_roi_candidate(const std::vector<DetectedFace>& candidates, const FaceBox& reference) {
  RoiCandidateChoice choice;
  const float accept = candidates.size() == 1 ? kSingleCandidateIou : kManyCandidatesIou;
  float chosen_weight = 0;
  for (size_t i = 0; i < candidates.size(); ++i) {
    const float iou = face_box_iou(candidates[i].box, reference);
    choice.best_iou = std::fmax(choice.best_iou, iou);
    if (!(iou >= accept)) continue;
    const float weight = iou * candidates[i].score;
    if (choice.index < 0 || !(chosen_weight > weight)) {
      choice.index = static_cast<std::ptrdiff_t>(i);
      chosen_weight = weight;
    }
  }
  return choice;
}

DetectedFace face_from_roi_1024(const DetectedFace& face, const FaceRoiCrop& roi) {
  const float scale = static_cast<float>(roi.side) / static_cast<float>(kRoiSide);
  return face_in_other_space(face, {0, 0}, scale, {static_cast<float>(roi.left), static_cast<float>(roi.top)});
}

// Replaces `face` by the chosen candidate, or keeps it as the reference when none qualifies.
void refine_face_roi_from(const FaceRoiCrop& roi, const std::vector<DetectedFace>& candidates, DetectedFace& face,
                          FaceDiagStats& stats, size_t face_index, std::string_view path) {
  const DetectedFace reference = face_into_roi_1024(face, square_of(roi));
  const RoiCandidateChoice choice = choose_roi_candidate(candidates, reference.box);
  if (choice.index >= 0) {
    ++stats.roi_refine_ok;
  } else {
    ++stats.roi_refine_fallback;
    if (stats.samples.size() < kMaxDiagSamples) {
      stats.samples.push_back(fmt::format("face#{} file={} roi_refine_fallback roi_dets={} iou={:.2f}", face_index,
                                          file_name_for_log(path), candidates.size(), choice.best_iou));
    }
  }
  if (candidates.size() >= 2) ++stats.roi_multi_det;
  const DetectedFace& chosen = choice.index >= 0 ? candidates[static_cast<size_t>(choice.index)] : reference;
  face = face_from_roi_1024(chosen, roi);
}

void refine_face_roi(const FaceRoiCrop& roi, DetectedFace& face, const SlotModel& detector, FaceDiagStats& stats,
                     size_t face_index, std::string_view path, float threshold) {
  refine_face_roi_from(roi, roi_candidates(detector, roi.image, threshold), face, stats, face_index, path);
}

void refine_face_roi(const FaceRoiCrop& roi, const LetterboxedInput& prepared, DetectedFace& face,
                     const SlotModel& detector, FaceDiagStats& stats, size_t face_index, std::string_view path,
                     float threshold) {
  refine_face_roi_from(roi, roi_candidates(detector, prepared, threshold), face, stats, face_index, path);
}

std::expected<DecodedImage, EngineError> crop_detected_face(const FaceRoiCrop& roi, const DetectedFace& face) {
  const DetectedFace mapped = face_into_roi_1024(face, square_of(roi));
  return crop_align_face_112(roi.image, mapped.box, mapped.landmarks);
}

}  // namespace engine
