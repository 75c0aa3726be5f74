// The fault guard: a fault inside an operation becomes "GPU panic: …" and breaks the context lock for the
// rest of the process, which therefore runs in a process of its own.
#include "gpu/gpu_fault.h"

#include <gtest/gtest.h>

#include "gpu/gpu_test_context.h"
#include "portrait_retouching/gpu/retouch_gpu_operations.h"

namespace engine::testing {
namespace {

TEST(GpuPanicError, CarriesTheFaultsTextOrUnknown) {
  EXPECT_EQ(gpu_panic_error(std::make_exception_ptr(std::runtime_error("device gone"))), "GPU panic: device gone");
  EXPECT_EQ(gpu_panic_error(std::make_exception_ptr(std::runtime_error(""))), "GPU panic: unknown");
  EXPECT_EQ(gpu_panic_error(std::make_exception_ptr(42)), "GPU panic: unknown");
}

TEST(GpuFaultGuard, PassesResultsThrough) {
  const auto ok = gpu_fault_guard([]() -> std::expected<int, std::string> { return 3; });
  EXPECT_EQ(ok, 3);
  const auto failed = gpu_fault_guard([]() -> std::expected<int, std::string> { return std::unexpected("no"); });
  EXPECT_EQ(failed, std::unexpected(std::string("no")));
}

using GpuBrokenLockDeathTest = GpuTest;

// Exits 0 only when every expectation held, so a wrong answer fails the death test.
void fault_then_expect_broken_lock() {
  const WorkingRgb image{std::vector<float>(4 * 3 * 3, 0.5f), 4, 3};
  const std::vector<float> flow(4 * 3 * 2, 0.0f);
  if (!gpu_flow_warp(image, flow, 0, 0, 4, 3)) std::_Exit(10);
  fault_inside_operation("flow_warp");
  const auto faulted = gpu_flow_warp(image, flow, 0, 0, 4, 3);
  if (faulted || faulted.error() != "GPU panic: injected fault in flow_warp") std::_Exit(11);
  set_gpu_test_seams({});
  if (gpu_context_available() || gpu_context_flag()) std::_Exit(12);
  const auto next = gpu_flow_warp(image, flow, 0, 0, 4, 3);
  if (next || next.error() != "获取 GPU 上下文锁失败") std::_Exit(13);
  std::_Exit(0);
}

TEST_F(GpuBrokenLockDeathTest, AFaultBreaksTheLockForTheRestOfTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(fault_then_expect_broken_lock(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace engine::testing
