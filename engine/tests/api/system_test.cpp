// Start-up, memory trimming and the GPU state, through the bridge as the app calls them.
#include "api/system.h"

#include <gtest/gtest.h>

#include "bridge/codec.h"
#include "bridge/engine_exports.h"
#include "bridge/function_ids.h"
#include "gpu/gpu_context.h"
#include "runtime/cached_memory.h"
#include "support/bridge_call.h"
#include "support/log_capture.h"
#include "support/recording_port.h"

namespace engine::testing {
namespace {

using bridge::FunctionId;

// The level and target that open a captured line. The tests compare whole lines, so a change of
// log target or format shows up here.
constexpr std::string_view kSystem = "[INFO] vexilo_ai_native::common::system - ";

class SystemTest : public ::testing::Test {
 protected:
  void SetUp() override { RecordingPort::instance().install(); }

  static Bytes call(FunctionId id, const Bytes& arguments = {}) { return dispatch_bridge_call(id, arguments); }
  static std::string system_line(std::string_view message) { return std::string(kSystem) + std::string(message); }
};

TEST_F(SystemTest, InitialisesOnceAndReportsTheCpuFallBack) {
  // An object of its own starts uninitialised, whatever has already happened to the state behind
  // init_system, so the full first run can be checked.
  SystemInitialisation initialisation;
  LogCapture capture;
  EXPECT_EQ(initialisation.run(), "System initialized");
  const std::string rule = "========================================";
  // Lines must match in order as well as text: the GPU warning falls between the opening banner
  // and the platform line. The list holds only on a Linux host without a usable adapter.
  EXPECT_EQ(capture.lines(),
            (std::vector<std::string>{
                system_line(rule), system_line("系统初始化"), system_line(rule),
                "[WARN] vexilo_ai_native::portrait_retouching::gpu::context - [gpu] GPU 计算初始化失败: "
                "未找到可用的 GPU 适配器",
                system_line("平台: Linux | GPU 后端: CPU"),
                system_line("✗ Vulkan compute 不可用，使用 CPU 回退"), system_line(rule), system_line("系统初始化完成"),
                system_line(rule)}));

  LogCapture second;
  EXPECT_EQ(initialisation.run(), "System already initialized");
  EXPECT_EQ(second.lines(), std::vector<std::string>{system_line("系统已初始化，跳过重复初始化")});
}

TEST_F(SystemTest, TheBridgeCallInitialisesTheProcessOnce) {
  // Another test of this process may have initialised it already.
  const Bytes first = call(FunctionId::init_system);
  EXPECT_TRUE(first == text_message(0, "System initialized") || first == text_message(0, "System already initialized"));
  // Starts after the first call, so start-up lines that call may have logged stay out of the
  // comparison.
  LogCapture capture;
  EXPECT_EQ(call(FunctionId::init_system), text_message(0, "System already initialized"));
  EXPECT_EQ(init_system(), "System already initialized");
  // One line comes from the bridge call and one from the direct call: both meet the same
  // process-wide state.
  EXPECT_EQ(capture.lines(), std::vector<std::string>(2, system_line("系统已初始化，跳过重复初始化")));
}

TEST_F(SystemTest, WithoutAnAdapterNoGpuComputeIsAvailable) {
  EXPECT_FALSE(init_gpu_context());
  EXPECT_FALSE(gpu_context_available());
  // A status byte of 0 for success, then the bool: a missing adapter is an answer, not an error.
  EXPECT_EQ(call(FunctionId::is_gpu_compute_available), (Bytes{0, 0}));
}

TEST_F(SystemTest, AnInstalledContextIsAvailableUntilItsLockIsPoisoned) {
  *gpu_context_lock().lock() = GpuComputeContext{};
  EXPECT_TRUE(is_gpu_compute_available());
  EXPECT_EQ(call(FunctionId::is_gpu_compute_available), (Bytes{0, 1}));
  // The guard is destroyed while the exception unwinds, which poisons the lock. The context is
  // still in its slot, so the false that follows comes from the poison alone.
  EXPECT_THROW(
      {
        const auto held = gpu_context_lock().lock();
        throw std::runtime_error("fault while holding the context lock");
      },
      std::runtime_error);
  EXPECT_FALSE(is_gpu_compute_available());
  // Poison and context both outlive the test, so they are undone here; left in place they would
  // reach later tests of the same process.
  gpu_context_lock().clear_poison();
  gpu_context_lock().lock()->reset();
  EXPECT_FALSE(is_gpu_compute_available());
}

TEST_F(SystemTest, TrimmingMemoryAnswersSuccessAndLogsIt) {
  LogCapture capture;
  EXPECT_EQ(call(FunctionId::trim_memory), (Bytes{0}));
  release_cached_memory();
  // One line for the bridge call and one for the direct release.
  EXPECT_EQ(capture.lines(), std::vector<std::string>(2, system_line("已释放缓存内存")));
}

TEST_F(SystemTest, BundleFunctionsAnswerThroughTheBridge) {
  // No bundle file: the opening answers success and the look-up false, under either separator.
  EXPECT_EQ(call(FunctionId::init_embedded_bundle, encode_arguments(std::string("/nonexistent/vxai.bin"))), (Bytes{0}));
  EXPECT_EQ(call(FunctionId::embedded_model_exists, encode_arguments(std::string("dinov2\\dinov2_vits14_fp16.onnx"))),
            (Bytes{0, 0}));
  // An argument too many is the caller's fault.
  EXPECT_EQ(call(FunctionId::embedded_model_exists, encode_arguments(std::string("a"), std::string("b")))[0], 3);
}

}  // namespace
}  // namespace engine::testing
