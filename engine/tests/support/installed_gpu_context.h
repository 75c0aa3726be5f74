// Installs a GPU context without pipelines in the process-wide slot while it lives, so code that asks
// for a context takes its GPU branch, every GPU operation fails with its text and the fall-backs run.
#pragma once

#include "gpu/gpu_context.h"

namespace engine::testing {

class InstalledGpuContext {
 public:
  InstalledGpuContext() { *gpu_context_lock().lock() = GpuComputeContext{}; }
  ~InstalledGpuContext() { gpu_context_lock().lock()->reset(); }
  InstalledGpuContext(const InstalledGpuContext&) = delete;
  InstalledGpuContext& operator=(const InstalledGpuContext&) = delete;
};

}  // namespace engine::testing
