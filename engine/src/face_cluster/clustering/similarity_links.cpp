#include "face_cluster/clustering/similarity_links.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>

namespace engine {
namespace {

// Faces of equal length go through a blocked kernel: a tile of kRows faces against kLanes later faces at
// a time, one SIMD lane per pair. Every lane still adds its products one component after the other, in
// the same order as the plain loop, so the values are exactly those of the plain loop.
constexpr size_t kLanes = 8;
constexpr size_t kRows = 8;

using Lanes = float __attribute__((vector_size(kLanes * sizeof(float))));

bool linked(float dot, float norm_i, float norm_j, double threshold) {
  const float similarity = dot / (norm_j * norm_i);
  return static_cast<double>(similarity) >= threshold;  // NaN links nothing
}

float plain_dot(std::span<const float> a, std::span<const float> b) {
  const size_t length = std::min(a.size(), b.size());
  float sum = 0.0f;
  for (size_t k = 0; k < length; ++k) sum += a[k] * b[k];
  return sum;
}

std::vector<size_t> plain_later_faces(size_t i, std::span<const std::span<const float>> features,
                                      std::span<const float> norms, double threshold) {
  std::vector<size_t> result;
  if (norms[i] == 0.0f) return result;
  for (size_t j = i + 1; j < features.size(); ++j) {
    if (norms[j] == 0.0f) continue;
    if (linked(plain_dot(features[j], features[i]), norms[i], norms[j], threshold)) result.push_back(j);
  }
  return result;
}

// Columns of faces in groups of kLanes, component-major inside a group: group g, component k, lane l at
// ((g × dim) + k) × kLanes + l. Missing faces of the last group are zero. Plain floats: a container of
// SIMD values would not keep their alignment.
struct ColumnGroups {
  size_t dim = 0;
  size_t group_count = 0;
  std::vector<float> values;

  const float* group(size_t g) const { return values.data() + g * dim * kLanes; }
};

ColumnGroups pack_columns(std::span<const std::span<const float>> features, size_t dim) {
  ColumnGroups columns;
  columns.dim = dim;
  columns.group_count = (features.size() + kLanes - 1) / kLanes;
  columns.values.assign(columns.group_count * dim * kLanes, 0.0f);
  tbb::parallel_for(size_t{0}, columns.group_count, [&](size_t g) {
    float* out = columns.values.data() + g * dim * kLanes;
    for (size_t l = 0; l < kLanes && g * kLanes + l < features.size(); ++l) {
      const float* row = features[g * kLanes + l].data();
      for (size_t k = 0; k < dim; ++k) out[k * kLanes + l] = row[k];
    }
  });
  return columns;
}

// Dot products of rows[0 … kRows) against the kLanes faces of one column group, component by component.
__attribute__((target_clones("avx2", "default"))) void tile_dots(const float* const* rows, const float* group,
                                                                  size_t dim, float* sums) {
  Lanes acc[kRows] = {};
  for (size_t k = 0; k < dim; ++k) {
    Lanes column;
    std::memcpy(&column, group + k * kLanes, sizeof(column));
    for (size_t r = 0; r < kRows; ++r) acc[r] = acc[r] + rows[r][k] * column;
  }
  std::memcpy(sums, acc, sizeof(acc));
}

void tile_later_faces(size_t first_row, std::span<const std::span<const float>> features,
                      std::span<const float> norms, const ColumnGroups& columns, double threshold,
                      std::span<std::vector<size_t>> out) {
  const size_t n = features.size();
  const size_t row_count = std::min(kRows, n - first_row);
  // A short last tile repeats its first row; the repeats are never read.
  const float* rows[kRows];
  for (size_t r = 0; r < kRows; ++r) rows[r] = features[first_row + (r < row_count ? r : 0)].data();
  float sums[kRows][kLanes];
  for (size_t g = (first_row + 1) / kLanes; g < columns.group_count; ++g) {
    tile_dots(rows, columns.group(g), columns.dim, &sums[0][0]);
    for (size_t r = 0; r < row_count; ++r) {
      const size_t i = first_row + r;
      if (norms[i] == 0.0f) continue;
      for (size_t l = 0; l < kLanes; ++l) {
        const size_t j = g * kLanes + l;
        if (j <= i || j >= n || norms[j] == 0.0f) continue;
        if (linked(sums[r][l], norms[i], norms[j], threshold)) out[r].push_back(j);
      }
    }
  }
}

bool equal_lengths(std::span<const std::span<const float>> features) {
  return std::all_of(features.begin(), features.end(),
                     [&](std::span<const float> f) { return f.size() == features.front().size(); });
}

}  // namespace

float embedding_norm(std::span<const float> vector) {
  float sum = 0.0f;
  for (float x : vector) sum += x * x;
  return std::sqrt(sum);
}

std::vector<std::vector<size_t>> similar_later_faces(std::span<const std::span<const float>> features,
                                                     std::span<const float> norms, double threshold) {
  const size_t n = features.size();
  std::vector<std::vector<size_t>> later(n);
  if (n == 0) return later;
  if (!equal_lengths(features) || features.front().empty()) {
    tbb::parallel_for(size_t{0}, n, [&](size_t i) { later[i] = plain_later_faces(i, features, norms, threshold); });
    return later;
  }
  const ColumnGroups columns = pack_columns(features, features.front().size());
  const size_t tiles = (n + kRows - 1) / kRows;
  // Early tiles have the most later faces: hand tiles out one by one so the threads stay even.
  tbb::parallel_for(
      tbb::blocked_range<size_t>(0, tiles, 1),
      [&](const tbb::blocked_range<size_t>& range) {
        for (size_t t = range.begin(); t != range.end(); ++t) {
          const size_t first = t * kRows;
          tile_later_faces(first, features, norms, columns, threshold,
                           std::span(later).subspan(first, std::min(kRows, n - first)));
        }
      },
      tbb::simple_partitioner());
  return later;
}

}  // namespace engine
