/*
 * Turns a reading of available memory into a band height, an order of tile sizes and a yes or no
 * for large buffers, and tells from an error text whether memory was the cause of a failure. Bands
 * are planned with 12 % of the reading and tiles with 30 %. A reading of 0 means unknown: the
 * planners then use fixed amounts, and the buffer check skips its comparison.
 */
#include "super_resolution/sr_memory_plan.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <string>

#include <fmt/format.h>

namespace engine {
namespace {

constexpr uint64_t kUnknownBandMemory = 200'000'000;
constexpr uint64_t kUnknownTileMemory = 800'000'000;
constexpr uint64_t kMaxTileBudget = 2'000'000'000;
constexpr uint64_t kMiB = 1 << 20;

// Counts 12 values of 4 bytes for each input pixel and each output pixel. Tile 256 at scale 2
// costs 4 × (786,432 + 3,145,728) = 15,728,640 bytes.
uint64_t tile_cost(uint64_t tile, uint64_t scale) { return 4 * (12 * tile * tile + 12 * (scale * tile) * (scale * tile)); }

std::string lower_ascii(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

bool is_word_character(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// "oom" with no letter, digit or underscore on either side: "room", "zoom" and "/bloom/" are not memory.
bool has_oom_word(const std::string& lower) {
  // The search goes on after a rejected hit, so "zoom: oom" is still recognised by its second one.
  for (size_t at = lower.find("oom"); at != std::string::npos; at = lower.find("oom", at + 1)) {
    const bool open_before = at == 0 || !is_word_character(lower[at - 1]);
    const bool open_after = at + 3 >= lower.size() || !is_word_character(lower[at + 3]);
    if (open_before && open_after) return true;
  }
  return false;
}

bool contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

}  // namespace

uint32_t sr_band_height(uint64_t available_bytes, uint32_t width, uint32_t scale) {
  const uint64_t share = available_bytes == 0 ? kUnknownBandMemory : available_bytes * 12 / 100;
  const uint64_t scaled_width = uint64_t{width} * scale;
  // Also catches a scale of 0, which would otherwise be a divisor below.
  if (scaled_width == 0) return kSrMinBandRows;
  // With unknown memory, width 4000 and scale 2, this is 200,000,000 / 128,000 = 1562, then 781
  // rows before the limits apply.
  const uint64_t rows = share / std::max<uint64_t>(16 * scaled_width, 1) / scale;
  return static_cast<uint32_t>(std::min<uint64_t>(std::max<uint64_t>(rows, kSrMinBandRows), kSrMaxBandRows));
}

std::array<uint32_t, 10> sr_tile_sizes_for_memory(uint32_t scale, uint64_t available_bytes) {
  const uint64_t share = available_bytes == 0 ? kUnknownTileMemory : available_bytes * 30 / 100;
  // Equals tile_cost(256, scale), as 786,432 is 12 × 256 × 256. The budget never falls below it,
  // so a tile of 256 always counts as fitting.
  const uint64_t lowest = 4 * (12 * (256 * uint64_t{scale}) * (256 * uint64_t{scale}) + 786'432);
  const uint64_t budget = std::min(std::max(share, lowest), std::max(lowest, kMaxTileBudget));
  std::array<uint32_t, 10> sizes{};
  auto fits = [&](uint32_t tile) { return tile >= 33 && tile_cost(tile, scale) <= budget; };
  auto out = std::ranges::copy_if(kSrTileSizes, sizes.begin(), fits).out;
  // Sizes over the budget are not dropped but go to the end, so they are tried once the fitting
  // ones have failed. Both passes keep the order of kSrTileSizes, which must not hold more than
  // the ten entries of the result.
  std::ranges::copy_if(kSrTileSizes, out, [&](uint32_t tile) { return !fits(tile); });
  return sizes;
}

std::expected<void, EngineError> check_buffer_fits(std::string_view what, uint64_t bytes, uint64_t available_bytes) {
  // Zero is how sr_output_bytes reports an overflow, so an image without pixels gets the same
  // refusal.
  if (bytes == 0) return std::unexpected(EngineError{fmt::format("超分{}尺寸溢出，图片过大", what), {}});
  if (bytes > std::numeric_limits<size_t>::max() || (available_bytes != 0 && bytes > available_bytes)) {
    return std::unexpected(EngineError{
        fmt::format("内存不足：超分{}需要 {} MB，可用 {} MB", what, bytes / kMiB, available_bytes / kMiB), {}});
  }
  return {};
}

uint64_t sr_output_bytes(uint32_t width, uint32_t height, uint32_t scale) {
  const uint64_t out_width = uint64_t{width} * scale;
  const uint64_t out_height = uint64_t{height} * scale;
  if (out_width > std::numeric_limits<uint32_t>::max() || out_height > std::numeric_limits<uint32_t>::max()) return 0;
  // Two 32-bit sides times 3 can exceed 64 bits; dividing the limit instead tests this without
  // overflowing.
  if (out_width != 0 && out_height > std::numeric_limits<uint64_t>::max() / 3 / out_width) return 0;
  return out_width * out_height * 3;
}

bool is_out_of_memory_error(std::string_view failure_text) {
  const std::string lower = lower_ascii(failure_text);
  constexpr std::array<std::string_view, 6> kPhrases = {"out of memory",      "failed to allocate", "allocation failed",
                                                        "not enough memory", "memory allocation",  "resource exhausted"};
  if (std::ranges::any_of(kPhrases, [&](std::string_view phrase) { return contains(lower, phrase); })) return true;
  if (has_oom_word(lower)) return true;
  // Here both words must occur, in any order and anywhere in the text, as either one alone says
  // too little.
  return (contains(lower, "dml") && contains(lower, "allocate")) ||
         (contains(lower, "directml") && contains(lower, "memory"));
}

}  // namespace engine
