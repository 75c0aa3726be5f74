// Backward displacements of the reshaping steps: the output pixel at (x, y) takes the source colour at
// (x + dx, y + dy). To move content by V a step stores −V.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// The displacement over one rectangle of the image; zero outside it. A step with nothing to move returns
// no field rather than a field of zeros.
struct DisplacementField {
  std::vector<float> dx;  // width × height, row-major
  std::vector<float> dy;  // width × height, row-major
  std::size_t width = 0;
  std::size_t height = 0;
  int32_t x0 = 0;  // image position of the rectangle's top-left pixel
  int32_t y0 = 0;
  bool operator==(const DisplacementField&) const = default;
};

// The displacement of every pixel of a W × H image: 2 × W × H floats, (dx, dy) interleaved, row-major.
struct DenseFlow {
  std::vector<float> values;
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const DenseFlow&) const = default;
};

// Several region fields summed over the rectangle that holds them: width × height (dx, dy) pairs,
// interleaved, row-major, the rectangle's top-left pixel at (x0, y0).
struct MergedField {
  std::vector<float> flow;
  uint32_t width = 0;
  uint32_t height = 0;
  int32_t x0 = 0;
  int32_t y0 = 0;
  bool operator==(const MergedField&) const = default;
};

}  // namespace engine
