/*
 * Computes which sides, qualities and samplings to try from dimensions and byte counts alone. The
 * functions keep no state, so equal arguments give equal plans. Estimates assume that bytes grow
 * with the pixel count, hence the square root of the byte ratio. For the volume search, the stage
 * 2 list builds on the probe's side or on the best fitting side found before it.
 */
#include "compression/side_plan.h"

#include <algorithm>
#include <cmath>

#include "image/jpeg/jpeg_turbo_core.h"
#include "runtime/saturating_cast.h"

namespace engine::compress {
namespace {

// Within low…high; high alone when the range is empty (an image smaller than the lower bound).
uint32_t within(uint32_t value, uint32_t low, uint32_t high) { return std::min(std::max(value, low), high); }

uint32_t scaled_side(float factor, uint32_t side) { return round_u32(factor * static_cast<float>(side)); }

double size_ratio(uint64_t target_bytes, uint64_t input_bytes) {
  return static_cast<double>(target_bytes) / static_cast<double>(input_bytes);
}

}  // namespace

uint32_t side_for_ratio(uint32_t long_side, double ratio, uint32_t low) {
  // A quarter of the bytes halves the side: 4000 at ratio 0.25 gives 2000. With long_side 80 and
  // low 96 the result is 80, so this never enlarges.
  const uint32_t side = saturate_cast<uint32_t>(std::round(static_cast<double>(long_side) * std::sqrt(ratio)));
  return within(side, low, long_side);
}

PixelSize size_for_side(uint32_t width, uint32_t height, uint32_t long_side, uint32_t side) {
  const float scale = static_cast<float>(side) / static_cast<float>(std::max<uint32_t>(long_side, 1));
  return {std::max<uint32_t>(1, round_u32(static_cast<float>(width) * scale)),
          std::max<uint32_t>(1, round_u32(static_cast<float>(height) * scale))};
}

PixelSize prepared_size(uint32_t width, uint32_t height, uint32_t max_side, uint32_t min_side, uint64_t target_bytes,
                        uint64_t input_bytes) {
  const uint32_t long_side = std::max(width, height);
  std::optional<uint32_t> limit;
  if (max_side > 0) limit = max_side;
  // A given max side switches the estimate off. The last comparison also guarantees that
  // input_bytes is above zero before it divides.
  if (max_side == 0 && target_bytes > 0 && target_bytes < input_bytes) {
    limit = side_for_ratio(long_side, size_ratio(target_bytes, input_bytes), kEstimateMinSide);
  }
  uint32_t side = long_side;
  if (limit) {
    side = std::min(*limit, long_side);
    // The limit wins over the minimum: max 1000 with min 2000 gives 1000 for a larger image.
    // Without this line the minimum would undo the limit below.
    min_side = std::min(*limit, min_side);
  }
  // The minimum can enlarge: long side 800 with min 1200 and no limit scales by 1.5. The image
  // must not be empty, since long_side divides here.
  const float scale = static_cast<float>(std::max(min_side, side)) / static_cast<float>(long_side);
  return {std::max<uint32_t>(1, round_u32(static_cast<float>(width) * scale)),
          std::max<uint32_t>(1, round_u32(static_cast<float>(height) * scale))};
}

VolumeProbe volume_probe(uint32_t long_side, uint64_t target_bytes, uint64_t input_bytes) {
  // The clamp keeps the guess usable for extreme targets, and an input size of 0 is read as 1.
  const double ratio = std::min(std::max(size_ratio(target_bytes, std::max<uint64_t>(input_bytes, 1)), 0.01), 1.0);
  // Ratio 1 gives 95 and ratio 0.5 gives 78; ratio 0.25 gives 69, which the range below lifts to
  // 70.
  const int quality = static_cast<int>(std::round(95.0 - 35.0 * (1.0 - ratio)));
  return {side_for_ratio(long_side, ratio, kVolumeMinSide),
          std::min(std::max(quality, kVolumeMinQuality), kVolumeMaxQuality), ratio > 0.55 ? kSubsamp422 : kSubsamp420};
}

std::vector<uint32_t> volume_stage1_sides(uint32_t long_side, uint64_t target_bytes, uint64_t input_bytes) {
  const uint32_t estimate = side_for_ratio(long_side, size_ratio(target_bytes, input_bytes), kVolumeMinSide);
  std::vector<uint32_t> sides;
  // An estimate of 2000 in a 4000 image gives 2160, 2000, 1840 and 1680. Near the full side, the
  // larger factors are cut to long_side and leave repeats.
  for (const float factor : {1.08f, 1.0f, 0.92f, 0.84f}) {
    sides.push_back(within(scaled_side(factor, estimate), kVolumeMinSide, long_side));
  }
  // Sorting must come first, because unique removes only neighbouring repeats.
  std::sort(sides.begin(), sides.end(), std::greater<>());
  sides.erase(std::unique(sides.begin(), sides.end()), sides.end());
  return sides;
}

std::vector<uint32_t> volume_stage2_sides(uint32_t long_side, uint32_t probe_side,
                                          std::optional<uint32_t> best_fit_side) {
  std::vector<uint32_t> sides;
  if (!best_fit_side) {
    // Probe side 2000 with long_side 2500 gives 2300, 2600 and 2500; the cut and the removal of
    // repeats below leave 2300 and 2500.
    sides = {scaled_side(1.15f, probe_side), scaled_side(1.3f, probe_side), long_side};
  } else {
    uint32_t v = *best_fit_side;
    // From 1000 with long_side 1200 this yields 1150, then 1200 and stops. The best fitting side
    // itself is not listed again unless it is already long_side.
    for (int step = 0; step < 4; ++step) {
      v = scaled_side(1.15f, v);
      if (v >= long_side) {
        sides.push_back(long_side);
        break;
      }
      v = std::max(v, kVolumeMinSide);
      sides.push_back(v);
    }
  }
  for (uint32_t& side : sides) side = within(side, kVolumeMinSide, long_side);
  std::sort(sides.begin(), sides.end());
  sides.erase(std::unique(sides.begin(), sides.end()), sides.end());
  return sides;
}

std::vector<uint32_t> size_mode_sides(uint32_t long_side, uint32_t min_side) {
  long_side = std::max<uint32_t>(long_side, 1);
  // An image smaller than the floor uses its own long side, so the search never enlarges.
  const uint32_t floor_side = std::min(long_side, std::max(min_side, kSizeModeFloorSide));
  std::vector<uint32_t> sides{long_side};
  for (uint32_t previous = long_side;;) {
    // Long side 100 with floor 64 gives 100, 92, 85, 78, 72, 66, 64; the last step would be 61 and
    // is lifted to the floor.
    const uint32_t v = std::max(scaled_side(0.92f, previous), floor_side);
    if (v == previous) break;
    sides.push_back(v);
    if (v <= floor_side) break;
    previous = v;
  }
  if (sides.back() != floor_side) sides.push_back(floor_side);
  return sides;
}

int32_t size_mode_subsampling(int quality) { return quality < 95 ? kSubsamp420 : kSubsamp422; }

// For a target of 1000, 900 to 1000 bytes qualify; 899 and 1001 do not.
bool near_target(uint64_t bytes, uint64_t target_bytes) {
  // In 128 bits: a target near 2^64 bytes must not wrap.
  return bytes <= target_bytes &&
         static_cast<unsigned __int128>(bytes) * 100 >= static_cast<unsigned __int128>(target_bytes) * 90;
}

}  // namespace engine::compress
