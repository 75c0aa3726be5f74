// Smart pick records: which checks to run on a photo, and their verdicts.
#pragma once

#include <cstdint>
#include <tuple>

#include "bridge/codec.h"

namespace bridge {

// The smart pick checks to run on one photo. Sensitivities are indices: 0 weak, 1 standard, 2 strong.
struct SpSmartPickAnalysisParams {
  bool closed_eye_enabled = false;
  bool closed_eye_skip_group_over_n = false;
  uint32_t closed_eye_group_people_threshold = 0;
  float closed_eye_open_threshold = 0;
  bool blur_enabled = false;
  uint32_t blur_sensitivity = 0;
  bool blur_skip_if_any_face_clear = false;
  float blur_clear_face_confidence = 0;  // detector score from which a face counts as clear
  bool overexposure_enabled = false;
  uint32_t overexposure_sensitivity = 0;
  bool underexposure_enabled = false;
  uint32_t underexposure_sensitivity = 0;
  bool duplicate_enabled = false;

  static auto fields(auto& self) {
    return std::tie(self.closed_eye_enabled, self.closed_eye_skip_group_over_n, self.closed_eye_group_people_threshold,
                    self.closed_eye_open_threshold, self.blur_enabled, self.blur_sensitivity,
                    self.blur_skip_if_any_face_clear, self.blur_clear_face_confidence, self.overexposure_enabled,
                    self.overexposure_sensitivity, self.underexposure_enabled, self.underexposure_sensitivity,
                    self.duplicate_enabled);
  }
  bool operator==(const SpSmartPickAnalysisParams&) const = default;
};

// The smart pick verdicts of one photo; with duplicate grouping on, also its perceptual hash and the quality
// that ranks it among its duplicates (both 0 when grouping is off).
struct SpSmartPickAnalysisOutput {
  bool closed_eye = false;
  bool blurry = false;
  bool overexposed = false;
  bool underexposed = false;
  uint64_t phash = 0;
  float duplicate_quality = 0;  // higher is better; the group's best is kept

  static auto fields(auto& self) {
    return std::tie(self.closed_eye, self.blurry, self.overexposed, self.underexposed, self.phash,
                    self.duplicate_quality);
  }
  bool operator==(const SpSmartPickAnalysisOutput&) const = default;
};

}  // namespace bridge
