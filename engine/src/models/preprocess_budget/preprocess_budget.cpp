/*
 * Derives a decode memory budget and a worker count from a machine's memory and processor figures.
 * A reserve for everything else is worked out first, then the budget is the smaller of a share of
 * total memory and the memory now available, each less that reserve, kept within fixed bounds. The
 * calculations take the figures as an argument and read nothing else of the machine; only the
 * overload without arguments gathers them itself.
 */
#include "models/preprocess_budget/preprocess_budget.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "models/onnx_ep_policy.h"
#include "models/onnx_runtime/physical_cores.h"
#include "runtime/available_memory.h"
#include "runtime/logging.h"
#include "runtime/system_memory.h"

namespace engine {
namespace {

constexpr std::string_view kPreprocessBudgetLogModule = "vexilo_ai_native::face_cluster::preprocess_budget";

constexpr uint64_t kMiB = 1ULL << 20;
constexpr uint64_t kGiB = 1ULL << 30;
constexpr uint64_t kUnknownMemoryBudget = kGiB;
constexpr uint64_t kBaseReserveMin = 1200 * kMiB;
constexpr uint64_t kBaseReserveMax = 4 * kGiB;
constexpr uint64_t kGpuExtraReserveMax = 700 * kMiB;
constexpr uint64_t kCpuExtraReserveMin = 900 * kMiB;
constexpr uint64_t kCpuExtraReserveMax = 2000 * kMiB;
constexpr uint64_t kBudgetMin = 512 * kMiB;
constexpr uint64_t kBudgetMax = 64 * kGiB;
constexpr uint64_t kTightBudgetMin = 256 * kMiB;
constexpr uint32_t kMaxWorkers = 16;

// Truncates; negative and not-a-number give 0, too large gives the largest value.
uint64_t to_bytes(double value) {
  // Written as a negated comparison because not-a-number fails every comparison and so ends here
  // too.
  if (!(value > 0)) return 0;
  // The bound is 2^64; converting a double that large to uint64_t would be undefined.
  if (value >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(value);
}

uint64_t minus(uint64_t a, uint64_t b) { return a > b ? a - b : 0; }

uint64_t between(uint64_t value, uint64_t low, uint64_t high) { return std::min(std::max(value, low), high); }

// With 16 GiB and no GPU, the base is 10%, about 1638 MiB, and the extra 28%, about 4587 MiB, is
// cut to 2000, giving about 3638 MiB. With the GPU on, the extra is a fifth cut to 700 MiB, giving
// about 2338 MiB.
uint64_t reserve_for(uint64_t mem, bool gpu) {
  const uint64_t base = between(to_bytes(static_cast<double>(mem) * 0.10), kBaseReserveMin, kBaseReserveMax);
  const uint64_t extra = gpu ? std::min(mem / 5, kGpuExtraReserveMax)
                             : between(to_bytes(static_cast<double>(mem) * 0.28), kCpuExtraReserveMin,
                                       kCpuExtraReserveMax);
  return base + extra;
}

// The limits belong to the lower step: exactly 8 GiB gives 0.45 and exactly 16 GiB gives 0.55.
double share_factor(uint64_t mem) {
  const double gib = static_cast<double>(mem) / static_cast<double>(kGiB);
  if (gib <= 8.0) return 0.45;
  if (gib <= 16.0) return 0.55;
  return 0.68;
}

}  // namespace

MachineFigures current_machine_figures() {
  return MachineFigures{
      .gpu = gpu_acceleration_enabled(),
      .available_bytes = available_memory_bytes(),
      .total_bytes = total_physical_memory(),
      .logical_processors = usable_processor_count(),
      .physical_cores = physical_core_count(),
  };
}

PreprocessBudget preprocess_memory_budget(const MachineFigures& figures) {
  PreprocessBudget result{.available = figures.available_bytes, .total = figures.total_bytes};
  const uint64_t available = figures.available_bytes;
  // Taking the larger figure keeps the reserve meaningful when only one of the two is known.
  const uint64_t mem = std::max(figures.total_bytes, available);
  // Neither figure is known: the budget is a fixed 1 GiB and the reserve stays 0.
  if (mem == 0) {
    result.budget = kUnknownMemoryBudget;
    return result;
  }
  result.reserve = reserve_for(mem, figures.gpu);
  const uint64_t share = to_bytes(share_factor(mem) * static_cast<double>(figures.total_bytes));
  if (available == 0) {
    // Available memory is unknown, so the share of the total decides alone. At 4 GiB without a GPU
    // the share, about 1843 MiB, is below the reserve, about 2347 MiB; the subtraction stops at 0
    // and the minimum of 512 MiB applies.
    result.budget = between(minus(share, result.reserve), kBudgetMin, kBudgetMax);
  } else if (available < result.reserve + kBudgetMin) {
    // Memory is tight, so a lower floor applies: with a reserve of 3638 MiB, 4000 available leaves
    // 362 MiB, while 3000 leaves nothing and gives 256 MiB.
    result.budget = std::max(minus(available, result.reserve), kTightBudgetMin);
  } else {
    const uint64_t from_available = minus(available, result.reserve);
    // With 16 GiB, no GPU and 10000 MiB available, the share is about 9011 MiB; less the reserve
    // that is 5373 MiB, below the 6362 MiB left of the available memory, so 5373 wins. A share no
    // larger than the reserve, as when the total is unknown, is ignored.
    const uint64_t candidate =
        share > result.reserve ? std::min(share - result.reserve, from_available) : from_available;
    result.budget = between(candidate, kBudgetMin, kBudgetMax);
  }
  return result;
}

uint32_t preprocess_worker_count(const MachineFigures& figures) {
  const uint32_t logical = std::max<uint32_t>(figures.logical_processors, 1);
  uint32_t workers = logical;
  if (!figures.gpu) {
    const uint32_t left_out = std::max<uint32_t>(figures.physical_cores / 2, 1);
    // 8 logical and 4 physical processors leave out 2 and give 6 workers; a single logical
    // processor still gives 1.
    workers = logical > left_out ? logical - left_out : 1;
  }
  return std::min(workers, kMaxWorkers);
}

PreprocessBudget compute_preprocess_budget(const MachineFigures& figures) {
  PreprocessBudget result = preprocess_memory_budget(figures);
  result.workers = preprocess_worker_count(figures);
  log_info(kPreprocessBudgetLogModule, "并行解码资源: 预算={}MiB 预留={}MiB 可用={}MiB 总量={}MiB Pool={} GPU={}",
           result.budget >> 20, result.reserve >> 20, result.available >> 20, result.total >> 20, result.workers,
           figures.gpu);
  return result;
}

PreprocessBudget compute_preprocess_budget() { return compute_preprocess_budget(current_machine_figures()); }

}  // namespace engine
