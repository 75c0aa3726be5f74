/*
 * Derives the pool size and the GPU or CPU label from the machine's figures and logs them, with
 * one entry point for each job.
 */
#include "face_cluster/batch_job/batch_thread_sizing.h"

#include "face_cluster/batch_job/batch_job_log.h"
#include "models/preprocess_budget/preprocess_budget.h"
#include "runtime/logging.h"

namespace engine {
namespace {

BatchThreadSizing sizing_for(const MachineFigures& figures) {
  return BatchThreadSizing{.gpu = figures.gpu, .pool_size = preprocess_worker_count(figures)};
}

}  // namespace

BatchThreadSizing size_batch_threads() {
  // One snapshot feeds both the sizing and the logged budget, so the line describes the figures
  // the pool was sized from.
  const MachineFigures figures = current_machine_figures();
  const BatchThreadSizing sizing = sizing_for(figures);
  // The budget is needed for the log line alone and doesn't affect the sizing, so it is computed
  // only when that line will be written.
  if (log_enabled(LogLevel::info, kBatchJobLogModule)) {
    const PreprocessBudget budget = compute_preprocess_budget(figures);
    log_info(kBatchJobLogModule, "批量处理线程配置 ({}模式): Pool并行={} | 在制解码内存预算={}MB (总内存{}MB, 可用{}MB)",
             sizing.mode(), sizing.pool_size, budget.budget >> 20, budget.total >> 20, budget.available >> 20);
  }
  return sizing;
}

BatchThreadSizing size_target_person_threads() {
  const BatchThreadSizing sizing = sizing_for(current_machine_figures());
  log_info(kBatchJobLogModule, "批量处理线程配置 ({}模式): Pool并行={}", sizing.mode(), sizing.pool_size);
  return sizing;
}

}  // namespace engine
