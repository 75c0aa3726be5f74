/*
 * Runs super resolution jobs for the app in two forms: one returns the outcome directly, the other
 * reports progress through a sink and leaves the outcome in a process-wide slot until it is taken.
 * Both build the same request for run_super_resolution_job and read free memory through
 * available_memory_bytes.
 */
#include "super_resolution/super_resolution_bridge_functions.h"

#include <fmt/format.h>

#include "models/registry/model_lifecycle.h"
#include "runtime/available_memory.h"
#include "runtime/no_destructor.h"
#include "runtime/progress_items.h"
#include "super_resolution/sr_tile_inference.h"
#include "super_resolution/super_resolution_job.h"

namespace engine {
KeptResultSlot<std::string>& super_resolution_result_slot() {
  // Built on the first call, which C++ guards against races, so all callers share one slot.
  static NoDestructor<KeptResultSlot<std::string>> slot("super_resolution stream lock",
                                                        "no super resolution result available");
  return slot.get();
}

std::expected<std::string, EngineError> super_resolve_image(const std::string& input_path,
                                                            const std::string& output_path, uint32_t scale,
                                                            uint32_t jpeg_quality) {
  return run_super_resolution_job({input_path, output_path, scale, jpeg_quality}, {}, available_memory_bytes);
}

std::expected<void, EngineError> super_resolve_image_with_progress(
    const std::string& input_path, const std::string& output_path, uint32_t scale, uint32_t jpeg_quality,
    ProgressSinkOf<bridge::ClusterProgress> progress) {
  // This callback and the next borrow `progress`, a parameter of this call, so neither may be used
  // after the call returns.
  const SrProgress report = [&progress](std::string_view message, double fraction) {
    emit_super_resolution_progress(progress, message, fraction);
  };
  const SrStopRequested given_up = [&progress] { return progress.given_up(); };
  auto outcome = run_super_resolution_job({input_path, output_path, scale, jpeg_quality}, report,
                                          available_memory_bytes, {}, given_up);
  // Nobody takes the outcome of a stream the app gave up; kept, it could stand in for a later job's.
  if (progress.given_up()) return {};
  // A failed job is stored as text too: "超分模型未加载" is kept as the marker line followed by those
  // words.
  std::string kept = outcome ? std::move(*outcome) : fmt::format("{}{}", kSuperResolutionErrorMarker, outcome.error().text());
  return super_resolution_result_slot().store(std::move(kept));
}

std::expected<std::string, EngineError> take_super_resolve_image_result() {
  return super_resolution_result_slot().take();
}

std::string release_super_resolution() {
  release_feature_model(kSuperResolutionModelId);
  return "已释放超分模型";
}

}  // namespace engine
