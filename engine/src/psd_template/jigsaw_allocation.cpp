/*
 * Turns the string failure of the PSD allocation check into an EngineError and applies that check
 * to both buffers of a resample.
 */
#include "psd_template/jigsaw_allocation.h"

#include <string>

#include "psd_template/psd_allocation_limit.h"

namespace engine {

std::expected<void, EngineError> within_limit(uint64_t count, uint64_t item_bytes, std::string_view what) {
  auto ok = psd::check_allocation(count, item_bytes, what);
  if (!ok) return std::unexpected(EngineError{std::move(ok.error()), {}});
  return {};
}

std::expected<void, EngineError> resample_within_limit(uint32_t from_width, uint32_t to_width, uint32_t to_height,
                                                       std::string_view what) {
  if (auto ok = within_limit(uint64_t{to_width} * to_height, 4, what); !ok) return ok;
  // A wide source can fail here after its result passed: 60000 × 1000 × 16 bytes is 960000000.
  return within_limit(uint64_t{from_width} * to_height, 4 * sizeof(float), what);
}

}  // namespace engine
