/*
 * Turns a photo into a 64-bit perceptual hash. The photo is shrunk to a 32 × 32 luma matrix
 * without its mean, the one-dimensional DCT runs over the rows and then the columns, and the 8 × 8
 * lowest frequencies are each compared with their common median. The cosine table is the only
 * shared state; it is constant once built.
 */
#include "smart_pick/dup_hash.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "smart_pick/gray_image.h"

namespace engine {
namespace {

constexpr size_t kSide = 32;
// 8 × 8 coefficients fill the 64 bits of the hash exactly, and the median's fixed indices 31 and
// 32 rely on that count.
constexpr size_t kKept = 8;
using Matrix = std::array<std::array<float, kSide>, kSide>;

// cos(π (2j + 1) k / 64) at [k][j], in single precision.
Matrix make_cosine_table() {
  Matrix table{};
  for (size_t k = 0; k < kSide; ++k) {
    for (size_t j = 0; j < kSide; ++j) {
      table[k][j] = std::cos(std::numbers::pi_v<float> * static_cast<float>(2 * j + 1) * static_cast<float>(k) / 64.0f);
    }
  }
  return table;
}

const Matrix& cosine_table() {
  // Built by the first call; initialising a local static is thread-safe.
  static const Matrix table = make_cosine_table();
  return table;
}

// The mean-free 32 × 32 luma of the photo, rows first.
Matrix centred_thumbnail(const DecodedImage& photo) {
  const std::vector<float> luma = resized_luma(photo, kSide, kSide);
  Matrix m{};
  // An empty photo leaves the matrix zero: every coefficient then equals the median 0, and all 64
  // bits are set.
  if (luma.size() != kSide * kSide) return m;
  float sum = 0;
  for (const float v : luma) sum += v;
  // 1024 is kSide × kSide.
  const float mean = sum * (1.0f / 1024.0f);
  for (size_t y = 0; y < kSide; ++y) {
    for (size_t x = 0; x < kSide; ++x) m[y][x] = luma[y * kSide + x] - mean;
  }
  return m;
}

void transform_rows_then_columns(Matrix& m) {
  for (auto& row : m) row = dct_ii_32(row);
  for (size_t c = 0; c < kSide; ++c) {
    std::array<float, kSide> column{};
    for (size_t r = 0; r < kSide; ++r) column[r] = m[r][c];
    column = dct_ii_32(column);
    for (size_t r = 0; r < kSide; ++r) m[r][c] = column[r];
  }
}

}  // namespace

std::array<float, 32> dct_ii_32(const std::array<float, 32>& values) {
  const Matrix& cosines = cosine_table();
  const float dc_scale = std::sqrt(1.0f / 32.0f);
  const float ac_scale = std::sqrt(2.0f / 32.0f);
  std::array<float, 32> out{};
  for (size_t k = 0; k < kSide; ++k) {
    float sum = 0;
    for (size_t j = 0; j < kSide; ++j) sum += values[j] * cosines[k][j];
    out[k] = (k == 0 ? dc_scale : ac_scale) * sum;
  }
  return out;
}

uint64_t smart_pick_dup_hash(const DecodedImage& photo) {
  Matrix m = centred_thumbnail(photo);
  transform_rows_then_columns(m);
  std::array<float, kKept * kKept> low{};
  for (size_t r = 0; r < kKept; ++r) {
    for (size_t c = 0; c < kKept; ++c) low[r * kKept + c] = m[r][c];
  }
  std::array<float, kKept * kKept> sorted = low;
  std::sort(sorted.begin(), sorted.end());
  // With an even count the median is the mean of the two middle values.
  const float median = (sorted[31] + sorted[32]) * 0.5f;
  uint64_t hash = 0;
  for (size_t i = 0; i < low.size(); ++i) {
    if (low[i] >= median) hash |= uint64_t{1} << i;
  }
  return hash;
}

}  // namespace engine
