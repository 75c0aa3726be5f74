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

// The footprint as a window of the photo; empty when the crop lies wholly outside it.
MaskPlaneWindow footprint_window(std::span<const float> m, uint32_t width, uint32_t height) {
  const std::optional<PhotoSpan> span = crop_footprint(m, width, height);
  if (!span) return {};
  return {span->first_column, span->first_row, span->last_column - span->first_column + 1,
          span->last_row - span->first_row + 1};
}

// Where sampled values go: photo pixel (x, y) is element (y − top) · stride + (x − left).
struct PlaneTarget {
  float* data = nullptr;
  std::size_t stride = 0;
  uint32_t left = 0;
  uint32_t top = 0;
};

// Samples the mask at each pixel of `pixels` into the target, which starts zeroed.
void sample_mask(const std::vector<float>& mask, const PhotoToCrop& t, const MaskPlaneWindow& pixels,
                 const PlaneTarget& target) {
  tbb::parallel_for(tbb::blocked_range<uint32_t>(pixels.top, pixels.top + pixels.height),
                    [&](const tbb::blocked_range<uint32_t>& rows) {
    for (uint32_t y = rows.begin(); y != rows.end(); ++y) {
      const float fy = static_cast<float>(y);
      const float row_x = t[1] * fy + t[2];
      const float row_y = t[4] * fy + t[5];
      float* line = target.data + size_t{y - target.top} * target.stride;
      for (uint32_t x = pixels.left; x < pixels.left + pixels.width; ++x) {
        const float fx = static_cast<float>(x);
        const int32_t ix = nearest_crop_index(t[0] * fx + row_x);
        const int32_t iy = nearest_crop_index(t[3] * fx + row_y);
        if (ix >= 0 && ix < int32_t{kAlignedMaskSide} && iy >= 0 && iy < int32_t{kAlignedMaskSide}) {
          line[x - target.left] = mask[size_t(iy) * kAlignedMaskSide + size_t(ix)];
        }
      }
    }
  });
}

std::vector<float> expand_one_mask(const std::vector<float>& mask, std::span<const float> m, uint32_t width,
                                   uint32_t height) {
  std::vector<float> out = zeroed_vector<float>(size_t{width} * height);
  const MaskPlaneWindow footprint = footprint_window(m, width, height);
  if (footprint.width == 0) return out;
  sample_mask(mask, photo_to_crop(m), footprint, {out.data(), width, 0, 0});
  return out;
}

// The selected masks concatenated with one record each, expanded over the window in one GPU pass and cut
// into planes.
std::expected<PhotoMasks, std::string> expand_on_gpu(const AlignedFaceMasks& face, std::span<const uint64_t> selected,
                                                     const PhotoToCrop& t, const MaskPlaneWindow& window) {
  std::vector<float> data;
  std::vector<AlignedMaskAffine> records;
  for (uint64_t id : selected) {
    records.push_back({t[0], t[1], t[2], t[3], t[4], t[5], static_cast<uint32_t>(data.size())});
    const std::vector<float>& mask = face.masks.at(id);
    data.insert(data.end(), mask.begin(), mask.end());
  }
  auto planes = gpu_expand_mask(data, records, window);
  if (!planes) return std::unexpected(std::move(planes.error()));
  const std::size_t pixels = std::size_t{window.width} * window.height;
  PhotoMasks out;
  for (std::size_t i = 0; i < selected.size(); ++i) {
    const auto first = planes->begin() + static_cast<std::ptrdiff_t>(i * pixels);
    out[selected[i]] = std::vector<float>(first, first + static_cast<std::ptrdiff_t>(pixels));
  }
  return out;
}

// The ids of `class_ids` the face has a mask of, in that order.
std::vector<uint64_t> classes_present(const AlignedFaceMasks& face, std::span<const uint64_t> class_ids) {
  std::vector<uint64_t> selected;
  for (uint64_t id : class_ids) {
    if (face.masks.contains(id)) selected.push_back(id);
  }
  return selected;
}

// The selected classes over the window, on the GPU when a context takes them, else on the CPU, which samples
// only the pixels of `reached` (those of the window the crop can reach; none when it is empty).
PhotoMasks expand_selected(const AlignedFaceMasks& face, std::span<const uint64_t> selected,
                           const MaskPlaneWindow& window, const MaskPlaneWindow& reached) {
  const PhotoToCrop t = photo_to_crop(face.affine);
  if (gpu_context_available()) {
    auto on_gpu = expand_on_gpu(face, selected, t, window);
    if (on_gpu) return std::move(*on_gpu);
    log_warn(kMaskExpansionLogModule, "[expand_mask_batch] GPU 失败，回退 CPU: {}", on_gpu.error());
  }
  PhotoMasks out;
  for (uint64_t id : selected) {
    std::vector<float> plane = zeroed_vector<float>(size_t{window.width} * window.height);
    if (reached.width != 0)
      sample_mask(face.masks.at(id), t, reached, {plane.data(), window.width, window.left, window.top});
    out[id] = std::move(plane);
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
  const std::vector<uint64_t> selected = classes_present(face, class_ids);
  if (selected.empty() || face.affine.size() != 6) return {};
  if (!invertible_affine(face.affine)) {
    PhotoMasks out;
    for (uint64_t id : selected) out[id] = zeroed_vector<float>(size_t{width} * height);
    return out;
  }
  return expand_selected(face, selected, {0, 0, width, height}, footprint_window(face.affine, width, height));
}

WindowedPhotoMasks expand_mask_window(const AlignedFaceMasks& face, std::span<const uint64_t> class_ids,
                                      uint32_t width, uint32_t height) {
  const std::vector<uint64_t> selected = classes_present(face, class_ids);
  if (selected.empty() || face.affine.size() != 6) return {};
  WindowedPhotoMasks out;
  if (invertible_affine(face.affine)) out.window = footprint_window(face.affine, width, height);
  if (out.window.width == 0) {
    for (uint64_t id : selected) out.masks[id] = {};
    return out;
  }
  out.masks = expand_selected(face, selected, out.window, out.window);
  return out;
}

}  // namespace engine
