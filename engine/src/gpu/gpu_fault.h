// The fault guard of GPU operations, and the test seams that provoke faults and limits.
#pragma once

#include <cstdint>
#include <exception>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// "GPU panic: " and the fault's message, or "unknown" when it carries none.
std::string gpu_panic_error(std::exception_ptr fault);

// Runs an operation's body; a fault escaping it becomes the panic error. The context lock the body holds is
// released during the unwinding and stays broken.
template <class Body>
auto gpu_fault_guard(Body&& body) -> decltype(body()) {
  try {
    return body();
  } catch (...) {
    return std::unexpected(gpu_panic_error(std::current_exception()));
  }
}

// Test seams; they do nothing outside test builds.
struct GpuTestSeams {
  std::string failing_pipeline;        // its build raises a fault
  std::string faulting_operation;      // raises a fault inside its body
  std::optional<uint64_t> storage_limit;  // reported in place of the device's max_storage_binding
  bool staged_uploads = false;            // device buffers filled through copies, as on a discrete GPU
  std::string lost_read_back;             // a read-back through the staging buffer of this label gets no outcome
};
void set_gpu_test_seams(GpuTestSeams seams);
GpuTestSeams gpu_test_seams();

// Raises a fault when the seam names this operation.
void gpu_test_fault_point(std::string_view operation);
// Raises a fault when the seam names this pipeline.
void gpu_test_pipeline_fault_point(std::string_view label);
// Whether the seam takes away the outcome of a read-back through the staging buffer of this label.
bool gpu_test_read_back_lost(std::string_view staging_label);

}  // namespace engine
