// CIELAB (D50 white) of 8-bit sRGB pixels through the engine's ProPhoto colour matrices, for the face
// harmonisation and the Lab blend: one pixel at a time, or runs of pixels to and from planes of L, a and b,
// by a plain loop or, on processors that have them, 256-bit vector loops that give the same values.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace engine {

struct LabD50 {
  float l = 0;
  float a = 0;
  float b = 0;
};

LabD50 srgb8_to_lab_d50(const uint8_t* rgb);
// Negative or NaN ProPhoto values become 0, linear sRGB is clamped to 0..1, bytes are v·255 + 0.5 truncated.
std::array<uint8_t, 3> lab_d50_to_srgb8(LabD50 lab);

// Three planes of as many values as the pixels they stand for.
struct LabPlaneSpans {
  std::span<float> l, a, b;
};

enum class LabKernel { plain, avx2 };

// Whether this processor runs the kernel; the plain one always.
bool lab_kernel_available(LabKernel kernel);

// srgb8_to_lab_d50 of every pixel of `rgb` (three bytes a pixel) into the planes, which must hold that many
// values; the fastest available kernel runs.
void srgb8_to_lab_d50_planes(std::span<const uint8_t> rgb, const LabPlaneSpans& lab);
// lab_d50_to_srgb8 of every value of the planes into `rgb`, which must hold three bytes for each.
void lab_d50_planes_to_srgb8(const LabPlaneSpans& lab, std::span<uint8_t> rgb);

// The same by the given kernel, which must be available.
void srgb8_to_lab_d50_planes_by(LabKernel kernel, std::span<const uint8_t> rgb, const LabPlaneSpans& lab);
void lab_d50_planes_to_srgb8_by(LabKernel kernel, const LabPlaneSpans& lab, std::span<uint8_t> rgb);

}  // namespace engine
