// What both face harmonisations share: the size contract, the mask gain and the application of smooth Lab
// shift planes to the source crop.
#pragma once

#include <span>
#include <string_view>

#include "image/rgb8_image.h"
#include "optimal_group_photo/fast_fusion/face_space_512.h"

namespace engine {

inline constexpr std::string_view kFaceCompositeLogModule = "vexilo_ai_native::optimal_group_photo::ogp_face_composite";

// Pixels under this blend-mask value keep their source bytes.
inline constexpr float kHarmonizeUntouchedMask = 0.002f;
// Pixels under this blend-mask value are not measured and get no shift.
inline constexpr float kHarmonizeMeasuredMask = 0.08f;

// A Lab shift: stored per region, or the global one of the fallback.
struct RegionShift {
  float dl = 0;
  float da = 0;
  float db = 0;
};

// Three planes of kFaceSpacePixels values.
struct LabShiftPlanes {
  MaskPlane512 l, a, b;
};

// s(min(m, 1)): how strongly a pixel of the blend mask takes a shift.
inline float harmonize_mask_gain(float m) { return smoothstep01(m < 1.0f ? m : 1.0f); }

// std::logic_error unless both crops are 512 × 512 and the mask holds 262,144 values.
void require_harmonize_sizes(const Rgb8Image& source, const Rgb8Image& reference, std::span<const float> mask);

// Rows in parallel: pixels with mask ≤ 0.002 copied, the others shifted by plane · gain, clamped to
// L 0..100 and a, b ±128, and converted back.
Rgb8Image apply_lab_shift_planes(const Rgb8Image& source, std::span<const float> mask, const LabShiftPlanes& planes);

}  // namespace engine
