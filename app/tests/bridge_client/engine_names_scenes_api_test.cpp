// Person names and scene split calls: wire layout and reply decoding of the name extraction and the label
// take, the scene split's arguments per mode and its progress stream, forwarders before the bridge starts.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bridge_client/api_call_case.h"
#include "bridge_client/bridge_client_fixture.h"
#include "bridge_client/engine_face_cluster_api.h"
#include "bridge_client/stream_items.h"
#include "bridge_client/wire_bytes.h"

namespace test_support {
namespace {

using bridge::ClusterProgress;
using bridge::FunctionId;
using Names = QList<std::optional<QString>>;
using Labels = QList<int32_t>;
using SceneSplitProgressItems = std::vector<ClusterProgress>;

class EngineNamesScenesApiTest : public BridgeClientTest {
 protected:
  // Several rows share a function id and differ in the data, so they are named by what they show.
  // The label rows cover signed and wide values: -1 must not turn into a large positive number,
  // and 300 and 70000 need two and three bytes, so a decoder that narrows the labels would fail.
  std::vector<ApiCallCase> cases() {
    EngineFaceClusterApi api(client());
    return {
        {"names: none keeps the place of a text without a name", FunctionId::chinese_ner_extract_person_names,
         WireBytes().count(3).str("主讲人：李娜").str("欢迎光临").str("姓名：王小明"),
         WireBytes().success().count(3).u8(1).str("李娜").absent().u8(1).str("王小明"), true,
         [api]() mutable {
           // Results are matched to texts by position. The reply is a count of 3, then 1 and a
           // name, an absent marker, then 1 and a name; the middle entry has to become
           // std::nullopt, since dropping it would move 王小明 to the second text.
           return expectResult(api.chineseNerExtractPersonNames({"主讲人：李娜", "欢迎光临", "姓名：王小明"}),
                               Names{QStringLiteral("李娜"), std::nullopt, QStringLiteral("王小明")});
         }},
        {"names: no texts", FunctionId::chinese_ner_extract_person_names, WireBytes().count(0),
         WireBytes().success().count(0), true,
         [api]() mutable { return expectResult(api.chineseNerExtractPersonNames({}), Names{}); }},
        {"names: an empty text is sent as one", FunctionId::chinese_ner_extract_person_names,
         WireBytes().count(2).str("").str("张伟"), WireBytes().success().count(2).absent().u8(1).str("张伟"), true,
         [api]() mutable {
           // The empty text still counts towards the 2 that are sent. Filtering it out before the
           // call would put 张伟 at index 0 and break the match by position.
           return expectResult(api.chineseNerExtractPersonNames({"", "张伟"}),
                               Names{std::nullopt, QStringLiteral("张伟")});
         }},
        {"labels with photos outside every scene", FunctionId::fc_take_scene_split_labels, {},
         WireBytes().success().count(5).i32(0).i32(-1).i32(1).i32(0).i32(-1), true,
         [api]() mutable { return expectResult(api.fcTakeSceneSplitLabels(), Labels{0, -1, 1, 0, -1}); }},
        {"labels beyond one byte", FunctionId::fc_take_scene_split_labels, {},
         WireBytes().success().count(2).i32(300).i32(70000), true,
         [api]() mutable { return expectResult(api.fcTakeSceneSplitLabels(), Labels{300, 70000}); }},
    };
  }
};

// The scene split has no row in cases(), because it delivers its results through a progress
// stream; it has its own test below.
TEST_F(EngineNamesScenesApiTest, EachMethodSendsItsWireLayoutAndDecodesItsReply) {
  for (const auto& c : cases()) expectRoundTrip(fake, c);
}

TEST_F(EngineNamesScenesApiTest, ErrorRepliesCarryTheEngineText) {
  for (const auto& c : cases()) expectErrorReply(fake, c);

  EngineFaceClusterApi api(client());
  // The call is already dispatched when the task is returned, so the fake can answer it before
  // anything waits on the task. The exception then comes out of runUntilDone, which is why only
  // that line needs the try.
  auto labels = api.fcTakeSceneSplitLabels();
  reply(errorMessage("无场景拆分结果"));
  try {
    runUntilDone(std::move(labels));
    // Reached only if nothing was thrown. Without it a call that swallowed the error would pass
    // the test.
    ADD_FAILURE() << "expected EngineCallException";
  } catch (const EngineCallException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("无场景拆分结果"));
  }
}

TEST_F(EngineNamesScenesApiTest, SceneSplitSendsModelsModeSensitivityPathsAndSinkThenStreamsProgress) {
  const QString dino = QStringLiteral("/m/dinov2/dinov2_vits14_fp16.onnx");
  const QString saliency = QStringLiteral("/m/u2net/u2net_human_seg_fp16.onnx");
  // modeValue and saliencyBytes spell out by hand what the mode and the optional path must look
  // like on the wire, so the expectation does not come from the code under test.
  struct Case {
    const char* name;
    std::optional<QString> saliencyModelPath;
    SceneSplitMode mode;
    uint32_t modeValue;
    double sensitivity;
    Bytes saliencyBytes;
  };
  // The whole image mode goes without a saliency model and sends just the absent marker; the other
  // two send 1 and the path. The sensitivities differ per row and are exact in binary.
  const Case cases[] = {
      {"whole image", std::nullopt, SceneSplitMode::wholeImage, 0, 0.5, WireBytes().absent()},
      {"background", saliency, SceneSplitMode::background, 1, 0.25, WireBytes().u8(1).str(saliency.toStdString())},
      {"subject", saliency, SceneSplitMode::subject, 2, 0.875, WireBytes().u8(1).str(saliency.toStdString())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineFaceClusterApi api(client());
    auto stream = api.fcSceneSplitWithProgress(dino, c.saliencyModelPath, c.mode, c.sensitivity,
                                               {"/p/一.jpg", "/p/b.jpg"});
    const DispatchedCall call = lastCall();
    EXPECT_EQ(call.functionId, 32);
    // Two ports are in play: progress items arrive on the stream's port, and the job's own reply
    // goes to the call's reply port. They must not be the same.
    EXPECT_NE(call.replyPort, stream.port());
    // Put together after the call, because the last argument is the stream's port number written
    // as decimal text, and that is known only once the stream exists.
    Bytes expected = WireBytes().str(dino.toStdString());
    expected.insert(expected.end(), c.saliencyBytes.begin(), c.saliencyBytes.end());
    const Bytes rest = WireBytes().u32(c.modeValue).f64(c.sensitivity).count(2).str("/p/一.jpg").str("/p/b.jpg")
                           .str(std::to_string(stream.port()));
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(call.arguments, expected);

    // Both items and the close message are posted before anything reads, so the stream has to keep
    // them in order. The close message gives readToEnd its end, hence the ASSERT on each post.
    ASSERT_TRUE(fake.post(stream.port(), progressItem("fc_scene", 1, 2, 0.5, "正在提取特征 1/2")));
    ASSERT_TRUE(fake.post(stream.port(), progressItem("fc_scene", 2, 2, 1.0, "")));
    ASSERT_TRUE(fake.post(stream.port(), closeMessage()));
    EXPECT_EQ(runUntilDone(readToEnd(std::move(stream))),
              (SceneSplitProgressItems{{"fc_scene", 1, 2, 0.5, "正在提取特征 1/2"}, {"fc_scene", 2, 2, 1.0, ""}}));
    // The job's own reply carries nothing; the labels stay in the engine for the take.
    ASSERT_TRUE(fake.post(call.replyPort, WireBytes().success()));
    // Delivers the events queued on this thread now, so that what the job's reply has queued is
    // dealt with in this round and not during the next case.
    QCoreApplication::sendPostedEvents();
  }
}

// Covers the call that returns a stream as well as the two that return a single result.
TEST_F(EngineNamesScenesApiTest, ForwardersRefuseBeforeTheBridgeIsStarted) {
  const ForwarderCase forwarders[] = {
      {"chineseNerExtractPersonNames", [] { (void)EngineApi::chineseNerExtractPersonNames({"李娜"}); }},
      {"fcSceneSplitWithProgress",
       [] { (void)EngineApi::fcSceneSplitWithProgress("/m/d.onnx", std::nullopt, SceneSplitMode::wholeImage, 0.5,
                                                     {"/p/a.jpg"}); }},
      {"fcTakeSceneSplitLabels", [] { (void)EngineApi::fcTakeSceneSplitLabels(); }},
  };
  for (const auto& c : forwarders) expectRefusedBeforeInit(fake, c);
}

}  // namespace
}  // namespace test_support
