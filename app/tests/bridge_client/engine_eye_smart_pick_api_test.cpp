// Eye-state and smart pick calls: wire layout, reply decoding, the face-box stream and the fixed values the
// client sends, forwarders before the bridge is started.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge_client/api_call_case.h"
#include "bridge_client/bridge_client_fixture.h"
#include "bridge_client/engine_eye_smart_pick_api.h"
#include "bridge_client/stream_items.h"
#include "bridge_client/wire_bytes.h"

namespace test_support {
namespace {

using bridge::ClusterProgress;
using bridge::FunctionId;
using bridge::SpSmartPickAnalysisOutput;
using bridge::SpSmartPickAnalysisParams;

// Every field differs from its neighbours, so a swapped pair shows in the bytes.
SpSmartPickAnalysisParams allChecksOn() {
  SpSmartPickAnalysisParams p;
  p.closed_eye_enabled = true;
  p.closed_eye_skip_group_over_n = true;
  p.closed_eye_group_people_threshold = 10;
  p.closed_eye_open_threshold = 0.8f;
  p.blur_enabled = true;
  // The sensitivities of the blur, overexposure and underexposure checks are 2, 1 and 0, so one
  // check's level sent in place of another's changes the expected bytes.
  p.blur_sensitivity = 2;
  p.blur_skip_if_any_face_clear = true;
  p.blur_clear_face_confidence = 0.5f;
  p.overexposure_enabled = true;
  p.overexposure_sensitivity = 1;
  p.underexposure_enabled = true;
  p.underexposure_sensitivity = 0;
  p.duplicate_enabled = true;
  return p;
}

// Appends the thirteen fields in the order the engine is expected to read them. Nothing on the
// wire names a field, so this order is the contract, and moving one line here breaks each analysis
// case. The builder is handed back so that a caller can convert it to Bytes or go on appending.
WireBytes& writeParams(WireBytes& wire, const SpSmartPickAnalysisParams& p) {
  return wire.boolean(p.closed_eye_enabled)
      .boolean(p.closed_eye_skip_group_over_n)
      .u32(p.closed_eye_group_people_threshold)
      .f32(p.closed_eye_open_threshold)
      .boolean(p.blur_enabled)
      .u32(p.blur_sensitivity)
      .boolean(p.blur_skip_if_any_face_clear)
      .f32(p.blur_clear_face_confidence)
      .boolean(p.overexposure_enabled)
      .u32(p.overexposure_sensitivity)
      .boolean(p.underexposure_enabled)
      .u32(p.underexposure_sensitivity)
      .boolean(p.duplicate_enabled);
}

// The path goes first and the parameter block follows directly. The local builder is converted to
// Bytes as the function returns, so no reference to it outlives the call.
Bytes analyzeArguments(const std::string& path, const SpSmartPickAnalysisParams& params) {
  WireBytes wire;
  wire.str(path);
  return writeParams(wire, params);
}

// Three faces but only two closed regions, so a decoder that mixes up the face count and the
// length of the region list fails. Width and height differ too, which shows a swapped pair.
const bridge::EyeStateResult kTwoClosed{true, 3, {{10.5f, 20, 8, 4}, {30, 21.25f, 9, 5}}, 6000, 4000};
// With no closed regions the list still sends its count of 0, and the image size follows at once.
const bridge::EyeStateResult kNoFaces{false, 0, {}, 640, 480};

// The count written here is that of the closed regions, not of the faces. For kTwoClosed it is 2,
// followed by eight floats (x, y, width, height for one region, then for the other), then the
// image size.
WireBytes& writeEyeState(WireBytes& wire, const bridge::EyeStateResult& r) {
  wire.boolean(r.has_closed_eyes).i32(r.face_count).count(r.closed_regions.size());
  for (const auto& region : r.closed_regions) wire.f32(region.x).f32(region.y).f32(region.width).f32(region.height);
  return wire.u32(r.image_width).u32(r.image_height);
}

// The success marker comes before the payload. The per-face reply in cases() can't use this
// helper, because it has to append two more lists after the eye state, so it calls writeEyeState
// itself.
Bytes eyeStateReply(const bridge::EyeStateResult& r) {
  WireBytes wire;
  wire.success();
  return writeEyeState(wire, r);
}

// Supplies one table of calls to two tests: the round trip checks arguments and decoded replies,
// and the error test runs the same calls against failing replies. A new row is therefore covered
// by both.
class EngineEyeSmartPickApiTest : public BridgeClientTest {
 protected:
  // The lambdas run after this method has returned, so they capture the api object and their
  // inputs by value; a reference capture would dangle. They are mutable because the api methods
  // are called on the captured copy.
  std::vector<ApiCallCase> cases() {
    EngineEyeSmartPickApi api(client());
    SpSmartPickAnalysisParams allOff;  // every check off: the fields still go out
    allOff.closed_eye_group_people_threshold = 10;
    allOff.closed_eye_open_threshold = 0.9f;
    // Differs from allChecksOn() only in this confidence, 0.25 instead of 0.5. A client that sent
    // a constant in its place would fail at least one of the two cases.
    SpSmartPickAnalysisParams otherConfidence = allChecksOn();
    otherConfidence.blur_clear_face_confidence = 0.25f;

    // The lists of minimum openness and closed flags have three entries each, matching the face
    // count of 3 in kTwoClosed. The middle face has no openness value, yet it must keep its place.
    const bridge::EyeStateWithFaceMinOpenResult perFace{kTwoClosed, {0.125f, std::nullopt, 0.75f}, {true, false, false}};
    WireBytes perFaceReply;
    perFaceReply.success();
    // An optional float is a presence byte of 1 and then the value, while a missing one has no
    // value bytes. The three entries thus go out as 1 and 0.125, absent, 1 and 0.75. The flags
    // follow as a second list with its own count.
    writeEyeState(perFaceReply, kTwoClosed).count(3).u8(1).f32(0.125f).absent().u8(1).f32(0.75f);
    perFaceReply.count(3).boolean(true).boolean(false).boolean(false);

    return {
        {"detectEyeState with closed eyes", FunctionId::detect_eye_state, WireBytes().str("/p/合影.jpg").f32(0.8f),
         eyeStateReply(kTwoClosed), true,
         [api]() mutable { return expectResult(api.detectEyeState("/p/合影.jpg", 0.8f), kTwoClosed); }},
        {"detectEyeState without faces", FunctionId::detect_eye_state, WireBytes().str("/p/a.png").f32(0.7f),
         eyeStateReply(kNoFaces), true,
         [api]() mutable { return expectResult(api.detectEyeState("/p/a.png", 0.7f), kNoFaces); }},
        {"spAnalyzeImageForSmartPick with every check on", FunctionId::sp_analyze_image_for_smart_pick,
         analyzeArguments("/p/一.CR2", allChecksOn()), WireBytes().success().boolean(true).boolean(false).boolean(true)
                                                            .boolean(false).u64(0x0123456789ABCDEFull).f32(-7.25f),
         true,
         [api]() mutable {
           // The hash-sized number has eight different bytes, so a wrong byte order or a cut to 32
           // bits shows in the comparison. The negative float checks that the sign survives.
           return expectResult(api.spAnalyzeImageForSmartPick("/p/一.CR2", allChecksOn()),
                               SpSmartPickAnalysisOutput{true, false, true, false, 0x0123456789ABCDEFull, -7.25f});
         }},
        {"spAnalyzeImageForSmartPick sends the clear-face confidence it is given", FunctionId::sp_analyze_image_for_smart_pick,
         analyzeArguments("/p/b.jpg", otherConfidence), WireBytes().success().boolean(false).boolean(true).boolean(false)
                                                          .boolean(true).u64(~0ull).f32(3.5f),
         true,
         [api, otherConfidence]() mutable {
           // The four flags are the inverse of those in the case above, so across the two cases
           // each flag is decoded once as true and once as false.
           return expectResult(api.spAnalyzeImageForSmartPick("/p/b.jpg", otherConfidence),
                               SpSmartPickAnalysisOutput{false, true, false, true, ~0ull, 3.5f});
         }},
        {"spAnalyzeImageForSmartPick with every check off", FunctionId::sp_analyze_image_for_smart_pick,
         analyzeArguments("/p/c.jpg", allOff), WireBytes().success().u8(0).u8(0).u8(0).u8(0).u64(0).f32(0), true,
         [api, allOff]() mutable {
           // A reply of zeros must decode to the same value as a default-built output.
           return expectResult(api.spAnalyzeImageForSmartPick("/p/c.jpg", allOff), SpSmartPickAnalysisOutput{});
         }},
        {"takeEyeStateDetectionResultForFaceBoxes", FunctionId::take_eye_state_detection_result_for_face_boxes, {},
         perFaceReply, true,
         [api, perFace]() mutable { return expectResult(api.takeEyeStateDetectionResultForFaceBoxes(), perFace); }},
    };
  }
};

TEST_F(EngineEyeSmartPickApiTest, EachMethodSendsItsWireLayoutAndDecodesItsReply) {
  for (const auto& c : cases()) expectRoundTrip(fake, c);
}

// Pins the size with plain numbers because the other cases build their expected bytes with
// writeParams. The 31 bytes are seven booleans (7), four u32 values (16) and two f32 values (8);
// before them come a 4-byte length and the 9 bytes of the path.
TEST_F(EngineEyeSmartPickApiTest, AnalysisArgumentsAreThePathAnd31ParamBytes) {
  EngineEyeSmartPickApi api(client());
  auto call = api.spAnalyzeImageForSmartPick("/p/ab.jpg", allChecksOn());
  // The arguments can be read before the task is run, since the request goes out as soon as the
  // method is called.
  EXPECT_EQ(lastCall().arguments.size(), 4u + 9u + 31u);
  reply(successMessage(SpSmartPickAnalysisOutput{}));
  EXPECT_EQ(runUntilDone(std::move(call)), SpSmartPickAnalysisOutput{});
}

TEST_F(EngineEyeSmartPickApiTest, ErrorRepliesCarryTheEngineText) {
  for (const auto& c : cases()) expectErrorReply(fake, c);

  // These texts are not ASCII, so they also check that the message is carried as UTF-8. Each
  // lambda awaits its call and drops the result, which lets calls with different result types
  // share one function type.
  const struct {
    const char* text;
    std::function<QCoro::Task<>(EngineEyeSmartPickApi&)> call;
  } own[] = {
      {"人脸检测模型未加载", [](EngineEyeSmartPickApi& api) -> QCoro::Task<> { co_await api.detectEyeState("/p/a.jpg", 0.9f); }},
      {"无闭眼检测结果",
       [](EngineEyeSmartPickApi& api) -> QCoro::Task<> { co_await api.takeEyeStateDetectionResultForFaceBoxes(); }},
  };
  for (const auto& c : own) {
    // The coroutine holds a reference to this object across its suspension, so it must be declared
    // before the task and outlive it.
    EngineEyeSmartPickApi api(client());
    auto call = c.call(api);
    reply(errorMessage(c.text));
    try {
      runUntilDone(std::move(call));
      // Reached only when nothing was thrown. Without it a call that succeeded by mistake would
      // pass the test.
      ADD_FAILURE() << "expected EngineCallException for " << c.text;
    } catch (const EngineCallException& e) {
      EXPECT_EQ(e.message(), QString::fromUtf8(c.text));
    }
  }
}

TEST_F(EngineEyeSmartPickApiTest, FaceBoxCheckSendsBoxesAndThreshold09ThenStreamsProgressToTheEnd) {
  EngineEyeSmartPickApi api(client());
  const std::vector<bridge::FaceBox> boxes{{10, 20, 30, 40}, {100.5f, 80, 64, 72.25f}};
  auto stream = api.detectEyeStateAndMinOpenForFaceBboxesWithProgress("/p/合影.jpg", boxes);
  const DispatchedCall call = lastCall();
  EXPECT_EQ(call.functionId, 20);
  // The job uses two ports: progress items arrive on the stream's port, and the job's own reply
  // arrives on the reply port. If they were the same, the two kinds of message would mix.
  EXPECT_NE(call.replyPort, stream.port());
  // The threshold 0.9 is not passed in the call above, so the client has to add it. The engine
  // learns where to send progress from the stream's port, written as a decimal string between the
  // boxes and the threshold.
  EXPECT_EQ(call.arguments, Bytes(WireBytes()
                                      .str("/p/合影.jpg")
                                      .count(2)
                                      .f32(10).f32(20).f32(30).f32(40)
                                      .f32(100.5f).f32(80).f32(64).f32(72.25f)
                                      .str(std::to_string(stream.port()))
                                      .f32(0.9f)));

  const std::vector<ClusterProgress> sent{{"eye_detection", 1, 2, 0.5, "正在检测闭眼 1/2"},
                                          {"eye_detection", 2, 2, 1.0, "正在检测闭眼 2/2"}};
  // Items, close message and reply are all posted before anything is read, so the stream has to
  // hold the items and give them out in order.
  for (const auto& item : sent) ASSERT_TRUE(fake.post(stream.port(), successMessage(item)));
  ASSERT_TRUE(fake.post(stream.port(), closeMessage()));
  ASSERT_TRUE(fake.post(call.replyPort, successMessage()));  // the job's own reply, which ends the stream
  EXPECT_EQ(runUntilDone(readToEnd(stream)), sent);
}

// These calls go through the static EngineApi functions, which take no client, unlike the api
// objects built in the tests above. The returned tasks and streams are dropped because only the
// refusal matters.
TEST_F(EngineEyeSmartPickApiTest, ForwardersRefuseBeforeTheBridgeIsStarted) {
  const ForwarderCase forwarders[] = {
      {"detectEyeState", [] { (void)EngineApi::detectEyeState("/p/a.jpg", 0.9f); }},
      {"detectEyeStateAndMinOpenForFaceBboxesWithProgress",
       [] { (void)EngineApi::detectEyeStateAndMinOpenForFaceBboxesWithProgress("/p/a.jpg", {{1, 2, 3, 4}}); }},
      {"spAnalyzeImageForSmartPick", [] { (void)EngineApi::spAnalyzeImageForSmartPick("/p/a.jpg", allChecksOn()); }},
      {"takeEyeStateDetectionResultForFaceBoxes", [] { (void)EngineApi::takeEyeStateDetectionResultForFaceBoxes(); }},
  };
  for (const auto& c : forwarders) expectRefusedBeforeInit(fake, c);
}

}  // namespace
}  // namespace test_support
