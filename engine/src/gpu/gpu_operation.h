// The frame of every GPU operation: the context lock taken inside the fault guard, and the pipeline the
// operation needs.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>

#include "gpu/compute_pipeline.h"
#include "gpu/gpu_context.h"
#include "gpu/gpu_fault.h"
#include "gpu/pipeline_set.h"

namespace engine {

// The built pipeline of the label, or "<label> 不可用".
inline std::expected<const CompiledPipeline*, std::string> require_pipeline(const GpuComputeContext& context,
                                                                           std::string_view label) {
  const CompiledPipeline* pipeline = context.pipelines ? context.pipelines->find(label) : nullptr;
  if (pipeline == nullptr || !context.device) return std::unexpected(std::string(label) + " 不可用");
  return pipeline;
}

// Runs body(context) holding the context lock. A fault inside it becomes the panic error and leaves the
// lock broken, because the guard is released while the fault unwinds.
template <class Body>
auto with_gpu_context(Body&& body) -> decltype(body(std::declval<const GpuComputeContext&>())) {
  using Result = decltype(body(std::declval<const GpuComputeContext&>()));
  return gpu_fault_guard([&]() -> Result {
    auto guard = lock_gpu_context("");
    if (!guard) return std::unexpected(std::move(guard.error()));
    return body(***guard);
  });
}

}  // namespace engine
