// Whether an aligned face is good enough to embed, by the face-quality model.
#pragma once

#include <cstdint>
#include <string_view>

#include "face/preprocess/face_diag_stats.h"
#include "image/decoded_image.h"
#include "models/registry/model_records.h"

namespace engine {

// The rescue applies only to photos scanned with a low detection threshold.
inline constexpr float kQualityRescueMaxDetectThreshold = 0.40001f;

// q ≥ threshold passes; below it a face is rescued when `rescue` is on, q > 0.1 and its detector score > 0.8.
enum class QualityVerdict : uint8_t { pass, rescued, reject };
QualityVerdict judge_face_quality(float quality, float threshold, float detector_score, bool rescue);

// Whether the photo's detection threshold switches the rescue on.
bool quality_rescue_enabled(float detect_score_threshold);

// The first three channels of every pixel of a four-channel float image (any other image is copied as it is).
DecodedImage rgba32f_to_rgb32f(const DecodedImage& image);

// The large-photo gate: true when the face goes on. A threshold of 0 or less (or not a number) passes every
// face without running the model or counting. Model failures and rejections are counted and logged.
bool quality_gate_faces(const DecodedImage& face, const SlotModel& quality_model, std::string_view path,
                        uint64_t face_index, bool rescue, float threshold, float detector_score,
                        FaceDiagStats& stats);

}  // namespace engine
