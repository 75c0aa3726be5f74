// The GPU tests' shared context: the process's one context on the software device, created on first use
// with the validation layer on; any validation message during a test fails it, and the seams are reset
// after each test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "gpu/gpu_context.h"
#include "gpu/gpu_device.h"
#include "gpu/gpu_fault.h"
#include "gpu/pipeline_set.h"

namespace engine::testing {

class GpuTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // This program opts in to the software device; other test programs keep their CPU paths.
    setenv("VEXILO_GPU_ALLOW_SOFTWARE", "1", 1);
    setenv("VEXILO_GPU_VALIDATION", "1", 0);
    if (!gpu_context_available()) {
      ASSERT_TRUE(init_gpu_context());
    }
  }

  void SetUp() override {
    ASSERT_TRUE(gpu_context_available());
    messages_before_ = device().validation_messages();
  }

  void TearDown() override {
    set_gpu_test_seams({});
    EXPECT_EQ(device().validation_messages(), messages_before_) << "the validation layer reported a problem";
  }

  // The installed context; tests run on one thread, so it is read without the lock.
  static GpuComputeContext& context() { return **gpu_context_lock().lock(); }
  static GpuDevice& device() { return *context().device; }

 private:
  uint64_t messages_before_ = 0;
};

// A GPU test that starts and ends with an empty buffer pool.
class GpuPoolTest : public GpuTest {
 protected:
  void SetUp() override {
    GpuTest::SetUp();
    buffer_pool_clear();
  }
  void TearDown() override {
    buffer_pool_clear();
    GpuTest::TearDown();
  }
};

// The seams, one at a time; the fixture resets them after each test.
inline void fail_pipeline_build(std::string label) {
  GpuTestSeams seams;
  seams.failing_pipeline = std::move(label);
  set_gpu_test_seams(std::move(seams));
}

inline void fault_inside_operation(std::string operation) {
  GpuTestSeams seams;
  seams.faulting_operation = std::move(operation);
  set_gpu_test_seams(std::move(seams));
}

inline void lower_storage_limit(uint64_t limit) {
  GpuTestSeams seams;
  seams.storage_limit = limit;
  set_gpu_test_seams(std::move(seams));
}

inline void lose_read_back(std::string staging_label) {
  GpuTestSeams seams;
  seams.lost_read_back = std::move(staging_label);
  set_gpu_test_seams(std::move(seams));
}

inline void stage_every_upload() {
  GpuTestSeams seams;
  seams.staged_uploads = true;
  set_gpu_test_seams(std::move(seams));
}

// The shared context's device and limit with no pipeline built, for the " 不可用" paths.
inline GpuComputeContext context_without_pipelines(const GpuComputeContext& shared) {
  return {shared.device, std::make_shared<const GpuPipelineSet>(), shared.max_storage_binding};
}

// The shared context's device with a pipeline set built again without one pipeline (or its group).
inline GpuComputeContext context_lacking(const GpuComputeContext& shared, std::string label) {
  fail_pipeline_build(std::move(label));
  auto pipelines = std::make_shared<const GpuPipelineSet>(build_pipeline_set(*shared.device));
  set_gpu_test_seams({});
  return {shared.device, std::move(pipelines), shared.max_storage_binding};
}

// The shared context's device with only the named pipelines built (single slots).
inline GpuComputeContext context_with_only(const GpuComputeContext& shared, std::initializer_list<std::string_view> labels) {
  auto pipelines = std::make_shared<GpuPipelineSet>();
  for (const PipelineRow& row : pipeline_table()) {
    if (std::find(labels.begin(), labels.end(), row.label) == labels.end()) continue;
    if (auto members = build_pipeline_group(*shared.device, std::span(&row, 1)))
      pipelines->store(row.slot, std::move(*members));
  }
  return {shared.device, std::move(pipelines), shared.max_storage_binding};
}

// Swaps another context into the slot while it lives and puts the shared one back after.
class SwappedGpuContext {
 public:
  explicit SwappedGpuContext(GpuComputeContext replacement) : replacement_device_(replacement.device) {
    auto slot = gpu_context_lock().lock();
    saved_ = std::move(**slot);
    **slot = std::move(replacement);
  }
  ~SwappedGpuContext() {
    **gpu_context_lock().lock() = std::move(saved_);
    if (replacement_device_) {
      EXPECT_EQ(replacement_device_->validation_messages(), 0u);
    }
  }
  SwappedGpuContext(const SwappedGpuContext&) = delete;
  SwappedGpuContext& operator=(const SwappedGpuContext&) = delete;

 private:
  std::shared_ptr<GpuDevice> replacement_device_;
  GpuComputeContext saved_;
};

}  // namespace engine::testing
