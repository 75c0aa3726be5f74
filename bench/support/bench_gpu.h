// The GPU benchmarks' frame: the software device allowed and the context built with the device named,
// and a scope in which every stage takes its CPU road.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "gpu/gpu_context.h"
#include "gpu/gpu_device.h"
#include "support/bench_verdicts.h"

namespace bench {

// Builds the context and prints "device: <name> (Vulkan), w × h"; false without one, which leaves the GPU figures
// not measured.
inline bool start_gpu_bench(uint32_t width, uint32_t height, Verdicts& verdicts) {
  setenv("VEXILO_GPU_ALLOW_SOFTWARE", "1", 1);
  if (!engine::init_gpu_context()) {
    verdicts.figure_not_measured("GPU figures", "no GPU context: nothing to compare");
    return false;
  }
  std::printf("device: %s (Vulkan), %u × %u\n", (**engine::gpu_context_lock().lock()).device->name().c_str(), width,
              height);
  return true;
}

// The context taken out of its slot while it lives, so that every stage takes its CPU path silently.
class CpuOnly {
 public:
  CpuOnly() : saved_(std::move(*engine::gpu_context_lock().lock())) { engine::gpu_context_lock().lock()->reset(); }
  ~CpuOnly() { *engine::gpu_context_lock().lock() = std::move(saved_); }
  CpuOnly(const CpuOnly&) = delete;
  CpuOnly& operator=(const CpuOnly&) = delete;

 private:
  std::optional<engine::GpuComputeContext> saved_;
};

}  // namespace bench
