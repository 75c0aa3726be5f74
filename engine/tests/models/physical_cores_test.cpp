// Physical cores from the processor topology, the processors a process may use, and the thread counts drawn
// from them.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "models/onnx_runtime/physical_cores.h"
#include "models/preprocess_budget/preprocess_budget.h"
#include "optimal_group_photo/import_stage_pools.h"

namespace engine::testing {
namespace {

namespace fs = std::filesystem;

// A fake /sys/devices/system/cpu under a temporary folder.
class CpuTree {
 public:
  CpuTree() : root_(fs::temp_directory_path() / ("vexilo_cpu_tree_" + std::to_string(::getpid()) + "_" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    fs::remove_all(root_);
    fs::create_directories(root_ / "cpufreq");
    fs::create_directories(root_ / "cpuidle");
  }
  ~CpuTree() { fs::remove_all(root_); }

  // A processor folder; a package or core of nothing leaves that file out.
  void processor(int index, std::optional<std::string> package, std::optional<std::string> core) {
    const fs::path topology = root_ / ("cpu" + std::to_string(index)) / "topology";
    fs::create_directories(topology);
    if (package) std::ofstream(topology / "physical_package_id") << *package << "\n";
    if (core) std::ofstream(topology / "core_id") << *core << "\n";
  }

  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

TEST(PhysicalCores, DistinctPackageAndCorePairsAreCounted) {
  CpuTree tree;
  // Two packages of two cores with two hardware threads each: core ids repeat across packages.
  int index = 0;
  for (const char* package : {"0", "1"}) {
    for (const char* core : {"0", "1"}) {
      tree.processor(index++, package, core);
      tree.processor(index++, package, core);
    }
  }
  EXPECT_EQ(count_physical_cores(tree.root()), 4u);
}

TEST(PhysicalCores, ProcessorsWithoutReadableTopologyAreLeftOut) {
  CpuTree tree;
  tree.processor(0, "0", "0");
  tree.processor(1, "0", "4");
  tree.processor(2, std::nullopt, std::nullopt);  // offline
  tree.processor(3, "0", "not a number");
  tree.processor(4, "0", std::nullopt);
  EXPECT_EQ(count_physical_cores(tree.root()), 2u);
}

TEST(PhysicalCores, NoTopologyAtAllGivesNothing) {
  CpuTree tree;
  tree.processor(0, std::nullopt, std::nullopt);
  EXPECT_EQ(count_physical_cores(tree.root()), std::nullopt);
  EXPECT_EQ(count_physical_cores(tree.root() / "missing"), std::nullopt);
}

TEST(PhysicalCores, OnlyTheProcessorsTheProcessMayUseAreCounted) {
  CpuTree tree;
  // Two cores of two hardware threads: processors 0 and 1 share core 0, 2 and 3 share core 1.
  for (int index = 0; index < 4; ++index) tree.processor(index, "0", std::to_string(index / 2));
  struct Case {
    std::vector<long> usable;
    std::optional<uint32_t> cores;
  };
  for (const Case& c : {Case{{0, 1, 2, 3}, 2u}, Case{{0, 1}, 1u}, Case{{1, 2}, 2u}, Case{{3}, 1u}, Case{{7}, std::nullopt}}) {
    SCOPED_TRACE(::testing::PrintToString(c.usable));
    const auto usable = [&](long processor) { return std::ranges::find(c.usable, processor) != c.usable.end(); };
    EXPECT_EQ(count_physical_cores(tree.root(), usable), c.cores);
  }
}

TEST(PhysicalCores, ThisProcessCountsAtLeastOneAndNoMoreThanItsProcessors) {
  cpu_set_t affinity;
  CPU_ZERO(&affinity);
  ASSERT_EQ(sched_getaffinity(0, sizeof affinity, &affinity), 0);
  EXPECT_GE(physical_core_count(), 1u);
  EXPECT_LE(physical_core_count(), static_cast<uint32_t>(CPU_COUNT(&affinity)));
}

// What the pool sizers read in a thread confined to some processors.
struct ConfinedSizing {
  bool confined = false;
  uint32_t processors = 0;
  uint32_t machine_figures = 0;
  uint32_t crop_pool = 0;
};

ConfinedSizing sizing_confined_to(const std::vector<int>& processors) {
  ConfinedSizing seen;
  std::thread confined([&] {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (const int processor : processors) CPU_SET(processor, &set);
    seen.confined = pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
    seen.processors = usable_processor_count();
    seen.machine_figures = current_machine_figures().logical_processors;
    seen.crop_pool = import_crop_pool_threads();
  });
  confined.join();
  return seen;
}

// A process confined to N processors (taskset, a cpuset, a container's limits) sizes its pools for N, not for
// the machine's processors; a thread confined to the first N of this process's processors stands in for it.
TEST(UsableProcessors, AProcessConfinedToNProcessorsSizesItsPoolsForN) {
  cpu_set_t own;
  CPU_ZERO(&own);
  ASSERT_EQ(sched_getaffinity(0, sizeof own, &own), 0);
  std::vector<int> mine;
  for (int processor = 0; processor < CPU_SETSIZE; ++processor) {
    if (CPU_ISSET(processor, &own)) mine.push_back(processor);
  }
  EXPECT_EQ(usable_processor_count(), mine.size());
  physical_core_count();  // read once for the process, before a thread narrows its own processors
  for (const size_t count : {size_t{1}, size_t{2}, size_t{3}}) {
    if (count > mine.size()) continue;
    SCOPED_TRACE(count);
    const ConfinedSizing seen = sizing_confined_to({mine.begin(), mine.begin() + static_cast<long>(count)});
    ASSERT_TRUE(seen.confined);
    EXPECT_EQ(seen.processors, count);
    EXPECT_EQ(seen.machine_figures, count);
    EXPECT_EQ(seen.crop_pool, crop_pool_threads_for(static_cast<uint32_t>(count)));
  }
}

TEST(IntraOpThreads, HalfTheCoresOnTheCpuAtMostTwoOnTheGpuAlwaysOneToSixteen) {
  struct Case {
    uint32_t cores;
    uint32_t cpu;
    uint32_t gpu;
  };
  for (const Case& c : {Case{0, 1, 1}, Case{1, 1, 1}, Case{2, 1, 2}, Case{3, 1, 2}, Case{6, 3, 2}, Case{33, 16, 2},
                        Case{40, 16, 2}}) {
    SCOPED_TRACE(c.cores);
    EXPECT_EQ(intra_op_thread_count(ExecutionProvider::cpu, c.cores), c.cpu);
    EXPECT_EQ(intra_op_thread_count(ExecutionProvider::core_ml, c.cores), c.gpu);
  }
}

}  // namespace
}  // namespace engine::testing
