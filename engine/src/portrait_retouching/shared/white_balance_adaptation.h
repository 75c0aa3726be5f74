// The white-balance adaptation of the temperature and tint sliders: a 3 × 3 matrix on linear sRGB that
// moves D65 to the white the sliders pick, interpolated from a lattice tabulated by
// tools/white_balance/white_balance_table.py. The CPU white balance and the GPU passes take the same matrix.
#pragma once

#include <array>

#include "image/working_rgb.h"

namespace engine {

// Nodes of the lattice per slider, evenly over -1..1; each node one 3 × 3 matrix.
inline constexpr int kWhiteBalanceGrid = 25;
inline constexpr int kWhiteBalanceTableFloats = kWhiteBalanceGrid * kWhiteBalanceGrid * 9;
using WhiteBalanceTable = std::array<float, kWhiteBalanceTableFloats>;

// Temperature and tint are clamped to -1..1; the lattice is interpolated bilinearly. (0, 0) gives the
// identity exactly.
Matrix3f white_balance_adaptation(float temperature, float tint);
// The same as nine floats, row by row, for the shaders' parameter blocks.
std::array<float, 9> white_balance_adaptation_rows(float temperature, float tint);
// The lattice, temperature slowest: node (i, j) starts at (i × kWhiteBalanceGrid + j) × 9, row-major.
const WhiteBalanceTable& white_balance_table();

}  // namespace engine
