// Thread counts of the import's two shared stage pools, and that a job handed to each pool runs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <latch>

#include "models/onnx_runtime/physical_cores.h"
#include "optimal_group_photo/import_stage_pools.h"

namespace engine {
namespace {

TEST(ImportStagePools, ThreadCounts) {
  const struct {
    uint32_t cpus;
    uint32_t crop;  // from online CPUs
    uint32_t prep;  // from physical CPUs
  } cases[] = {
      {0, 1, 1}, {1, 1, 1}, {2, 1, 1}, {3, 1, 1}, {4, 2, 2}, {8, 6, 4}, {12, 10, 6}, {14, 12, 6}, {64, 12, 6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(crop_pool_threads_for(c.cpus), c.crop) << c.cpus;
    EXPECT_EQ(prep_pool_threads_for(c.cpus), c.prep) << c.cpus;
  }
  EXPECT_EQ(import_crop_pool_threads(), crop_pool_threads_for(static_cast<uint32_t>(::sysconf(_SC_NPROCESSORS_ONLN))));
  EXPECT_EQ(import_prep_pool_threads(), prep_pool_threads_for(physical_core_count()));
}

TEST(ImportStagePools, EnqueuedJobsRun) {
  std::latch done(2);
  enqueue_import_crop_job([&done] { done.count_down(); });
  enqueue_import_prep_job([&done] { done.count_down(); });
  done.wait();
}

}  // namespace
}  // namespace engine
