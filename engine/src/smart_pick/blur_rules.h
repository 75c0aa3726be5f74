// The decisions of the blur check, apart from the measuring: thresholds by sensitivity, which faces are
// judged and where, when a measure counts as blurred and when a sharp centre vetoes a blurred face.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/records/face.h"
#include "smart_pick/sharpness.h"

namespace engine {

// The Laplacian threshold th_lap of a blur sensitivity index: 82 weak, 120 standard, 175 strong.
float blur_lap_threshold(uint32_t sensitivity);
// A quarter of th_lap, the Laplacian variance below which a middling fused score still counts as blurred.
float laplacian_floor(float th_lap);

// fused_score below 0.88, or below 1.25 with lap1 under the floor.
bool counts_as_blurred(const SharpnessMeasure& measure, float lap_floor);

// Of the faces with a confidence of at least max(clear_confidence, 0.01), the highest confidence: a photo
// with such a face is not judged for blur. None when there is no such face.
std::optional<float> clear_face_confidence(std::span<const bridge::FaceDetection> faces, float clear_confidence);
float clear_face_bound(float clear_confidence);

float face_area(const bridge::FaceDetection& face);
// Half the mean area that n faces of the largest one's size would have: a_max / (2n), a_max at least 1e-6.
float face_size_gate(std::span<const bridge::FaceDetection> faces);
// Detection-list positions ordered by area, largest first; equal areas keep their list order.
std::vector<size_t> faces_largest_first(std::span<const bridge::FaceDetection> faces);

// The face box grown by 32 % of its size on every side, cut at the photo's edges.
struct PixelRegion {
  uint32_t x = 0;
  uint32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const PixelRegion&) const = default;
};
PixelRegion face_blur_region(const bridge::FaceBox& box, uint32_t image_width, uint32_t image_height);

// The verdict on one face region, after the centre check when the region was blurred.
struct FaceBlurJudgement {
  bool blurred = false;
  std::string verdict;      // "糊(主lap)", "糊(融合+主lap)", "糊(融合)", "清晰(中心否决)" or "清晰"
  std::string centre_text;  // empty without a centre score
  bool operator==(const FaceBlurJudgement&) const = default;
};

// Whether a blurred face stays blurred with the given centre score: below 0.8, and below 0.68 or not 0.1 above
// the whole face's score.
bool centre_keeps_blurred(float centre_score, float face_score);
// The text of a measure that counts as blurred, naming what failed.
std::string_view blurred_verdict(const SharpnessMeasure& measure, float lap_floor);
// centre_score is that of the face's centre, present only when the region counted as blurred and its centre
// could be measured.
FaceBlurJudgement judge_face_blur(const SharpnessMeasure& region, std::optional<float> centre_score,
                                  float lap_floor);

}  // namespace engine
