// The constants of the display conversion of working pixels, shared by its plain and its vector loops.
#pragma once

namespace engine {

// Linear sRGB luminance weights.
inline constexpr float kLuminanceR = 0.2126729f;
inline constexpr float kLuminanceG = 0.7151522f;
inline constexpr float kLuminanceB = 0.072175f;

// Above this luminance highlights roll off towards kRollOffStart + kRollOffRange.
inline constexpr float kRollOffStart = 0.9f;
inline constexpr float kRollOffRange = 0.100000024f;

}  // namespace engine
