/*
 * Encodes a prepared image once at the asked quality or, when a target is given, searches smaller
 * sides and lower qualities for the best JPEG. Each side is tried with both samplings, and each
 * pair lowers the quality until something fits. Three rankings collect the attempts across the
 * whole search, and the choice is made only at the end.
 */
#include "compression/size_search.h"

#include <algorithm>

#include "compression/side_image.h"
#include "compression/side_plan.h"
#include "image/jpeg/jpeg_turbo_core.h"

namespace engine::compress {
namespace {

struct ShrinkSearch {
  uint64_t target;
  int quality;
  FirstInOrder<ScoreOrder> good;
  FirstInOrder<FitOrder> fits;
  FirstInOrder<OvershootOrder> overshoots;

  // Lowers the quality until the JPEG fits or the lowest quality was tried.
  std::expected<void, EngineError> lower_quality(const Rgb8Image& image, int32_t subsampling) {
    // Quality 90 may go down to 70, while a requested 50 is tried only at 50.
    const int lowest = std::min(quality, kVolumeMinQuality);
    for (int q = quality; q >= lowest; --q) {
      auto attempt = encode_attempt(image, q, subsampling);
      if (!attempt) return std::unexpected(std::move(attempt.error()));
      if ((*attempt)->byte_count() > target) {
        overshoots.offer(std::move(*attempt));
        continue;
      }
      // Offered as a copy first, because the next line moves the pointer away.
      if (near_target((*attempt)->byte_count(), target)) good.offer(*attempt);
      fits.offer(std::move(*attempt));
      // Lower qualities are skipped once one fits.
      break;
    }
    return {};
  }

  // A near-target attempt wins by score, then the largest that fits, then the smallest overshoot,
  // so the result can exceed the target.
  AttemptRef result() const {
    if (good.first()) return good.first();
    return fits.first() ? fits.first() : overshoots.first();
  }
};

}  // namespace

std::expected<AttemptRef, EngineError> encode_size_mode(const Rgb8Image& prepared, int quality, uint64_t target_bytes,
                                                        uint32_t min_side) {
  auto single = encode_attempt(prepared, quality, size_mode_subsampling(quality));
  if (!single || target_bytes == 0) return single;

  const uint32_t start_side = std::max<uint32_t>(longest_side(prepared), 1);
  ShrinkSearch search{target_bytes, quality, FirstInOrder<ScoreOrder>(ScoreOrder{target_bytes, start_side}), {}, {}};
  // A fit does not end this loop, since a smaller side may allow a higher quality and score
  // better.
  for (const uint32_t side : size_mode_sides(start_side, min_side)) {
    const SideImage scaled(prepared, side);
    for (const int32_t subsampling : kSearchSubsamplings) {
      // One failed encoding ends the whole search, even if earlier attempts fitted.
      if (auto lowered = search.lower_quality(scaled.image(), subsampling); !lowered) {
        return std::unexpected(std::move(lowered.error()));
      }
    }
  }
  if (AttemptRef chosen = search.result()) return chosen;
  return single;
}

}  // namespace engine::compress
