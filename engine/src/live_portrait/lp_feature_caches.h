// The motion and appearance of face crops, cached by crop content in two process-wide LRU maps of 64
// entries each. The model runs happen outside the cache locks; the caches are never cleared. A feature
// volume is large and never changed once computed, so the cache and its callers share it read-only.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "image/rgb8_image.h"
#include "live_portrait/lp_lru_cache.h"
#include "live_portrait/lp_runners.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr size_t kLpFeatureCacheCapacity = 64;

std::string motion_cache_lock_error(std::string_view lock_error);
std::string appearance_cache_lock_error(std::string_view lock_error);

// SipHash-1-3 of width (u32 LE), height (u32 LE), pixel byte count (u64 LE) and the RGB bytes.
uint64_t lp_image_cache_key(const Rgb8Image& image);

using SharedLpVolume = std::shared_ptr<const LpArray>;

LpLruCache<uint64_t, LpMotion>& lp_motion_cache();
LpLruCache<uint64_t, SharedLpVolume>& lp_appearance_cache();

std::expected<LpMotion, EngineError> lp_motion_cached(SessionSlotCell& slot, const LpArray& net_input, uint64_t key);
std::expected<SharedLpVolume, EngineError> lp_appearance_cached(SessionSlotCell& slot, const LpArray& net_input,
                                                                uint64_t key);

}  // namespace engine
