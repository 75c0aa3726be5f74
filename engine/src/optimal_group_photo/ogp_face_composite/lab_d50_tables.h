// What the Lab conversions of lab_d50.h read, built once: the linear value of every byte, first guesses of
// cube roots, the colour matrices and the steps of the sRGB encoding curve.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "image/working_rgb.h"

namespace engine {

inline constexpr float kD50WhiteX = 0.96422f;
inline constexpr float kD50WhiteZ = 0.82521f;

// Entry r · kCbrtParts + i is the cube root of 2^r · (1 + (i + 0.5) / kCbrtParts), within 0.07 % of the root of
// any mantissa in that part.
inline constexpr size_t kCbrtParts = 256;

// The encoding steps narrowed down by a table over 0..1 in kEncodeBuckets equal parts: entry i is the byte of
// i / kEncodeBuckets (exact, a power of two). A part is narrower than the narrowest step (1 / (255 · 12.92),
// where the curve is steepest), so it holds at most one step's start and the byte is the entry or the next one.
inline constexpr size_t kEncodeBuckets = 4096;

struct LabTables {
  std::array<float, 256> linear_of_byte;
  std::array<float, 3 * kCbrtParts> cbrt_guesses;
  Matrix3f srgb_to_prophoto, prophoto_to_xyz, xyz_to_prophoto, prophoto_to_srgb;
  // steps[k] is the least linear value whose encoded byte is k; steps[0] is never read.
  std::array<float, 256> steps;
  // Three bytes past the last entry, so that a four-byte vector gather of any entry stays inside.
  std::array<uint8_t, kEncodeBuckets + 3> first_byte;
};

const LabTables& lab_tables();

}  // namespace engine
