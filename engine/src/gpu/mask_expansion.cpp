#include "gpu/mask_expansion.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include "gpu/gpu_context.h"
#include "gpu/mask_expansion_gpu.h"
#include "runtime/logging.h"
#include "runtime/huge_pages.h"

namespace engine {
namespace {

constexpr float kMinMaskDeterminant = 1e-6f;

// Photo pixel to crop position: x_crop = a·x + b·y + c, y_crop = d·x + e·y + f.
using PhotoToCrop = std::array<float, 6>;

float affine_determinant(std::span<const float> m) { return m[0] * m[4] - m[1] * m[3]; }

bool invertible_affine(std::span<const float> m) {
  return m.size() == 6 && !(std::abs(affine_determinant(m)) < kMinMaskDeterminant);
}

PhotoToCrop photo_to_crop(std::span<const float> m) {
  const float k = 1.0f / affine_determinant(m);
  return {m[4] * k, -m[1] * k, (m[1] * m[5] - m[4] * m[2]) * k, -m[3] * k, m[0] * k, (m[3] * m[2] - m[0] * m[5]) * k};
}

// Rounded half away from zero; -1 for any position that cannot round into the crop (NaN included). The
// remainder v − trunc(v) is exact for these magnitudes, so this equals std::round without its call.
int32_t nearest_crop_index(float v) {
  if (!(v > -1.0f && v < float(kAlignedMaskSide) + 1.0f)) return -1;
  int32_t i = static_cast<int32_t>(v);
  const float remainder = v - static_cast<float>(i);
  if (remainder >= 0.5f) ++i;
  if (remainder <= -0.5f) --i;
  return i;
}

// Inclusive photo rows and columns that may sample the crop.
struct PhotoSpan {
  uint32_t first_row = 0;
  uint32_t last_row = 0;
  uint32_t first_column = 0;
  uint32_t last_column = 0;
};

// The photo pixels whose crop position can round into the crop: the crop square a unit wider on each side,
// mapped by `m` (crop to photo), grown by two pixels for the rounding of the inverse, clipped to the photo.
// Nothing for a photo the crop lies wholly outside.
std::optional<PhotoSpan> crop_footprint(std::span<const float> m, uint32_t width, uint32_t height) {
  constexpr float kLow = -1.0f;
  constexpr float kHigh = float(kAlignedMaskSide) + 1.0f;
  constexpr float kGrowth = 2.0f;
  float min_x = std::numeric_limits<float>::infinity();
  float min_y = min_x;
  float max_x = -min_x;
  float max_y = -min_x;
  for (const auto& [cx, cy] : {std::pair{kLow, kLow}, {kHigh, kLow}, {kLow, kHigh}, {kHigh, kHigh}}) {
    const float x = m[0] * cx + m[1] * cy + m[2];
    const float y = m[3] * cx + m[4] * cy + m[5];
    min_x = std::min(min_x, x);
    max_x = std::max(max_x, x);
    min_y = std::min(min_y, y);
    max_y = std::max(max_y, y);
  }
  if (!(min_x - kGrowth <= float(width) && max_x + kGrowth >= 0.0f && min_y - kGrowth <= float(height) &&
        max_y + kGrowth >= 0.0f))
    return std::nullopt;
  const auto clipped = [](float v, uint32_t extent) {
    return static_cast<uint32_t>(std::min(std::max(v, 0.0f), float(extent - 1)));
  };
  return PhotoSpan{clipped(std::floor(min_y - kGrowth), height), clipped(std::ceil(max_y + kGrowth), height),
                   clipped(std::floor(min_x - kGrowth), width), clipped(std::ceil(max_x + kGrowth), width)};
}

std::vector<float> expand_one_mask(const std::vector<float>& mask, std::span<const float> m, uint32_t width,
                                   uint32_t height) {
  std::vector<float> out = zeroed_vector<float>(size_t{width} * height);
  const std::optional<PhotoSpan> span = crop_footprint(m, width, height);
  if (!span) return out;
  const PhotoToCrop t = photo_to_crop(m);
  tbb::parallel_for(tbb::blocked_range<uint32_t>(span->first_row, span->last_row + 1),
                    [&](const tbb::blocked_range<uint32_t>& rows) {
    for (uint32_t y = rows.begin(); y != rows.end(); ++y) {
      const float fy = static_cast<float>(y);
      const float row_x = t[1] * fy + t[2];
      const float row_y = t[4] * fy + t[5];
      float* line = out.data() + size_t{y} * width;
      for (uint32_t x = span->first_column; x <= span->last_column; ++x) {
        const float fx = static_cast<float>(x);
        const int32_t ix = nearest_crop_index(t[0] * fx + row_x);
        const int32_t iy = nearest_crop_index(t[3] * fx + row_y);
        if (ix >= 0 && ix < int32_t{kAlignedMaskSide} && iy >= 0 && iy < int32_t{kAlignedMaskSide}) {
          line[x] = mask[size_t(iy) * kAlignedMaskSide + size_t(ix)];
        }
      }
    }
  });
  return out;
}

// The selected masks concatenated with one record each, expanded in one GPU pass and cut into planes.
std::expected<PhotoMasks, std::string> expand_on_gpu(const AlignedFaceMasks& face, std::span<const uint64_t> selected,
                                                     const PhotoToCrop& t, uint32_t width, uint32_t height) {
  std::vector<float> data;
  std::vector<AlignedMaskAffine> records;
  for (uint64_t id : selected) {
    records.push_back({t[0], t[1], t[2], t[3], t[4], t[5], static_cast<uint32_t>(data.size())});
    const std::vector<float>& mask = face.masks.at(id);
    data.insert(data.end(), mask.begin(), mask.end());
  }
  auto planes = gpu_expand_mask(data, records, width, height);
  if (!planes) return std::unexpected(std::move(planes.error()));
  const std::size_t pixels = std::size_t{width} * height;
  PhotoMasks out;
  for (std::size_t i = 0; i < selected.size(); ++i) {
    const auto first = planes->begin() + static_cast<std::ptrdiff_t>(i * pixels);
    out[selected[i]] = std::vector<float>(first, first + static_cast<std::ptrdiff_t>(pixels));
  }
  return out;
}

}  // namespace

std::optional<std::vector<float>> expand_mask_batch_cpu(const AlignedFaceMasks& face, uint64_t class_id,
                                                        uint32_t width, uint32_t height) {
  const auto mask = face.masks.find(class_id);
  if (mask == face.masks.end()) return std::nullopt;
  if (!invertible_affine(face.affine)) return zeroed_vector<float>(size_t{width} * height);
  return expand_one_mask(mask->second, face.affine, width, height);
}

PhotoMasks expand_mask_batch(const AlignedFaceMasks& face, std::span<const uint64_t> class_ids, uint32_t width,
                             uint32_t height) {
  std::vector<uint64_t> selected;
  for (uint64_t id : class_ids) {
    if (face.masks.contains(id)) selected.push_back(id);
  }
  if (selected.empty() || face.affine.size() != 6) return {};
  PhotoMasks out;
  if (!invertible_affine(face.affine)) {
    for (uint64_t id : selected) out[id] = zeroed_vector<float>(size_t{width} * height);
    return out;
  }
  if (gpu_context_available()) {
    auto on_gpu = expand_on_gpu(face, selected, photo_to_crop(face.affine), width, height);
    if (on_gpu) return std::move(*on_gpu);
    log_warn(kMaskExpansionLogModule, "[expand_mask_batch] GPU 失败，回退 CPU: {}", on_gpu.error());
  }
  for (uint64_t id : selected) out[id] = *expand_mask_batch_cpu(face, id, width, height);
  return out;
}

}  // namespace engine
