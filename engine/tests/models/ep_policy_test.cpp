// The provider choice per model id: the GPU switch, the always-CPU ids, pins and what clears them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "models/model_runtime_fixture.h"
#include "models/onnx_ep_policy.h"
#include "models/registry/model_ids.h"
#include "support/log_capture.h"

namespace engine::testing {
namespace {

using EP = ExecutionProvider;

std::vector<EP> chain_of(std::string_view id) {
  const ProviderChain chain = ep_chain(id);
  return {chain.begin(), chain.end()};
}

class EpPolicyTest : public ModelRuntimeTest {};

TEST_F(EpPolicyTest, ProviderNames) {
  EXPECT_EQ(provider_name(EP::cpu), "CPU");
  EXPECT_EQ(provider_name(EP::core_ml), "CoreML");
}

TEST_F(EpPolicyTest, ChainAndCurrentProviderPerIdWithTheGpuOn) {
  configure_onnx_acceleration(true);
  struct Case {
    std::string id;
    std::vector<EP> chain;
  };
  const std::vector<EP> gpu{EP::core_ml, EP::cpu};
  const std::vector<EP> cpu{EP::cpu};
  for (const Case& c : {Case{"face_detection", gpu}, Case{"live_portrait", gpu}, Case{"super_resolution", gpu},
                        Case{"skin_seg", cpu}, Case{"lama_inpaint", cpu}, Case{"ocr", cpu}, Case{"ocr_fast", cpu},
                        Case{"ocr_", cpu},
                        // Only "ocr" itself and the "ocr_" prefix are always on the CPU.
                        Case{"ocrx", gpu}, Case{"ocr-fast", gpu}, Case{"oc", gpu}, Case{"", gpu}}) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(chain_of(c.id), c.chain);
    EXPECT_EQ(gpu_ep_enabled_for(c.id), c.chain.front());
  }
}

TEST_F(EpPolicyTest, WithTheGpuOffEveryIdIsOnTheCpu) {
  configure_onnx_acceleration(true);
  configure_onnx_acceleration(false);
  EXPECT_FALSE(gpu_acceleration_enabled());
  for (auto ids : {std::span<const std::string_view>(kBasicModelIds), std::span<const std::string_view>(kDeferredModelIds),
                   std::span<const std::string_view>(kFeatureModelIds)}) {
    for (std::string_view id : ids) {
      SCOPED_TRACE(id);
      EXPECT_EQ(chain_of(id), std::vector<EP>{EP::cpu});
      EXPECT_EQ(gpu_ep_enabled_for(id), EP::cpu);
      EXPECT_EQ(record_ep_failure(id, EP::core_ml), std::nullopt);
      EXPECT_FALSE(is_cpu_pinned(id));
    }
  }
}

TEST_F(EpPolicyTest, AGpuFailurePinsTheModelUntilItsPinIsCleared) {
  LogCapture log;
  configure_onnx_acceleration(true);
  EXPECT_EQ(record_ep_failure("face_mesh", EP::core_ml), EP::cpu);
  EXPECT_TRUE(is_cpu_pinned("face_mesh"));
  EXPECT_EQ(chain_of("face_mesh"), std::vector<EP>{EP::cpu});
  EXPECT_EQ(gpu_ep_enabled_for("face_mesh"), EP::cpu);
  EXPECT_EQ(log.lines_containing("[onnx] face_mesh 已标记为粘性 CPU").size(), 1u);
  // Other ids are untouched, and a failure of the last provider records nothing.
  EXPECT_EQ(gpu_ep_enabled_for("face_quality"), EP::core_ml);
  EXPECT_EQ(record_ep_failure("face_mesh", EP::cpu), std::nullopt);

  // Switching the GPU off and on keeps the pin.
  configure_onnx_acceleration(false);
  configure_onnx_acceleration(true);
  EXPECT_TRUE(is_cpu_pinned("face_mesh"));

  const std::string_view ids[] = {"face_quality", "face_mesh"};
  clear_ep_pins(ids);
  EXPECT_FALSE(is_cpu_pinned("face_mesh"));
  EXPECT_EQ(gpu_ep_enabled_for("face_mesh"), EP::core_ml);
}

TEST_F(EpPolicyTest, ConfiguringLogsTheSwitchAndClearsTheGpuSessionFlag) {
  LogCapture log;
  note_gpu_session_built();
  EXPECT_TRUE(gpu_session_built_since_configure());
  configure_onnx_acceleration(true);
  EXPECT_FALSE(gpu_session_built_since_configure());
  EXPECT_TRUE(gpu_acceleration_enabled());
  note_gpu_session_built();
  configure_onnx_acceleration(false);
  EXPECT_FALSE(gpu_session_built_since_configure());
  EXPECT_EQ(log.lines_containing("✓ ONNX GPU 加速已启用（CoreML → CPU）").size(), 1u);
  EXPECT_EQ(log.lines_containing("ONNX 加速：用户关闭 GPU，使用 CPU").size(), 1u);
}

}  // namespace
}  // namespace engine::testing
