// The 512 face space of the group-photo fusion: 512 × 512 crops in which a face is upright, and masks over
// them as row-major planes of floats with pixel centres at (x + 0.5, y + 0.5).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "face/detection/detected_face.h"
#include "image/rgb8_image.h"
#include "runtime/saturating_cast.h"

namespace engine {

inline constexpr int kFaceSpaceSide = 512;
inline constexpr size_t kFaceSpacePixels = size_t{kFaceSpaceSide} * kFaceSpaceSide;

// kFaceSpacePixels values, index y·512 + x.
using MaskPlane512 = std::vector<float>;

// A hard mask as bytes 0 and 1, index y·512 + x: a quarter of a float plane's memory.
using BinaryPlane512 = std::vector<uint8_t>;

// 106 points in the landmark_106 model's order.
using Landmarks106 = std::span<const FacePoint>;

// What a face mask hands to blending (the float plane) and to the paste-back (its grey RGB copy).
struct FusionMask512 {
  MaskPlane512 mask;
  Rgb8Image mask_rgb;  // 512 × 512, every channel round(255 · mask)
};

inline MaskPlane512 zero_plane_512() { return MaskPlane512(kFaceSpacePixels, 0.0f); }

// Rounded half away from zero and clamped to 0..255; NaN gives 0.
inline uint8_t round_to_byte(float value) { return saturate_cast<uint8_t>(std::round(value)); }

// A real row or column bound as an integer, saturating (NaN gives 0).
inline int floor_to_int(double value) { return saturate_cast<int>(std::floor(value)); }
inline int ceil_to_int(double value) { return saturate_cast<int>(std::ceil(value)); }

inline float smoothstep01(float x) { return x * x * (3.0f - 2.0f * x); }

// NaN-safe clamp for bounds that never cross.
inline float clamp_unit(float value) { return value > 1.0f ? 1.0f : (value > 0.0f ? value : 0.0f); }

}  // namespace engine
