// Group-photo import calls: wire layout, reply decoding, the import and eye-batch streams with the values the
// client supplies, and forwarders before the bridge is started.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge_client/api_call_case.h"
#include "bridge_client/bridge_client_fixture.h"
#include "bridge_client/engine_error_text.h"
#include "bridge_client/engine_group_photo_import_api.h"
#include "bridge_client/stream_items.h"
#include "bridge_client/wire_bytes.h"

namespace test_support {
namespace {

using bridge::ClusterProgress;
using bridge::FunctionId;
using bridge::OgpImportImageProgress;

// One face with its five points and three of its 106; no parsing; a head pose.
bridge::ImageFaceResult photoWithOneFace() {
  bridge::FaceDetection face;
  face.box = {10.5f, 20, 64, 72.25f};
  face.score = 0.75f;
  // The innermost list is the optional 106-point set, filled with three points. Its length is sent
  // as a count, so a short list is enough to check the layout.
  face.landmarks = bridge::FaceLandmark{{30, 40}, {50, 41}, {40, 55}, {32, 70}, {48, 71}, {{{1, 2}, {3, 4}, {5, 6}}}};
  face.pitch_deg = 1.5f;
  face.yaw_deg = -2.0f;
  face.roll_deg = 0.25f;
  bridge::ImageFaceResult photo;
  photo.image_path = "/p/合影.jpg";
  photo.faces = {face};
  photo.embeddings = {{0.5f, -0.25f}};
  // The eight bytes of the hash all differ, so a swapped byte order or a cut to 32 bits would show
  // in the comparison.
  photo.phash = std::vector<uint64_t>{0x0123456789ABCDEFull};
  photo.width = 6000;
  photo.height = 4000;
  photo.file_size = 12345678;
  photo.detect_diag = bridge::OgpImportDetectDiag{3, 1, true, 0.5f};
  return photo;
}

// The wire form of photoWithOneFace(), used both as the argument and as the reply. A change to one
// needs the same change in the other.
WireBytes& writePhotoWithOneFace(WireBytes& wire) {
  wire.str("/p/合影.jpg").count(1);
  wire.f32(10.5f).f32(20).f32(64).f32(72.25f).f32(0.75f);
  // The flag 1 marks the landmarks as present. On the next line a second flag does the same for
  // the 106 points, which here hold a count of 3 and six floats.
  wire.u8(1).f32(30).f32(40).f32(50).f32(41).f32(40).f32(55).f32(32).f32(70).f32(48).f32(71);
  wire.u8(1).count(3).f32(1).f32(2).f32(3).f32(4).f32(5).f32(6);
  wire.absent().absent().optF32(1.5f).optF32(-2.0f).optF32(0.25f);  // two parsings, then the head pose
  wire.count(1).count(2).f32(0.5f).f32(-0.25f);
  // The leading absent is an optional field that photoWithOneFace() leaves unset. Then the hash
  // list, both sides and the file size follow, each behind a presence flag, with the hash and the
  // file size in 64 bits.
  wire.absent().u8(1).count(1).u64(0x0123456789ABCDEFull).optU32(6000).optU32(4000).u8(1).u64(12345678);
  return wire.u8(1).u32(3).u32(1).boolean(true).f32(0.5f);
}

// Two faces, the second not measured, and a photo that could not be checked.
const std::vector<bridge::OgpEyeBatchOutput> kEyeOutputs{
    {"/p/一.jpg", {true, 2, {{10, 20, 8, 4.5f}}, 640, 480}, {0.125f, std::nullopt}, {true, false}, std::nullopt},
    {"/p/二.jpg", {false, 0, {}, 0, 0}, {}, {}, "照片打不开"}};

WireBytes& writeEyeOutputs(WireBytes& wire) {
  wire.count(2);
  wire.str("/p/一.jpg").boolean(true).i32(2).count(1).f32(10).f32(20).f32(8).f32(4.5f).u32(640).u32(480);
  // Two lists of one entry per face. In the first, every entry has a presence flag of its own,
  // which is how the face without a measurement is sent. The absent at the end means that this
  // photo has no error text.
  wire.count(2).u8(1).f32(0.125f).absent().count(2).boolean(true).boolean(false).absent();
  wire.str("/p/二.jpg").boolean(false).i32(0).count(0).u32(0).u32(0).count(0).count(0).u8(1).str("照片打不开");
  return wire;
}

class EngineGroupPhotoImportApiTest : public BridgeClientTest {
 protected:
  // Same table form as in the other API tests: the flag after the reply is false just for the
  // warm-up, which returns nothing. The lambdas hold copies because they run after this function
  // has returned.
  std::vector<ApiCallCase> cases() {
    EngineGroupPhotoImportApi api(client());
    bridge::ImageFaceResult bare;  // no faces and every optional part absent
    // With just the path set, two zero counts and six absent flags follow it on the wire: the
    // unset field before the hash, the hash, both sides, the file size and the detection
    // diagnosis.
    bare.image_path = "/p/空.png";
    WireBytes photoBytes;
    writePhotoWithOneFace(photoBytes);
    WireBytes enrichedReply;
    writePhotoWithOneFace(enrichedReply.success());
    WireBytes eyeReply;
    writeEyeOutputs(eyeReply.success());
    WireBytes importReply;
    // The inner writer adds the list of one photo and the outer one the eye results, so a single
    // reply carries both halves of the import.
    writeEyeOutputs(writePhotoWithOneFace(importReply.success().count(1)));
    const bridge::OgpImportPipelineBatchOutput imported{{photoWithOneFace()}, kEyeOutputs};

    return {
        {"cancelOgpImportTasks", FunctionId::cancel_ogp_import_tasks, {}, WireBytes().success().u64(2), true,
         [api]() mutable { return expectResult(api.cancelOgpImportTasks(), uint64_t{2}); }},
        {"ogpEnrichImageFaceResultWithLandmarks106 with a face", FunctionId::ogp_enrich_image_face_result_with_landmarks106,
         photoBytes, enrichedReply, true,
         [api]() mutable {
           return expectResult(api.ogpEnrichImageFaceResultWithLandmarks106(photoWithOneFace()), photoWithOneFace());
         }},
        {"ogpEnrichImageFaceResultWithLandmarks106 without faces",
         FunctionId::ogp_enrich_image_face_result_with_landmarks106,
         WireBytes().str("/p/空.png").count(0).count(0).absent().absent().absent().absent().absent().absent(),
         WireBytes().success().str("/p/空.png").count(0).count(0).absent().absent().absent().absent().absent()
             .absent(),
         true, [api, bare]() mutable { return expectResult(api.ogpEnrichImageFaceResultWithLandmarks106(bare), bare); }},
        {"ogpTakeImportPipelineBatchResult", FunctionId::ogp_take_import_pipeline_batch_result, {}, importReply, true,
         [api, imported]() mutable { return expectResult(api.ogpTakeImportPipelineBatchResult(), imported); }},
        {"ogpWarmupImportModels", FunctionId::ogp_warmup_import_models, {}, successMessage(), false,
         [api]() mutable { return api.ogpWarmupImportModels(); }},
        {"takeOgpEyeStateBatchResult", FunctionId::take_ogp_eye_state_batch_result, {}, eyeReply, true,
         [api]() mutable { return expectResult(api.takeOgpEyeStateBatchResult(), kEyeOutputs); }},
    };
  }

  // The stream of the last call carries the items and ends at its close marker, before the job's reply.
  template <class Item>
  void expectStreamedToTheEnd(EngineStream<Item> stream, const std::vector<Item>& sent) {
    // A failed ASSERT leaves this helper but not the test that called it. The items are posted
    // before anyone reads, so the stream has to keep them.
    for (const Item& item : sent) ASSERT_TRUE(fake.post(stream.port(), successMessage(item)));
    ASSERT_TRUE(fake.post(stream.port(), closeMessage()));
    EXPECT_EQ(runUntilDone(readToEnd(std::move(stream))), sent);
    reply(successMessage());  // the job's own reply, which nobody reads
    // Lets the pending call take its reply now, while the test's objects are still alive.
    QCoreApplication::sendPostedEvents();
  }
};

TEST_F(EngineGroupPhotoImportApiTest, EachMethodSendsItsWireLayoutAndDecodesItsReply) {
  for (const auto& c : cases()) expectRoundTrip(fake, c);
}

TEST_F(EngineGroupPhotoImportApiTest, ErrorRepliesCarryTheEngineText) {
  for (const auto& c : cases()) expectErrorReply(fake, c);

  // The engine's own texts for a model that is not loaded and for a take without a result must
  // come through word for word.
  EngineGroupPhotoImportApi api(client());
  auto enrich = api.ogpEnrichImageFaceResultWithLandmarks106(photoWithOneFace());
  reply(errorMessage("106关键点模型未加载"));
  EXPECT_EQ(engineErrorOf(std::move(enrich)), QStringLiteral("106关键点模型未加载"));
  auto imported = api.ogpTakeImportPipelineBatchResult();
  reply(errorMessage("无 OGP 导入流水线结果"));
  EXPECT_EQ(engineErrorOf(std::move(imported)), QStringLiteral("无 OGP 导入流水线结果"));
  auto eyes = api.takeOgpEyeStateBatchResult();
  reply(errorMessage("无 OGP 闭眼批量检测结果"));
  EXPECT_EQ(engineErrorOf(std::move(eyes)), QStringLiteral("无 OGP 闭眼批量检测结果"));
}

TEST_F(EngineGroupPhotoImportApiTest, ImportSendsPhotosThreshold09FlagAndSinglePrecisionQualityThenStreamsToTheEnd) {
  // The two photos cover the optional fields in both states: the first has no size but a working
  // copy, the second has a size of 320 by 240 and no working copy.
  const std::vector<bridge::OgpImportPipelineImageInput> photos{
      {"/p/一.CR2", std::nullopt, std::nullopt, "/p/.work/一.jpg"}, {"/p/二.jpg", 320u, 240u, std::nullopt}};
  const Bytes photoBytes = WireBytes()
                               .count(2)
                               .str("/p/一.CR2").absent().absent().u8(1).str("/p/.work/一.jpg")
                               .str("/p/二.jpg").optU32(320).optU32(240).absent();
  // The quality threshold is passed as a double and sent as a float. 0.4 and 0.28 have no exact
  // binary form, so the expected float is listed separately.
  const struct {
    const char* name;
    bool detectClosedEyes;
    double faceQualityThreshold;
    float sentThreshold;
  } cases[] = {{"project import", true, 0.4, 0.4f}, {"dragged region", false, 0.28, 0.28f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EngineGroupPhotoImportApi api(client());
    auto stream = api.ogpRunImportPipelineBatchWithProgress(photos, c.detectClosedEyes, c.faceQualityThreshold);
    const DispatchedCall call = lastCall();
    EXPECT_EQ(call.functionId, 60);
    // The job's reply and its progress travel on two ports, and only the stream's port is among
    // the arguments.
    EXPECT_NE(call.replyPort, stream.port());
    Bytes expected = photoBytes;
    // The 0.9 is not a parameter of the call: the client adds it between the photos and the flag.
    // The stream port comes last.
    const Bytes rest = WireBytes().f32(0.9f).boolean(c.detectClosedEyes).f32(c.sentThreshold)
                           .str(std::to_string(stream.port()));
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(call.arguments, expected);
    expectStreamedToTheEnd(std::move(stream),
                           std::vector<OgpImportImageProgress>{{"/p/.work/一.jpg", "queued", "排队等待", 0.0, 2, 0},
                                                               {"/p/二.jpg", "failed", "照片打不开，已跳过", 1.0, 2, 1}});
  }
}

TEST_F(EngineGroupPhotoImportApiTest, EyeBatchSendsPhotosAndBoxesThenThreshold09ThenStreamsToTheEnd) {
  EngineGroupPhotoImportApi api(client());
  // The second photo has no boxes. It is still sent, with a count of zero, so that the outputs can
  // be matched to the inputs.
  const std::vector<bridge::OgpEyeBatchInput> inputs{{"/p/一.jpg", {{10, 20, 30, 40}, {100.5f, 80, 64, 72.25f}}},
                                                     {"/p/二.jpg", {}}};
  auto stream = api.detectOgpEyeStateBatchWithProgress(inputs);
  const DispatchedCall call = lastCall();
  EXPECT_EQ(call.functionId, 21);
  EXPECT_NE(call.replyPort, stream.port());
  // Here the stream port is not the last argument: the client's fixed 0.9 comes after it. Code
  // that looks for the port at the end of the arguments would fail on this call.
  EXPECT_EQ(call.arguments, Bytes(WireBytes()
                                      .count(2)
                                      .str("/p/一.jpg").count(2)
                                      .f32(10).f32(20).f32(30).f32(40)
                                      .f32(100.5f).f32(80).f32(64).f32(72.25f)
                                      .str("/p/二.jpg").count(0)
                                      .str(std::to_string(stream.port()))
                                      .f32(0.9f)));
  expectStreamedToTheEnd(std::move(stream),
                         std::vector<ClusterProgress>{{"ogp_eye_batch", 0, 2, 0.0, "共 2 张照片要检测闭眼"},
                                                      {"ogp_eye_batch", 2, 2, 1.0, "已完成 2/2 张闭眼检测"}});
}

TEST_F(EngineGroupPhotoImportApiTest, ForwardersRefuseBeforeTheBridgeIsStarted) {
  // The streaming calls are included, since they too must refuse at the call and not hand out a
  // stream. The results are dropped without being read.
  const ForwarderCase forwarders[] = {
      {"cancelOgpImportTasks", [] { (void)EngineApi::cancelOgpImportTasks(); }},
      {"detectOgpEyeStateBatchWithProgress",
       [] { (void)EngineApi::detectOgpEyeStateBatchWithProgress({{"/p/a.jpg", {{1, 2, 3, 4}}}}); }},
      {"ogpEnrichImageFaceResultWithLandmarks106",
       [] { (void)EngineApi::ogpEnrichImageFaceResultWithLandmarks106(photoWithOneFace()); }},
      {"ogpRunImportPipelineBatchWithProgress",
       [] { (void)EngineApi::ogpRunImportPipelineBatchWithProgress({{"/p/a.jpg", {}, {}, {}}}, true, 0.4); }},
      {"ogpTakeImportPipelineBatchResult", [] { (void)EngineApi::ogpTakeImportPipelineBatchResult(); }},
      {"ogpWarmupImportModels", [] { (void)EngineApi::ogpWarmupImportModels(); }},
      {"takeOgpEyeStateBatchResult", [] { (void)EngineApi::takeOgpEyeStateBatchResult(); }},
  };
  for (const auto& c : forwarders) expectRefusedBeforeInit(fake, c);
}

}  // namespace
}  // namespace test_support
