// CIELAB (D50 white) of 8-bit sRGB pixels through the engine's ProPhoto colour matrices, for the face
// harmonisation and the Lab blend.
#pragma once

#include <array>
#include <cstdint>

namespace engine {

struct LabD50 {
  float l = 0;
  float a = 0;
  float b = 0;
};

LabD50 srgb8_to_lab_d50(const uint8_t* rgb);
// Negative or NaN ProPhoto values become 0, linear sRGB is clamped to 0..1, bytes are v·255 + 0.5 truncated.
std::array<uint8_t, 3> lab_d50_to_srgb8(LabD50 lab);

}  // namespace engine
