#include "live_portrait/lp_feature_caches.h"

#include <fmt/format.h>

#include "live_portrait/siphash13.h"

namespace engine {

namespace {

// Lookup, guarded run on a miss, insert: the two caches differ only in their runner and lock text.
template <class Value, class Run>
std::expected<Value, EngineError> lp_cached_run(LpLruCache<uint64_t, Value>& cache,
                                                std::string (*lock_error)(std::string_view), uint64_t key,
                                                Run&& run) {
  {
    auto guard = lp_lock_cache(cache, lock_error);
    if (!guard) return std::unexpected(EngineError{std::move(guard.error()), {}});
    if (auto hit = (*guard)->get(key)) return std::move(*hit);
  }
  auto computed = lp_run_guarded(std::forward<Run>(run));
  if (!computed) return std::unexpected(std::move(computed.error()));
  auto guard = lp_lock_cache(cache, lock_error);
  if (!guard) return std::unexpected(EngineError{std::move(guard.error()), {}});
  (*guard)->put(key, *computed);
  return std::move(*computed);
}

}  // namespace

std::string motion_cache_lock_error(std::string_view lock_error) {
  return fmt::format("motion cache lock: {}", lock_error);
}

std::string appearance_cache_lock_error(std::string_view lock_error) {
  return fmt::format("appearance cache lock: {}", lock_error);
}

uint64_t lp_image_cache_key(const Rgb8Image& image) {
  SipHash13 hash;
  hash.update_u32_le(image.width);
  hash.update_u32_le(image.height);
  hash.update_u64_le(image.pixels.size());
  hash.update(image.pixels);
  return hash.finish();
}

LpLruCache<uint64_t, LpMotion>& lp_motion_cache() {
  static LpLruCache<uint64_t, LpMotion> cache(kLpFeatureCacheCapacity);
  return cache;
}

LpLruCache<uint64_t, SharedLpVolume>& lp_appearance_cache() {
  static LpLruCache<uint64_t, SharedLpVolume> cache(kLpFeatureCacheCapacity);
  return cache;
}

std::expected<LpMotion, EngineError> lp_motion_cached(SessionSlotCell& slot, const LpArray& net_input, uint64_t key) {
  return lp_cached_run(lp_motion_cache(), motion_cache_lock_error, key,
                       [&] { return lp_run_motion_extractor(slot, net_input); });
}

std::expected<SharedLpVolume, EngineError> lp_appearance_cached(SessionSlotCell& slot, const LpArray& net_input,
                                                                uint64_t key) {
  return lp_cached_run(lp_appearance_cache(), appearance_cache_lock_error, key,
                       [&]() -> std::expected<SharedLpVolume, std::string> {
                         auto volume = lp_run_appearance_extractor(slot, net_input);
                         if (!volume) return std::unexpected(std::move(volume.error()));
                         return std::make_shared<const LpArray>(std::move(*volume));
                       });
}

}  // namespace engine
