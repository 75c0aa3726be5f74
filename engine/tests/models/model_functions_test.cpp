// The model runtime's bridge functions, called through the exported dispatcher.
#include <gtest/gtest.h>

#include "bridge/codec.h"
#include "bridge/engine_exports.h"
#include "bridge/function_ids.h"
#include "bridge/records/system.h"
#include "models/model_runtime_fixture.h"
#include "models/onnx_infer_telemetry.h"
#include "models/registry/loaded_models.h"
#include "support/bridge_call.h"
#include "support/provider_double.h"
#include "support/recording_port.h"

namespace engine::testing {
namespace {

using bridge::FunctionId;

class ModelFunctionsTest : public ModelRuntimeTest {
 protected:
  // The base fixture is set up first, then the shared port is installed again for each test.
  void SetUp() override {
    ModelRuntimeTest::SetUp();
    RecordingPort::instance().install();
  }

  // A success reply's value.
  template <class T>
  static T value_of(const Bytes& reply) {
    // A reply starts with a status byte, 0 for success, and the encoded value follows it. at()
    // throws on an empty reply. A nonzero status marks the test as failed, but decoding still goes
    // on.
    EXPECT_EQ(reply.at(0), 0);
    bridge::BridgeReader reader(std::span<const uint8_t>(reply).subspan(1), bridge::Direction::engine_to_app);
    return bridge::read<T>(reader);
  }
};

// The whole reply of a call that returns no value: the status byte and nothing after it.
const Bytes kSuccess{0};

TEST_F(ModelFunctionsTest, IdLists) {
  EXPECT_EQ(value_of<std::vector<std::string>>(call(FunctionId::get_basic_model_ids)).size(), 9u);
  EXPECT_EQ(value_of<std::vector<std::string>>(call(FunctionId::get_deferred_model_ids)).front(), "ocr");
}

TEST_F(ModelFunctionsTest, LoadReleaseAndClear) {
  EXPECT_EQ(call(FunctionId::load_model, std::string("rtmpose"), test_model("affine.onnx"), std::string("")), kSuccess);
  EXPECT_EQ(call(FunctionId::load_model, std::string("saliency"), test_model("affine.onnx"), std::string("")), kSuccess);
  EXPECT_TRUE(get_loaded_model("rtmpose"));
  // The id arrives with blanks around it and is trimmed. The release touches rtmpose alone;
  // saliency, a basic model, stays until the clear below.
  EXPECT_EQ(call(FunctionId::release_deferred_model, std::string(" rtmpose\n")), kSuccess);
  EXPECT_FALSE(get_loaded_model("rtmpose"));
  EXPECT_TRUE(get_loaded_model("saliency"));
  EXPECT_EQ(call(FunctionId::clear_basic_models), kSuccess);
  EXPECT_FALSE(get_loaded_model("saliency"));
}

TEST_F(ModelFunctionsTest, ALoadFailureRepliesWithTheCodedText) {
  const Bytes reply = call(FunctionId::load_model, std::string("face_mesh"), std::string("/nowhere/mesh.onnx"),
                           std::string("mediapipe/face_landmarks_detector_fp16.onnx"));
  // The entire reply is compared: status 1, then the coded text. The path in the detail is the one
  // passed in, not the relative path.
  EXPECT_EQ(reply, text_message(1,
                                "[AI_ENGINE_MODEL_LOAD_FAILED:cause=missing_file:model=face_mesh] "
                                "模型文件不完整，请连接网络后重新启动应用；若仍失败，请重新安装应用|detail=模型文件不存在: "
                                "/nowhere/mesh.onnx"));
}

TEST_F(ModelFunctionsTest, GpuSwitchAndItsState) {
  ScopedProviderDouble gpu;
  EXPECT_EQ(call(FunctionId::configure_onnx_acceleration, true), kSuccess);
  // Turning the switch on is not enough. The state becomes true only once a model has been loaded
  // on the GPU, so it needs both the switch and a session.
  EXPECT_FALSE(value_of<bool>(call(FunctionId::onnx_gpu_acceleration_active)));
  EXPECT_EQ(call(FunctionId::load_model, std::string("face_mesh"), test_model("affine.onnx"), std::string("")), kSuccess);
  EXPECT_TRUE(value_of<bool>(call(FunctionId::onnx_gpu_acceleration_active)));
  // Off, while the GPU session still exists.
  EXPECT_EQ(call(FunctionId::configure_onnx_acceleration, false), kSuccess);
  EXPECT_FALSE(value_of<bool>(call(FunctionId::onnx_gpu_acceleration_active)));
  // Turning acceleration off unloads nothing; the model stays registered.
  EXPECT_TRUE(get_loaded_model("face_mesh"));
}

TEST_F(ModelFunctionsTest, DrainingTwiceGivesTheReportsThenNothing) {
  report_gpu_infer_failure("face_mesh", "CoreML", "device lost");
  report_cpu_recovered("face_mesh", "CoreML");
  using Reports = std::vector<bridge::OnnxGpuInferFailReport>;
  EXPECT_EQ(value_of<Reports>(call(FunctionId::drain_onnx_gpu_infer_fail_reports)),
            (Reports{{"face_mesh", "CoreML", "fail", "device lost"}, {"face_mesh", "CoreML", "cpu_recovered", ""}}));
  // An empty queue is still a success reply, holding an empty list, so the caller needs no special
  // case for it.
  EXPECT_EQ(value_of<Reports>(call(FunctionId::drain_onnx_gpu_infer_fail_reports)), Reports{});
}

}  // namespace
}  // namespace engine::testing
