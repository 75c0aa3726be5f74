// Thread counts of the import's two shared stage pools, and that a job handed to each pool runs there.
#include <gtest/gtest.h>

#include <tbb/task_arena.h>

#include <functional>
#include <latch>
#include <thread>

#include "models/onnx_runtime/physical_cores.h"
#include "optimal_group_photo/import_stage_pools.h"

namespace engine {
namespace {

TEST(ImportStagePools, ThreadCounts) {
  const struct {
    uint32_t cpus;
    uint32_t crop;  // from usable processors
    uint32_t prep;  // from physical CPUs
  } cases[] = {
      {0, 1, 1}, {1, 1, 1}, {2, 1, 1}, {3, 1, 1}, {4, 2, 2}, {8, 6, 4}, {12, 10, 6}, {14, 12, 6}, {64, 12, 6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(crop_pool_threads_for(c.cpus), c.crop) << c.cpus;
    EXPECT_EQ(prep_pool_threads_for(c.cpus), c.prep) << c.cpus;
  }
  EXPECT_EQ(import_crop_pool_threads(), crop_pool_threads_for(usable_processor_count()));
  EXPECT_EQ(import_prep_pool_threads(), prep_pool_threads_for(physical_core_count()));
}

// What a job saw of where it ran.
struct JobRun {
  bool ran = false;
  std::thread::id thread;
  int pool_threads = 0;
};

// Each job records its thread and the concurrency of the arena it runs in.
TEST(ImportStagePools, EnqueuedJobsRunOnAWorkerOfTheirOwnPool) {
  struct Case {
    const char* pool;
    void (*enqueue)(std::function<void()>);
    uint32_t threads;
  };
  for (const Case c : {Case{"ogp-crop", enqueue_import_crop_job, import_crop_pool_threads()},
                       Case{"ogp-prep", enqueue_import_prep_job, import_prep_pool_threads()}}) {
    JobRun run;
    std::latch done(1);
    c.enqueue([&] {
      run = {true, std::this_thread::get_id(), tbb::this_task_arena::max_concurrency()};
      done.count_down();
    });
    done.wait();
    EXPECT_TRUE(run.ran) << c.pool;
    EXPECT_NE(run.thread, std::this_thread::get_id()) << c.pool;
    EXPECT_EQ(run.pool_threads, static_cast<int>(c.threads)) << c.pool;
  }
}

}  // namespace
}  // namespace engine
