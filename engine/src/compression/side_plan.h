// The number rules of the compression tool: which sides and qualities it tries, before any pixel is touched.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "image/jpeg/jpeg_size_rules.h"
#include "image/jpeg/jpeg_turbo_core.h"

namespace engine::compress {

// Smallest side the automatic volume search goes down to.
inline constexpr uint32_t kVolumeMinSide = 96;
// Smallest side a max-side estimate from the target size goes down to.
inline constexpr uint32_t kEstimateMinSide = 128;
// Floor of the shrinking search of the size mode.
inline constexpr uint32_t kSizeModeFloorSide = 64;
// Quality range of the automatic bisection.
inline constexpr int kVolumeMinQuality = 70;
inline constexpr int kVolumeMaxQuality = 95;
// Chroma samplings the size and volume searches try at each side, in this order.
inline constexpr std::array<int32_t, 2> kSearchSubsamplings{kSubsamp422, kSubsamp420};

// The size the prepared image gets for the requested sides, or the image's own size when nothing changes.
// With max side 0 and a target below the input size, the max side is estimated from the size ratio.
PixelSize prepared_size(uint32_t width, uint32_t height, uint32_t max_side, uint32_t min_side, uint64_t target_bytes,
                        uint64_t input_bytes);

// round(long_side × √ratio), kept within low…long_side; long_side alone when it is below `low`.
uint32_t side_for_ratio(uint32_t long_side, double ratio, uint32_t low);

// max(1, round(width × side / long_side)) × max(1, round(height × side / long_side)).
PixelSize size_for_side(uint32_t width, uint32_t height, uint32_t long_side, uint32_t side);

// The first guess of the automatic search: one encoding at this side, quality and subsampling.
struct VolumeProbe {
  uint32_t side = 0;
  int quality = 0;
  int32_t subsampling = 0;
};
VolumeProbe volume_probe(uint32_t long_side, uint64_t target_bytes, uint64_t input_bytes);

// Stage 1 of the automatic search: sides around the estimate, largest first, without repeats.
std::vector<uint32_t> volume_stage1_sides(uint32_t long_side, uint64_t target_bytes, uint64_t input_bytes);

// Stage 2: above the probe side when nothing fitted, else climbing from the best fitting side; ascending,
// without repeats, each within 96…long_side.
std::vector<uint32_t> volume_stage2_sides(uint32_t long_side, uint32_t probe_side,
                                          std::optional<uint32_t> best_fit_side);

// The sides of the size mode's shrinking search: long_side, then 8 % smaller each step down to the floor
// max(min_side, 64) (or long_side when smaller), which always ends the list.
std::vector<uint32_t> size_mode_sides(uint32_t long_side, uint32_t min_side);

// Size mode: 4:2:0 below quality 95, 4:2:2 from there.
int32_t size_mode_subsampling(int quality);

// Whether `bytes` is within the target and at least 90 % of it.
bool near_target(uint64_t bytes, uint64_t target_bytes);

}  // namespace engine::compress
