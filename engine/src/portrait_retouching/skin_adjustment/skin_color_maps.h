// Image and mask routines of the skin steps: the masked white balance, the skin statistics that tone
// unification rests on (median luma byte, mean hue), and the mask resizing of the brightening and the
// statistics proxies.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "image/float_grid.h"
#include "image/working_rgb.h"

namespace engine {

// Inclusive bounds.
struct MaskBox {
  std::size_t first_row = 0;
  std::size_t last_row = 0;
  std::size_t first_col = 0;
  std::size_t last_col = 0;
  bool operator==(const MaskBox&) const = default;
};

struct SkinLumaHistogram {
  std::array<uint64_t, 256> bins{};
  uint64_t count = 0;
};

struct SkinLumaStats {
  float median = 0.0f;     // luma byte
  float mean_hue = 0.0f;   // degrees, of the pixels at least as bright as the median
  uint64_t count = 0;
};

// The skin pixels' colours moved towards their white balance by the mask; a copy when both values are
// below 1e-5 in magnitude.
WorkingRgb par_map_working_rgb(const WorkingRgb& image, const FloatGrid& mask, float temperature, float tint);

// The box of the mask values above 20/255; nothing when there are none.
std::optional<MaskBox> mask_bbox(const FloatGrid& mask);

// The luma bytes of the skin pixels inside the mask's box; nothing when there are none.
std::optional<SkinLumaHistogram> skin_luma_histogram(const WorkingRgb& image, const FloatGrid& mask);
// The smallest bin at which the running count reaches half the count (rounded down).
uint32_t skin_luma_median(const SkinLumaHistogram& histogram);

// The circular mean hue of the skin pixels among the first rows × cols whose luma byte is at least
// threshold; nothing when none qualifies.
std::optional<float> skin_mean_hue(const WorkingRgb& image, const FloatGrid& mask, std::size_t cols, std::size_t rows,
                                   float threshold);

// Nothing with 99 skin pixels or fewer.
std::optional<SkinLumaStats> skin_luma_stats(const WorkingRgb& image, const FloatGrid& mask);

// Bilinear, half-pixel centred, edge taps clamped and values clamped to 0..1; a copy at the same size.
FloatGrid resize_mask_bilinear(const FloatGrid& mask, std::size_t rows, std::size_t cols);

// Nearest-neighbour proxy with the long side at most 1024, as working_rgb_downscale_1024.
FloatGrid mask_downscale_1024(const FloatGrid& mask);

}  // namespace engine
