/*
 * Turns a caught fault into the error text an operation returns, and lets tests provoke faults. In
 * test builds the seams sit in one mutex-guarded state, replaced whole and read as a copy;
 * otherwise they always read as defaults, whose empty names match nothing.
 */
#include "gpu/gpu_fault.h"

#include <mutex>
#include <stdexcept>

#include "runtime/no_destructor.h"

namespace engine {
#ifdef VEXILO_GPU_TEST_SEAMS
namespace {

struct GpuSeamState {
  std::mutex mutex;
  GpuTestSeams seams;
};

GpuSeamState& gpu_seam_state() {
  static NoDestructor<GpuSeamState> state;
  return state.get();
}

}  // namespace
#endif

std::string gpu_panic_error(std::exception_ptr fault) {
  try {
    // Rethrowing a null exception_ptr is undefined, so a null fault skips to "unknown", as does an
    // empty message.
    if (fault) std::rethrow_exception(fault);
  } catch (const std::exception& e) {
    if (*e.what() != '\0') return std::string("GPU panic: ") + e.what();
  } catch (...) {
    // A fault without a text.
  }
  return "GPU panic: unknown";
}

#ifdef VEXILO_GPU_TEST_SEAMS
void set_gpu_test_seams(GpuTestSeams seams) {
  auto& state = gpu_seam_state();
  const std::lock_guard lock(state.mutex);
  state.seams = std::move(seams);
}

GpuTestSeams gpu_test_seams() {
  auto& state = gpu_seam_state();
  const std::lock_guard lock(state.mutex);
  return state.seams;
}
#else
void set_gpu_test_seams(GpuTestSeams) {}
GpuTestSeams gpu_test_seams() { return {}; }
#endif

void gpu_test_fault_point(std::string_view operation) {
  // An unset seam is an empty string and would equal an empty operation name, so that case is
  // ruled out first.
  if (!operation.empty() && gpu_test_seams().faulting_operation == operation)
    throw std::runtime_error("injected fault in " + std::string(operation));
}

void gpu_test_pipeline_fault_point(std::string_view label) {
  if (!label.empty() && gpu_test_seams().failing_pipeline == label)
    throw std::runtime_error("injected build failure of " + std::string(label));
}

bool gpu_test_read_back_lost(std::string_view staging_label) {
  return !staging_label.empty() && gpu_test_seams().lost_read_back == staging_label;
}

}  // namespace engine
