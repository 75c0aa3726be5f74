/*
 * Looks for the JPEG that comes nearest to a byte target from below, in up to three steps. A
 * single probe encoding comes first and ends the work if it lands near the target. Otherwise one
 * VolumeSearch goes through the stage 1 sides and, if still not near, the stage 2 sides, bisecting
 * the quality for each sampling. Its two ordered keepers live across both stages, so the final
 * answer is chosen among the attempts kept from either one.
 */
#include "compression/volume_search.h"

#include <optional>
#include <vector>

#include "compression/side_image.h"
#include "compression/side_plan.h"
#include "image/jpeg/jpeg_turbo_core.h"

namespace engine::compress {
namespace {

class VolumeSearch {
 public:
  VolumeSearch(const Rgb8Image& decoded, uint64_t target_bytes) : decoded_(decoded), target_(target_bytes) {}

  // Both samplings at one side; the best fit and the last overshoot of each bisection join the kept ones.
  std::expected<void, EngineError> search_side(uint32_t side) {
    const SideImage scaled(decoded_, side);
    for (const int32_t subsampling : kSearchSubsamplings) {
      auto searched = bisect_quality(scaled.image(), subsampling);
      if (!searched) return searched;
    }
    return {};
  }

  // Runs the sides in order until one attempt lands near the target.
  std::expected<void, EngineError> search_sides(const std::vector<uint32_t>& sides) {
    // The stop is tested between sides, so both samplings of a side are compared even when the
    // first already lands near the target.
    for (const uint32_t side : sides) {
      if (auto searched = search_side(side); !searched) return searched;
      if (reached()) break;
    }
    return {};
  }

  // Only a fitting attempt can end the search; an overshoot just above the target does not count.
  bool reached() const { return fits_.first() && near_target(fits_.first()->byte_count(), target_); }
  std::optional<uint32_t> best_fit_side() const {
    return fits_.first() ? std::optional<uint32_t>(fits_.first()->side) : std::nullopt;
  }
  AttemptRef result() const { return fits_.first() ? fits_.first() : overshoots_.first(); }

 private:
  std::expected<void, EngineError> bisect_quality(const Rgb8Image& image, int32_t subsampling) {
    AttemptRef fit;
    AttemptRef overshoot;
    // With qualities 70 to 95 the first try is 82; if that is too large, 75 follows, and at most
    // five encodings are made. After a fit only higher qualities are tried and after an overshoot
    // only lower ones, so the last of each kind lies closest to the target.
    for (int lo = kVolumeMinQuality, hi = kVolumeMaxQuality; lo <= hi;) {
      const int quality = lo + (hi - lo) / 2;
      auto attempt = encode_attempt(image, quality, subsampling);
      if (!attempt) return std::unexpected(std::move(attempt.error()));
      if ((*attempt)->byte_count() > target_) {
        overshoot = std::move(*attempt);
        if (quality == kVolumeMinQuality) break;
        hi = quality - 1;
      } else {
        fit = std::move(*attempt);
        if (quality == kVolumeMaxQuality) break;
        lo = quality + 1;
      }
    }
    if (fit) fits_.offer(std::move(fit));
    if (overshoot) overshoots_.offer(std::move(overshoot));
    return {};
  }

  const Rgb8Image& decoded_;
  uint64_t target_;
  FirstInOrder<FitOrder> fits_;
  FirstInOrder<OvershootOrder> overshoots_;
};

}  // namespace

std::expected<AttemptRef, EngineError> search_volume(const Rgb8Image& decoded, uint64_t target_bytes,
                                                     uint64_t input_bytes) {
  const uint32_t long_side = longest_side(decoded);
  const VolumeProbe probe = volume_probe(long_side, target_bytes, input_bytes);
  {
    const SideImage scaled(decoded, probe.side);
    auto attempt = encode_attempt(scaled.image(), probe.quality, probe.subsampling);
    if (!attempt) return std::unexpected(std::move(attempt.error()));
    if (near_target((*attempt)->byte_count(), target_bytes)) return std::move(*attempt);
  }

  VolumeSearch search(decoded, target_bytes);
  if (auto searched = search.search_sides(volume_stage1_sides(long_side, target_bytes, input_bytes)); !searched) {
    return std::unexpected(std::move(searched.error()));
  }
  if (!search.reached()) {
    const auto sides = volume_stage2_sides(long_side, probe.side, search.best_fit_side());
    if (auto searched = search.search_sides(sides); !searched) return std::unexpected(std::move(searched.error()));
  }
  return search.result();
}

}  // namespace engine::compress
