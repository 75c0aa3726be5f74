/*
 * Compares a requested buffer size with the codec's default limit and reports the sizes in the
 * error; it allocates no such buffer itself.
 */
#include "psd_template/psd_allocation_limit.h"

#include <fmt/format.h>

#include <limits>

#include "image/codec/image_codec.h"

namespace engine::psd {

std::expected<void, std::string> check_allocation(uint64_t count, uint64_t item_bytes, std::string_view what) {
  const uint64_t limit = codec::kDefaultAllocationLimit;
  // Dividing the maximum avoids the overflow being tested for; a zero item size is excluded first
  // because it would be the divisor.
  const bool overflows = item_bytes != 0 && count > std::numeric_limits<uint64_t>::max() / item_bytes;
  if (overflows) {
    return std::unexpected(
        fmt::format("PSD 内存需求超出上限: {} 需要 {} × {} 字节，上限 {} 字节", what, count, item_bytes, limit));
  }
  const uint64_t bytes = count * item_bytes;
  // A buffer of exactly the limit passes.
  if (bytes > limit) {
    return std::unexpected(fmt::format("PSD 内存需求超出上限: {} 需要 {} 字节，上限 {} 字节", what, bytes, limit));
  }
  return {};
}

}  // namespace engine::psd
