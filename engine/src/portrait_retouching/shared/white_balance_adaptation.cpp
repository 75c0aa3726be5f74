/*
 * Turns two slider values into one matrix by blending the four lattice nodes around them, entry by
 * entry. Both sliders go through the same cell lookup, and the row-by-row form is copied from the
 * matrix, so the two forms cannot differ.
 */
#include "portrait_retouching/shared/white_balance_adaptation.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr WhiteBalanceTable kWhiteBalanceTable = {
#include "portrait_retouching/shared/white_balance_adaptation.inc"
};

// The lattice cell of a slider value and the position inside it; 1 falls into the last cell.
struct LatticeStep {
  int index = 0;
  float fraction = 0.0f;
};

LatticeStep lattice_step(float value) {
  const float u = (std::min(std::max(value, -1.0f), 1.0f) + 1.0f) * 0.5f * float{kWhiteBalanceGrid - 1};
  // Capping the index at 23 keeps index + 1 a valid node: value 1 gives u = 24, hence index 23 and
  // fraction 1. Value 0 gives u = 12, exactly on node 12 with fraction 0.
  const int index = std::min(static_cast<int>(std::floor(u)), kWhiteBalanceGrid - 2);
  return {index, u - static_cast<float>(index)};
}

float node_entry(int t_index, int s_index, int entry) {
  // Temperature is the slow axis: node (12, 12) starts at (12 × 25 + 12) × 9 = 2808.
  return kWhiteBalanceTable[static_cast<size_t>((t_index * kWhiteBalanceGrid + s_index) * 9 + entry)];
}

// One entry between the four nodes around (t, s).
float blended_entry(const LatticeStep& t, const LatticeStep& s, int entry) {
  const auto along_tint = [&](int t_index) {
    return node_entry(t_index, s.index, entry) * (1.0f - s.fraction) + node_entry(t_index, s.index + 1, entry) * s.fraction;
  };
  return along_tint(t.index) * (1.0f - t.fraction) + along_tint(t.index + 1) * t.fraction;
}

}  // namespace

Matrix3f white_balance_adaptation(float temperature, float tint) {
  const LatticeStep t = lattice_step(temperature);
  const LatticeStep s = lattice_step(tint);
  Matrix3f out{};
  for (int e = 0; e < 9; ++e) out[static_cast<size_t>(e / 3)][static_cast<size_t>(e % 3)] = blended_entry(t, s, e);
  return out;
}

std::array<float, 9> white_balance_adaptation_rows(float temperature, float tint) {
  const Matrix3f m = white_balance_adaptation(temperature, tint);
  std::array<float, 9> out{};
  for (size_t e = 0; e < 9; ++e) out[e] = m[e / 3][e % 3];
  return out;
}

const WhiteBalanceTable& white_balance_table() { return kWhiteBalanceTable; }

}  // namespace engine
