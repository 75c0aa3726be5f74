/*
 * Turns hints, CPU counts and budgets into the figures a batch starts with. The capacity and each
 * photo's request are both in bytes, so one can be set against the other. Sums and products that
 * could pass 64 bits stop at the largest value, so an absurd photo size asks for too much memory,
 * never for too little.
 */
#include "optimal_group_photo/import_batch_sizing.h"

#include <algorithm>
#include <limits>

#include "models/preprocess_budget/decode_memory_gate.h"

namespace engine {
namespace {

constexpr uint64_t kBytesPerPixelDecoded = 20;
constexpr uint64_t kPhotoAnalysisBytes = 120'606'720;
constexpr uint64_t kBytesKeptPerCpu = 11'534'336;
constexpr uint64_t kSmallestImportCapacity = 268'435'456;

uint64_t saturating_add(uint64_t a, uint64_t b) {
  return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

uint64_t saturating_mul(uint64_t a, uint64_t b) {
  return b != 0 && a > std::numeric_limits<uint64_t>::max() / b ? std::numeric_limits<uint64_t>::max() : a * b;
}

}  // namespace

FaceProgressRange import_progress_range(bool check_eyes) {
  if (check_eyes) return {.det_start = 0.08, .det_span = 0.12, .face_span = 0.8};
  return {.det_start = 0.1, .det_span = 0.15, .face_span = 0.75};
}

uint32_t import_worker_count(size_t photos, uint32_t pool_threads) {
  return static_cast<uint32_t>(std::max<size_t>(std::min<size_t>(photos, pool_threads), 1));
}

uint64_t import_budget_capacity(uint64_t decode_budget, uint32_t online_cpus) {
  // The subtraction is signed, so 0 or 1 CPUs give a negative number that is raised to 1 instead
  // of wrapping to a huge count. With 8 CPUs, 6 × 11 MiB = 66 MiB are kept back.
  const uint64_t cpus = std::clamp<int64_t>(static_cast<int64_t>(online_cpus) - 2, 1, 12);
  const uint64_t kept = cpus * kBytesKeptPerCpu;
  return std::max(decode_budget > kept ? decode_budget - kept : 0, kSmallestImportCapacity);
}

uint64_t import_memory_request(const bridge::OgpImportPipelineImageInput& input) {
  const uint32_t width = input.width_hint.value_or(0);
  const uint32_t height = input.height_hint.value_or(0);
  // A 4000 × 3000 photo comes to 240,000,000 bytes here and 360,606,720 with the analysis share.
  const uint64_t pixels_bytes = width != 0 && height != 0
                                    ? saturating_mul(uint64_t{width} * height, kBytesPerPixelDecoded)
                                    : estimate_decode_bytes(input.path);
  return saturating_add(pixels_bytes, kPhotoAnalysisBytes);
}

}  // namespace engine
