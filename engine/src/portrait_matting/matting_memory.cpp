/*
 * Estimates the peak bytes of a matting job from its pixel counts and compares them with a budget
 * worked out from available and total memory. The three checks differ only in their estimate and
 * their texts; within_budget makes the decision and words the refusal. Products and sums saturate,
 * so an overflowing size becomes the largest value instead of wrapping to a small one that would
 * pass.
 */
#include "portrait_matting/matting_memory.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "models/onnx_ep_policy.h"
#include "portrait_matting/matting_log.h"
#include "runtime/logging.h"
#include "runtime/system_memory.h"

namespace engine {
namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr uint64_t kGiB = uint64_t{1} << 30;
constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
// Resampler rows in floats, the resized tile, its turned copy and the JPEG encoder's buffers.
constexpr uint64_t kTileBytesPerPixel = 24;

// Dividing first detects the overflow without causing it; the test for zero protects that
// division.
uint64_t saturating_mul(uint64_t a, uint64_t b) { return (a != 0 && b > kMax / a) ? kMax : a * b; }
uint64_t saturating_add(uint64_t a, uint64_t b) { return b > kMax - a ? kMax : a + b; }
uint64_t truncated(double value) {
  // Written as a negation so that NaN also gives 0, along with zero and negative values.
  if (!(value > 0)) return 0;
  // The literal rounds to 2^64 as a double; casting that or more to uint64_t would be undefined.
  return value >= 18446744073709551615.0 ? kMax : static_cast<uint64_t>(value);
}

// The peak against a fresh budget. A refusal is logged as "{skip} 预估峰值 …" and returned as "{code}: {sizes}
// peak_bytes=… budget_bytes=… available_bytes=…", the available memory read once more for both.
std::expected<void, EngineError> within_budget(uint64_t peak, const MattingMemory& memory, std::string_view skip,
                                               std::string_view sizes) {
  // A peak equal to the budget passes. The later reading may differ from the one used here, so the
  // reported available bytes need not reproduce the reported budget.
  const uint64_t budget = matting_memory_budget(memory.available(), memory.total, memory.gpu_on);
  if (peak <= budget) return {};
  const uint64_t available = memory.available();
  log_warn(kMattingMemoryLog, "{} 预估峰值 {}MB > 安全预算 {}MB (可用 {}MB)", skip, peak / kMiB, budget / kMiB,
           available / kMiB);
  return std::unexpected(EngineError{fmt::format("{}: {} peak_bytes={} budget_bytes={} available_bytes={}",
                                                 kMattingMemoryCode, sizes, peak, budget, available),
                                     {}});
}

}  // namespace

MattingMemory system_matting_memory() {
  // The available memory is passed as a function to be called later, while the total and the GPU
  // switch are fixed at this moment.
  return MattingMemory{available_memory_bytes, total_physical_memory(), gpu_acceleration_enabled()};
}

// With 16 GiB in total, 10 GiB available and the GPU off, the reserve is 1310 + 400 MiB, the
// headroom about 8529 MiB, 55 % of the total 9011 MiB and 55 % of the available 5632 MiB. The
// smallest, 5632 MiB, is the budget.
uint64_t matting_memory_budget(uint64_t available, uint64_t total, bool gpu_on) {
  const uint64_t m = std::max(available, total);
  if (m == 0) return 512 * kMiB;
  // The 8 % is taken in two parts because m * 8 could overflow.
  const uint64_t reserve = std::min(std::max(m / 100 * 8 + m % 100 * 8 / 100, 800 * kMiB), 2 * kGiB) +
                           (gpu_on ? 0 : 400 * kMiB);
  const double fraction = m > 16 * kGiB ? 0.65 : (m > 8 * kGiB ? 0.55 : 0.45);
  const uint64_t cap_total = truncated(static_cast<double>(total) * fraction);
  // Zero means the available figure is unknown, so the total alone decides.
  if (available == 0) return std::max(cap_total, 256 * kMiB);
  const uint64_t headroom = available > reserve ? available - reserve : 0;
  // Under pressure the budget follows the headroom down to 128 MiB: 1000 MiB available with a
  // reserve of 800 leaves 200, and 700 available still gives 128.
  if (available < saturating_add(reserve, 256 * kMiB)) return std::max(headroom, 128 * kMiB);
  // A total of 0 gives no cap, so the headroom takes its place.
  uint64_t cap = cap_total == 0 ? headroom : std::min(cap_total, headroom);
  cap = std::min(cap, truncated(static_cast<double>(available) * 0.55));
  return std::max(cap, 256 * kMiB);
}

std::expected<void, EngineError> check_matting_memory(uint32_t width, uint32_t height, const MattingMemory& memory) {
  // An empty photo would have a peak of 0 and pass the budget, so it is refused separately.
  if (width == 0 || height == 0) {
    return std::unexpected(EngineError{fmt::format("无效图片尺寸: {}x{}", width, height), {}});
  }
  // 4000 × 3000 pixels give 672,000,000 bytes, about 640 MiB.
  const uint64_t peak = saturating_mul(saturating_mul(width, height), kMattingBytesPerPixel);
  return within_budget(peak, memory, fmt::format("人像抠图跳过: {}x{}", width, height),
                       fmt::format("size={}x{}", width, height));
}

std::expected<void, EngineError> check_sheet_memory(uint32_t width, uint32_t height, uint32_t paper_width,
                                                    uint32_t paper_height, const MattingMemory& memory) {
  // A 4000 × 3000 photo on 1800 × 1200 paper gives 672,000,000 + 6,480,000 + 8,388,608 bytes.
  const uint64_t photo = saturating_mul(saturating_mul(width, height), kMattingBytesPerPixel);
  const uint64_t paper = saturating_mul(saturating_mul(paper_width, paper_height), 3);
  const uint64_t peak = saturating_add(saturating_add(photo, paper), 8 * kMiB);
  return within_budget(peak, memory,
                       fmt::format("证件照拼版跳过: image={}x{} paper={}x{}", width, height, paper_width, paper_height),
                       fmt::format("size={}x{} paper={}x{}", width, height, paper_width, paper_height));
}

std::expected<void, EngineError> check_tile_memory(uint32_t tile_width, uint32_t tile_height,
                                                   const MattingMemory& memory) {
  const uint32_t width = std::max(tile_width, 1u);
  const uint32_t height = std::max(tile_height, 1u);
  // A tile of 295 × 413 is estimated at 2,924,040 bytes.
  const uint64_t peak = saturating_mul(saturating_mul(width, height), kTileBytesPerPixel);
  return within_budget(peak, memory, fmt::format("证件照跳过: tile={}x{}", width, height),
                       fmt::format("tile={}x{}", width, height));
}

}  // namespace engine
