#include "optimal_group_photo/import_stage_pools.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "models/onnx_runtime/physical_cores.h"
#include "optimal_group_photo/import_face_records.h"
#include "runtime/logging.h"

namespace engine {
namespace {

constexpr uint32_t kMaxCropPoolThreads = 12;
constexpr uint32_t kMaxPrepPoolThreads = 6;

tbb::task_arena& import_crop_pool() {
  static const std::unique_ptr<tbb::task_arena> pool = build_stage_pool(import_crop_pool_threads(), "ogp-crop");
  return *pool;
}

tbb::task_arena& import_prep_pool() {
  static const std::unique_ptr<tbb::task_arena> pool = build_stage_pool(import_prep_pool_threads(), "ogp-prep");
  return *pool;
}

}  // namespace

uint32_t crop_pool_threads_for(uint32_t processors) {
  const uint32_t wanted = processors > 2 ? processors - 2 : 1;
  return std::min(wanted, kMaxCropPoolThreads);
}

uint32_t prep_pool_threads_for(uint32_t physical_cpus) {
  return std::min(std::max(physical_cpus / 2, uint32_t{1}), kMaxPrepPoolThreads);
}

uint32_t import_crop_pool_threads() { return crop_pool_threads_for(usable_processor_count()); }

uint32_t import_prep_pool_threads() { return prep_pool_threads_for(physical_core_count()); }

std::unique_ptr<tbb::task_arena> build_stage_pool(uint32_t threads, std::string_view name) {
  // No caller ever joins these pools: every slot goes to a worker.
  auto pool = std::make_unique<tbb::task_arena>(static_cast<int>(threads), 0);
  try {
    pool->initialize();
    return pool;
  } catch (const std::exception& error) {
    log_warn(kImportPipelineLogModule, "[ogp 导入] 共享线程池 {} 创建失败，回退单线程: {}", name, error.what());
  }
  auto single = std::make_unique<tbb::task_arena>(1, 0);
  single->initialize();
  return single;
}

void enqueue_import_crop_job(std::function<void()> job) { import_crop_pool().enqueue(std::move(job)); }

void enqueue_import_prep_job(std::function<void()> job) { import_prep_pool().enqueue(std::move(job)); }

}  // namespace engine
