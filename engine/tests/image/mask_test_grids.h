// Grids of seeded random mask values in −0.2 … 1.0 for the mask filter tests.
#pragma once

#include <cstdint>
#include <random>

#include "image/float_grid.h"

namespace engine {

inline FloatGrid mask_test_random_grid(std::size_t rows, std::size_t cols, std::uint32_t seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<float> value(-0.2f, 1.0f);
  FloatGrid grid(rows, cols);
  for (float& v : grid.values) v = value(generator);
  return grid;
}

}  // namespace engine
