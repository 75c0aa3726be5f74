// Engine system and model calls: wire layout of each, decoding of its reply, error replies, forwarders
// before the bridge is started.
#include <bridge/bridge_error.h>
#include <gtest/gtest.h>

#include <vector>

#include "bridge_client/api_call_case.h"
#include "bridge_client/bridge_client_fixture.h"
#include "bridge_client/engine_system_api.h"
#include "bridge_client/wire_bytes.h"

namespace test_support {
namespace {

using bridge::FunctionId;
using bridge::OnnxGpuInferFailReport;

// Serves both as the content of the fake reply and as the expected result. The test thus checks
// decoding and order, not which ids a real engine would list.
const QStringList kBasicIds{"face_detection", "face_recognition", "face_quality", "landmark_106", "saliency",
                            "face_parsing",   "face_mesh",        "dinov2_scene", "eye_classifier"};
const QStringList kDeferredIds{"ocr", "chinese_ner", "live_portrait", "portrait_generator", "skin_seg",
                               "flaw_detection", "flaw_inpainting", "rtmpose", "fbbr", "lama_inpaint"};

// Writes the success kind, the number of strings and then the strings in list order. The count is
// of strings and not of bytes: kBasicIds gives 9.
Bytes stringListReply(const QStringList& ids) {
  WireBytes reply;
  reply.success().count(static_cast<size_t>(ids.size()));
  for (const auto& id : ids) reply.str(id.toStdString());
  return reply;
}

// Five different paths, so two swapped fields would show up in the argument bytes. It stands at
// namespace scope, which lets the forwarder lambda below use it without a capture.
const OcrModelFiles kOcrFiles{"/m/det_server.onnx", "/m/det_mobile.onnx", "/m/cls.onnx", "/m/rec_server.onnx",
                              "/m/rec_mobile.onnx"};

// The first five strings come from kOcrFiles. The last five are in no argument of the caller, so
// loadOcr() has to add them itself, in this same order; changing one of them there needs the same
// change here.
Bytes loadOcrArguments() {
  return WireBytes()
      .str("/m/det_server.onnx")
      .str("/m/det_mobile.onnx")
      .str("/m/cls.onnx")
      .str("/m/rec_server.onnx")
      .str("/m/rec_mobile.onnx")
      .str("paddle_ocr/ch_PP-OCRv5_det_server_infer.onnx")
      .str("paddle_ocr/ch_PP-OCRv5_det_mobile_infer.onnx")
      .str("paddle_ocr/ch_ppocr_mobile_v2.0_cls_infer.onnx")
      .str("paddle_ocr/ch_PP-OCRv5_rec_server_infer.onnx")
      .str("paddle_ocr/ch_PP-OCRv5_rec_mobile_infer.onnx");
}

// One table feeds both the round-trip test and the error test, so a new row is checked in both
// ways.
class EngineSystemApiTest : public BridgeClientTest {
 protected:
  // A row gives the name, the function id, the expected argument bytes, the reply to post, whether
  // the function may fail with an engine text, and the call to run. Empty braces in the third
  // place mean that the call must send no argument bytes.
  std::vector<ApiCallCase> cases() {
    // Each lambda takes its own copy, because the rows are run after this function has returned
    // and the local is gone. They are mutable since a captured copy is otherwise const.
    EngineSystemApi api(client());
    // The reports share their first two fields and differ in the last two, so a changed order
    // would be noticed. The second ends in an empty text, which is a valid value and must be
    // decoded as such.
    const std::vector<OnnxGpuInferFailReport> reports{{"face_detection", "CoreML", "fail", "推理失败 code=6"},
                                                      {"face_detection", "CoreML", "cpu_recovered", ""}};
    return {
        {"clearBasicModels", FunctionId::clear_basic_models, {}, successMessage(), true,
         [api]() mutable { return api.clearBasicModels(); }},
        {"configureOnnxAcceleration on", FunctionId::configure_onnx_acceleration, WireBytes().boolean(true),
         successMessage(), false, [api]() mutable { return api.configureOnnxAcceleration(true); }},
        {"configureOnnxAcceleration off", FunctionId::configure_onnx_acceleration, WireBytes().boolean(false),
         successMessage(), false, [api]() mutable { return api.configureOnnxAcceleration(false); }},
        {"drainOnnxGpuInferFailReports, two in queue order", FunctionId::drain_onnx_gpu_infer_fail_reports, {},
         WireBytes()
             .success()
             .count(2)
             .str("face_detection").str("CoreML").str("fail").str("推理失败 code=6")
             .str("face_detection").str("CoreML").str("cpu_recovered").str(""),
         false, [api, reports]() mutable { return expectResult(api.drainOnnxGpuInferFailReports(), reports); }},
        {"drainOnnxGpuInferFailReports, empty queue", FunctionId::drain_onnx_gpu_infer_fail_reports, {},
         Bytes{0, 0, 0, 0, 0}, false,
         [api]() mutable {
           // The five zero bytes of the reply are the success kind and a four-byte count of 0. An
           // empty queue is thus an empty list and not a failure.
           return expectResult(api.drainOnnxGpuInferFailReports(), std::vector<OnnxGpuInferFailReport>{});
         }},
        {"embeddedModelExists, held", FunctionId::embedded_model_exists,
         WireBytes().str("antelopev2/scrfd_10g_bnkps_fp16.onnx"), WireBytes().success().boolean(true), false,
         [api]() mutable {
           // This row expects true and the next one false, so a method that ignored the byte in
           // the reply would fail one of the two. A model that isn't held is still a successful
           // reply.
           return expectResult(api.embeddedModelExists("antelopev2/scrfd_10g_bnkps_fp16.onnx"), true);
         }},
        {"embeddedModelExists, not held", FunctionId::embedded_model_exists, WireBytes().str("u2net/模型.onnx"),
         WireBytes().success().boolean(false), false,
         [api]() mutable { return expectResult(api.embeddedModelExists(QStringLiteral("u2net/模型.onnx")), false); }},
        {"getBasicModelIds", FunctionId::get_basic_model_ids, {}, stringListReply(kBasicIds), false,
         [api]() mutable { return expectResult(api.getBasicModelIds(), kBasicIds); }},
        {"getDeferredModelIds", FunctionId::get_deferred_model_ids, {}, stringListReply(kDeferredIds), false,
         [api]() mutable { return expectResult(api.getDeferredModelIds(), kDeferredIds); }},
        {"initEmbeddedBundle", FunctionId::init_embedded_bundle, WireBytes().str("/usr/share/vexilo_ai/vxai.bin"),
         successMessage(), true, [api]() mutable { return api.initEmbeddedBundle("/usr/share/vexilo_ai/vxai.bin"); }},
        {"initSystem", FunctionId::init_system, {}, WireBytes().success().str("System initialized"), true,
         [api]() mutable { return expectResult(api.initSystem(), QStringLiteral("System initialized")); }},
        {"isGpuComputeAvailable", FunctionId::is_gpu_compute_available, {}, WireBytes().success().boolean(true), false,
         [api]() mutable { return expectResult(api.isGpuComputeAvailable(), true); }},
        {"loadModel", FunctionId::load_model,
         WireBytes()
             .str("face_detection")
             .str("/home/u/模型/antelopev2/scrfd_10g_bnkps_fp16.onnx")
             .str("antelopev2/scrfd_10g_bnkps_fp16.onnx"),
         successMessage(), true,
         [api]() mutable {
           // All three arguments are strings, so the compiler can't catch a mix-up; only the byte
           // comparison shows that the id goes first, then the full path, then the relative one.
           return api.loadModel("face_detection", QStringLiteral("/home/u/模型/antelopev2/scrfd_10g_bnkps_fp16.onnx"),
                                "antelopev2/scrfd_10g_bnkps_fp16.onnx");
         }},
        {"loadOcr: five resolved paths, then the five fixed relative paths", FunctionId::load_ocr, loadOcrArguments(),
         successMessage(), true, [api]() mutable { return api.loadOcr(kOcrFiles); }},
        {"onnxGpuAccelerationActive", FunctionId::onnx_gpu_acceleration_active, {},
         WireBytes().success().boolean(true), false,
         [api]() mutable { return expectResult(api.onnxGpuAccelerationActive(), true); }},
        {"releaseDeferredModel", FunctionId::release_deferred_model, WireBytes().str("live_portrait"),
         successMessage(), true, [api]() mutable { return api.releaseDeferredModel("live_portrait"); }},
        {"trimMemory", FunctionId::trim_memory, {}, successMessage(), false,
         [api]() mutable { return api.trimMemory(); }},
    };
  }
};

TEST_F(EngineSystemApiTest, EachMethodSendsItsWireLayoutAndDecodesItsReply) {
  // The rows run one after another against the same fake, so its records keep growing through the
  // loop.
  for (const auto& c : cases()) expectRoundTrip(fake, c);
}

TEST_F(EngineSystemApiTest, ErrorRepliesCarryTheEngineTextOnlyWhereTheFunctionMayFail) {
  // Rows marked false, such as trimMemory and getBasicModelIds, are run here as well, so both
  // sides of the rule are covered.
  for (const auto& c : cases()) expectErrorReply(fake, c);
}

TEST_F(EngineSystemApiTest, ReportsWithAShortFieldFailTheCall) {
  EngineSystemApi api(client());
  // The call has to be under way before the reply is sent, since the reply answers a dispatched
  // call.
  auto reports = api.drainOnnxGpuInferFailReports();
  // The count of 1 promises one report of four strings, but three follow, so reading the fourth
  // runs out of data. An empty detail would still have been written as a string, as in the second
  // report of cases().
  reply(WireBytes().success().count(1).str("face_detection").str("CoreML").str("fail"));  // no detail
  // The read error has to come out of the awaited task; a report with a blank field would hide the
  // damage. The task is moved in because QCoro tasks can't be copied.
  EXPECT_THROW(runUntilDone(std::move(reports)), bridge::BridgeReadError);
}

TEST_F(EngineSystemApiTest, ForwardersRefuseBeforeTheBridgeIsStarted) {
  // These go through EngineApi's static functions and not through the fixture's client. The
  // returned tasks are thrown away, so a refusal has to come out of the call itself; one stored in
  // the task would be lost. The argument values don't matter, as nothing is expected to be sent.
  const ForwarderCase forwarders[] = {
      {"clearBasicModels", [] { (void)EngineApi::clearBasicModels(); }},
      {"configureOnnxAcceleration", [] { (void)EngineApi::configureOnnxAcceleration(true); }},
      {"drainOnnxGpuInferFailReports", [] { (void)EngineApi::drainOnnxGpuInferFailReports(); }},
      {"embeddedModelExists", [] { (void)EngineApi::embeddedModelExists("a/b.onnx"); }},
      {"getBasicModelIds", [] { (void)EngineApi::getBasicModelIds(); }},
      {"getDeferredModelIds", [] { (void)EngineApi::getDeferredModelIds(); }},
      {"initEmbeddedBundle", [] { (void)EngineApi::initEmbeddedBundle("/b.bin"); }},
      {"initSystem", [] { (void)EngineApi::initSystem(); }},
      {"isGpuComputeAvailable", [] { (void)EngineApi::isGpuComputeAvailable(); }},
      {"loadModel", [] { (void)EngineApi::loadModel("saliency", "/m/u.onnx", "u2net/u.onnx"); }},
      {"loadOcr", [] { (void)EngineApi::loadOcr(kOcrFiles); }},
      {"onnxGpuAccelerationActive", [] { (void)EngineApi::onnxGpuAccelerationActive(); }},
      {"trimMemory", [] { (void)EngineApi::trimMemory(); }},
  };
  for (const auto& c : forwarders) expectRefusedBeforeInit(fake, c);
}

}  // namespace
}  // namespace test_support
