// The face diagnostics of one large photo: what refinement, alignment and the quality gate did to its
// faces, written as one summary line at the end of the photo.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "face/detection/detected_face.h"
#include "face/detection/large_photo_windows.h"

namespace engine {

inline constexpr size_t kMaxDiagSamples = 24;

struct FaceDiagStats {
  explicit FaceDiagStats(uint32_t candidate_count) : candidates(candidate_count) {}

  std::vector<FaceBox> kept_boxes;
  std::vector<std::string> samples;  // refinement fallbacks, at most 24
  uint32_t candidates = 0;
  double quality_sum = 0;
  uint32_t align_fail = 0;
  uint32_t quality_err = 0;
  uint32_t quality_reject = 0;
  uint32_t quality_pass = 0;
  float q_min = std::numeric_limits<float>::max();
  float q_max = -std::numeric_limits<float>::max();
  uint32_t roi_refine_ok = 0;
  uint32_t roi_refine_fallback = 0;
  uint32_t roi_multi_det = 0;
  uint32_t embed_fail = 0;
};

// The text after the last slash or backslash; the whole path when it has neither.
std::string_view file_name_for_log(std::string_view path);

struct DuplicatePairCounts {
  uint32_t iou = 0;     // positive intersection and IoU above 0.45
  uint32_t nested = 0;  // accepted by the nested match test
  bool operator==(const DuplicatePairCounts&) const = default;
};
DuplicatePairCounts count_duplicate_pairs(const std::vector<FaceBox>& boxes);

// The summary line (info) and one line per sample (debug).
void log_face_diag_summary(const FaceDiagStats& stats, std::string_view path, uint32_t width, uint32_t height);

}  // namespace engine
