/*
 * Runs the GPU chain and falls back to the CPU pipeline, on the same untouched input, when no
 * compute context is available or the chain returns an error. One start time, taken before the
 * road is chosen, serves both, so the total logged after a fallback includes the failed GPU
 * attempt.
 */
#include "portrait_retouching/color_grading/grading_stage.h"

#include <chrono>
#include <cstdint>
#include <utility>

#include "gpu/gpu_context.h"
#include "portrait_retouching/color_grading/grade_working_rgb.h"
#include "portrait_retouching/gpu/retouch_gpu_operations.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr std::string_view kGpuGradeLabel = "GPU 调色";

int64_t grading_ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

WorkingRgb grade_on_cpu(const WorkingRgb& image, const RetouchParams& params,
                        std::chrono::steady_clock::time_point start) {
  WorkingRgb graded = grade_working_rgb(image, params);
  log_info(kColorGradingLogModule, "[调色] 管线总耗时 {} ms (CPU)", grading_ms_since(start));
  return graded;
}

}  // namespace

WorkingRgb grade_preview_gpu_first(const WorkingRgb& image, const RetouchParams& params) {
  const auto start = std::chrono::steady_clock::now();
  if (!gpu_context_available()) return grade_on_cpu(image, params, start);
  // A second clock times the chain alone, without the context check before it.
  const auto chain_start = std::chrono::steady_clock::now();
  auto graded = gpu_grade_chain(image, params);
  const int64_t chain_ms = grading_ms_since(chain_start);
  if (!graded) {
    log_info(kColorGradingLogModule, "[调色] {} [GPU 失败: {}，回退 CPU]", kGpuGradeLabel, graded.error());
    return grade_on_cpu(image, params, start);
  }
  log_info(kColorGradingLogModule, "[调色] {} [GPU] {} ms", kGpuGradeLabel, chain_ms);
  log_info(kColorGradingLogModule, "[调色] 管线总耗时 {} ms (GPU)", grading_ms_since(start));
  // `*graded` names a value inside the result object, so without the move the return would copy
  // the image.
  return std::move(*graded);
}

}  // namespace engine
