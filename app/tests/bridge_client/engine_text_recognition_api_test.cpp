// Text recognition calls: wire layout and reply decoding of ocrDetect and the batch take, the batch
// stream, forwarders before the bridge is started.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge_client/api_call_case.h"
#include "bridge_client/bridge_client_fixture.h"
#include "bridge_client/engine_face_cluster_api.h"
#include "bridge_client/stream_items.h"
#include "bridge_client/wire_bytes.h"

namespace test_support {
namespace {

using bridge::FunctionId;
using bridge::OcrBatchProgress;
using OcrProgressItems = std::vector<OcrBatchProgress>;

// The rows cover the calls that give a single result. The batch call returns a stream and has its
// own test below.
class EngineTextRecognitionApiTest : public BridgeClientTest {
 protected:
  std::vector<ApiCallCase> cases() {
    // Copied into each lambda, because the rows are run after this function has returned.
    EngineFaceClusterApi api(client());
    return {
        {"ocrDetect on the accurate lane", FunctionId::ocr_detect, WireBytes().str("/p/工牌.jpg").boolean(false),
         WireBytes().success().count(2).str("张伟").str(" 技术部 "), true,
         [api]() mutable {
           // The spaces around the second text must survive: recognised texts are passed on
           // untrimmed.
           return expectResult(api.ocrDetect("/p/工牌.jpg", false), QStringList{"张伟", " 技术部 "});
         }},
        {"ocrDetect on the fast lane without text", FunctionId::ocr_detect, WireBytes().str("/p/a.jpg").boolean(true),
         WireBytes().success().count(0), true,
         [api]() mutable { return expectResult(api.ocrDetect("/p/a.jpg", true), QStringList{}); }},
        {"getLastOcrDetectBatchResult", FunctionId::get_last_ocr_detect_batch_result, {},
         WireBytes().success().count(2).str("[\"李娜\"]").str("[]"), true,
         [api]() mutable {
           // Each entry is JSON text handed on unparsed. An entry without texts is the two
           // characters [] and keeps its place in the list.
           return expectResult(api.getLastOcrDetectBatchResult(), QStringList{"[\"李娜\"]", "[]"});
         }},
    };
  }
};

TEST_F(EngineTextRecognitionApiTest, EachMethodSendsItsWireLayoutAndDecodesItsReply) {
  for (const auto& c : cases()) expectRoundTrip(fake, c);
}

TEST_F(EngineTextRecognitionApiTest, ErrorRepliesCarryTheEngineText) {
  for (const auto& c : cases()) expectErrorReply(fake, c);

  EngineFaceClusterApi api(client());
  auto result = api.getLastOcrDetectBatchResult();
  reply(errorMessage("no OCR batch result"));
  // The text has to be compared as well as the type, which EXPECT_THROW alone doesn't do; hence
  // the catch block and the explicit failure when nothing is thrown.
  try {
    runUntilDone(std::move(result));
    ADD_FAILURE() << "expected EngineCallException";
  } catch (const EngineCallException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("no OCR batch result"));
  }
}

TEST_F(EngineTextRecognitionApiTest, BatchSendsPathsLaneAndSinkThenStreamsProgressToTheEnd) {
  for (const bool fastOcr : {false, true}) {
    SCOPED_TRACE(fastOcr ? "fast lane" : "accurate lane");
    // Each lane makes its own call and stream, so lastCall() below belongs to this round.
    EngineFaceClusterApi api(client());
    auto stream = api.ocrDetectBatchWithProgress({"/p/一.jpg", "/p/b.jpg", "/p/c.jpg"}, fastOcr);
    const DispatchedCall call = lastCall();
    // Compared as a bare number, so renumbering the functions fails here even if their names stay
    // the same.
    EXPECT_EQ(call.functionId, 57);
    EXPECT_NE(call.replyPort, stream.port());
    // The layout is the count 3, the three paths, the lane flag and the stream's port as decimal
    // text: a port 12 would go out as the string "12".
    EXPECT_EQ(call.arguments, Bytes(WireBytes().count(3).str("/p/一.jpg").str("/p/b.jpg").str("/p/c.jpg")
                                        .boolean(fastOcr).str(std::to_string(stream.port()))));

    // Items of a parallel batch may come out of order; they are passed on as they come.
    for (const OcrBatchProgress item : {OcrBatchProgress{0, 3}, OcrBatchProgress{2, 3}, OcrBatchProgress{1, 3},
                                        OcrBatchProgress{3, 3}}) {
      ASSERT_TRUE(fake.post(stream.port(), successMessage(item)));
    }
    ASSERT_TRUE(fake.post(stream.port(), closeMessage()));
    // The call's reply hasn't been posted yet, so this also shows that the batch stream ends at
    // its close marker without waiting for the reply.
    EXPECT_EQ(runUntilDone(readToEnd(stream)), (OcrProgressItems{{0, 3}, {2, 3}, {1, 3}, {3, 3}}));

    // The job's own reply repeats the texts, which the caller takes with getLastOcrDetectBatchResult.
    ASSERT_TRUE(fake.post(call.replyPort, WireBytes().success().count(3).str("[]").str("[]").str("[]")));
    // Delivers the reply within this round, so it isn't left in the queue for the next lane.
    QCoreApplication::sendPostedEvents();
  }
}

TEST_F(EngineTextRecognitionApiTest, ForwardersRefuseBeforeTheBridgeIsStarted) {
  // The batch forwarder would return a stream and not a task, but it has to be refused in the same
  // way.
  const ForwarderCase forwarders[] = {
      {"ocrDetect", [] { (void)EngineApi::ocrDetect("/p/a.jpg", false); }},
      {"ocrDetectBatchWithProgress", [] { (void)EngineApi::ocrDetectBatchWithProgress({"/p/a.jpg"}, true); }},
      {"getLastOcrDetectBatchResult", [] { (void)EngineApi::getLastOcrDetectBatchResult(); }},
  };
  for (const auto& c : forwarders) expectRefusedBeforeInit(fake, c);
}

}  // namespace
}  // namespace test_support
