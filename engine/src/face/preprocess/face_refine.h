// Re-detection of a face inside its 1024 × 1024 context square, which corrects the coarse boxes and points
// that the whole-photo detector gives small faces, and the crop of the face from that square.
#pragma once

#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "face/detection/face_context_square.h"
#include "face/detection/letterboxed_input.h"
#include "face/preprocess/face_diag_stats.h"
#include "image/decoded_image.h"
#include "models/registry/model_records.h"
#include "runtime/engine_error.h"

namespace engine {

// The detection that replaces the reference face in the square, by its IoU with the reference: the only
// candidate from 0.25, among several from 0.55; between eligible ones the larger IoU × score (the later on
// ties). -1 when none qualifies.
struct RoiCandidateChoice {
  std::ptrdiff_t index = -1;
  float best_iou = 0;  // the largest IoU of all candidates, 0 without candidates
};
RoiCandidateChoice choose_roi_candidate(const std::vector<DetectedFace>& candidates, const FaceBox& reference);

// The detections of a context square scoring above `threshold` with a side of 48 or more, by descending
// score; when there are none and `threshold` is above 0.25, those above 0.25 (at least 0.15) instead. Each
// face is the detector's answer for the square converted to RGBA floats.
std::vector<DetectedFace> roi_candidates(const SlotModel& detector, const Rgb8Image& square, float threshold);
// The same from the square's detector input made ahead (letterbox_as_rgba_f32 of the square).
std::vector<DetectedFace> roi_candidates(const SlotModel& detector, const LetterboxedInput& square, float threshold);

// A face in ROI pixels mapped back to the photo (k = side / 1024); parsing data dropped.
DetectedFace face_from_roi_1024(const DetectedFace& face, const FaceRoiCrop& roi);

// Replaces `face` (photo coordinates) by its re-detection in the square, or keeps it (up to the rounding of
// the two mappings) when none matches. Counts into `stats`; never fails.
void refine_face_roi(const FaceRoiCrop& roi, DetectedFace& face, const SlotModel& detector, FaceDiagStats& stats,
                     size_t face_index, std::string_view path, float threshold);
// The same from the square's detector candidates found ahead (roi_candidates), so that no model runs here.
void refine_face_roi_from(const FaceRoiCrop& roi, const std::vector<DetectedFace>& candidates, DetectedFace& face,
                          FaceDiagStats& stats, size_t face_index, std::string_view path);
// The same from the square's detector input made ahead, so that only the model's run is left here.
void refine_face_roi(const FaceRoiCrop& roi, const LetterboxedInput& prepared, DetectedFace& face,
                     const SlotModel& detector, FaceDiagStats& stats, size_t face_index, std::string_view path,
                     float threshold);

// The 112 × 112 face (crop_face_box) cut from the square; its error is the caller's alignment failure.
std::expected<DecodedImage, EngineError> crop_detected_face(const FaceRoiCrop& roi, const DetectedFace& face);

}  // namespace engine
