// The face-clustering engine service against the fake engine: what each job sends, what its replies and
// streams decode to, and how engine errors and failures of the caller's own code end a job.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "face_cluster_service/fc_engine_fixture.h"
#include "service/native/face_cluster_service.h"

namespace test_support {
namespace {

using bridge::ClusterProgress;
using bridge::FunctionId;
using bridge::OcrBatchProgress;

// Encodes one progress item as the engine would send it. The two counters are fixed at 1 and 2, so
// expected values have to use the same pair.
Bytes clusterProgressItem(std::string_view stage, double progress, std::string_view message) {
  return WireBytes().success().str(stage).u64(1).u64(2).f64(progress).str(message);
}

// Takes the stream by value so that it lives in the coroutine's frame for as long as the reading
// is suspended. The loop ends at the first empty result, which marks the closed stream.
QCoro::Task<std::vector<ClusterProgress>> readAll(EngineStream<ClusterProgress> stream) {
  std::vector<ClusterProgress> items;
  while (std::optional<ClusterProgress> item = co_await stream.next()) items.push_back(*item);
  co_return items;
}

class FaceClusterServiceTest : public FcEngineTest {
 protected:
  FaceClusterService service() { return FaceClusterService(client()); }
  // Spells out the expected bytes field by field with WireBytes: the path count, each path, then
  // the flag. The port follows in the real call and is read by progressPortAfter.
  Bytes ocrBatchPrefix(const std::vector<std::string>& paths, bool fastOcr) {
    WireBytes prefix;
    prefix.count(paths.size());
    for (const std::string& path : paths) prefix.str(path);
    return prefix.boolean(fastOcr);
  }
};

// Compares the complete argument bytes, so an option that is swapped, dropped or given a default
// by the service shows up even when the call would still decode.
TEST_F(FaceClusterServiceTest, ClusterWithProgressSendsEveryArgumentUnchangedAndLeavesOutNamedValuesAsAbsent) {
  struct Case {
    const char* name;
    bool singlePersonPhotos;
    double threshold;
    FaceClusterOptions options;
    Bytes optionBytes;
  };
  // The six options go out in a fixed order, and u8(1) marks one as present. In the last row
  // saliency detection is given as false, so it is sent as present with the value false, not as
  // absent; the two unset options after it are absent, and the quality threshold of 0.5 takes the
  // fourth place.
  const Case cases[] = {
      {"no named values", false, 0.55, {}, WireBytes().absent().absent().absent().absent().absent().absent()},
      {"every named value", true, 0.9, {true, 0.65f, true, 0.3f, 0.45f, false},
       WireBytes().u8(1).boolean(true).optF32(0.65f).u8(1).boolean(true).optF32(0.3f).optF32(0.45f)
           .u8(1).boolean(false)},
      {"quality and saliency only", false, 0.55, {.enableSaliencyDetection = false, .faceQualityThreshold = 0.5f},
       WireBytes().u8(1).boolean(false).absent().absent().optF32(0.5f).absent().absent()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto stream = service().clusterWithProgress({"/p/甲.jpg", "/p/b.jpg"}, c.singlePersonPhotos, c.threshold, c.options);
    const DispatchedCall call = lastCall();
    EXPECT_EQ(call.functionId, bridge::to_int(FunctionId::batch_process_with_progress));
    // Built only after the call because it contains the stream's port, which is sent as decimal
    // text and not as a number.
    Bytes expected = WireBytes().count(2).str("/p/甲.jpg").str("/p/b.jpg").f64(c.threshold)
                         .boolean(c.singlePersonPhotos).str(std::to_string(stream.port()));
    expected.insert(expected.end(), c.optionBytes.begin(), c.optionBytes.end());
    EXPECT_EQ(call.arguments, expected);

    // The caller reads the engine's own stream: items unchanged, then the end.
    ASSERT_TRUE(fake.post(stream.port(), clusterProgressItem("detecting", 0.5, "正在处理 1 / 2 张")));
    ASSERT_TRUE(fake.post(stream.port(), closeMessage()));
    EXPECT_EQ(runUntilDone(readAll(stream)), (std::vector<ClusterProgress>{{"detecting", 1, 2, 0.5, "正在处理 1 / 2 张"}}));
  }
}

// The caller passes doubles and the engine receives 32-bit floats. The threshold 0.55 and the
// false after it are not arguments of this call: the service supplies them itself.
TEST_F(FaceClusterServiceTest, TargetPersonClusteringConvertsEmbeddingsAndFixesThresholdAndModeFlag) {
  struct Case {
    const char* name;
    std::optional<double> saliencyThreshold;
    Bytes saliencyBytes;
  };
  const Case cases[] = {{"with saliency threshold", 0.65, WireBytes().optF32(0.65f)},
                        {"without saliency threshold", std::nullopt, WireBytes().absent()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto stream = service().clusterWithTargetPersonsProgress(true, {"/p/a.jpg"}, c.saliencyThreshold,
                                                             {{0.25, -1.5}, {2.0}}, 0.4);
    const DispatchedCall call = lastCall();
    EXPECT_EQ(call.functionId, bridge::to_int(FunctionId::batch_process_with_target_persons_progress));
    // The embeddings are written as nested lists: 2 lists, the first with 2 values (0.25 and
    // -1.5), the second with 1 (2.0). All three are exact as floats, so the conversion cannot blur
    // the comparison.
    Bytes expected = WireBytes().count(1).str("/p/a.jpg").count(2).count(2).f32(0.25f).f32(-1.5f).count(1).f32(2.0f)
                         .f64(0.55).boolean(false).str(std::to_string(stream.port())).u8(1).boolean(true);
    expected.insert(expected.end(), c.saliencyBytes.begin(), c.saliencyBytes.end());
    // The caller's last argument, 0.4, goes out as the final option; the one before it cannot be
    // set through this call and is always absent here.
    const Bytes tail = WireBytes().absent().optF32(0.4f);
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(call.arguments, expected);
  }
}

// Runs each call twice, first with a good reply and then with an engine error, so both ways out
// are covered by one table.
TEST_F(FaceClusterServiceTest, PlainCallsDecodeTheirRepliesAndPassEngineErrorsOn) {
  struct Case {
    const char* name;
    FunctionId function;
    Bytes arguments;
    Bytes reply;
    // Takes the service as a parameter because parameters are kept in the coroutine's frame, while
    // captures would depend on the lambda object staying alive. The checks inside use EXPECT: a
    // fatal ASSERT needs a plain return, which a coroutine does not allow.
    std::function<QCoro::Task<>(FaceClusterService)> callAndCheck;
  };
  const std::vector<Case> cases = {
      {"cancelAllFaceTasks", FunctionId::cancel_all_face_tasks, {}, WireBytes().success().u64(3),
       [](FaceClusterService s) -> QCoro::Task<> {
         const int64_t count = co_await s.cancelAllFaceTasks();
         EXPECT_EQ(count, 3);
       }},
      {"ocrDetect", FunctionId::ocr_detect, WireBytes().str("/p/牌.jpg").boolean(true),
       WireBytes().success().count(2).str("张伟").str("技术部"),
       [](FaceClusterService s) -> QCoro::Task<> {
         const QStringList lines = co_await s.ocrDetect("/p/牌.jpg", true);
         EXPECT_EQ(lines, (QStringList{"张伟", "技术部"}));
       }},
      {"fcTakeSceneSplitLabels", FunctionId::fc_take_scene_split_labels, {},
       WireBytes().success().count(3).i32(0).i32(-1).i32(2),
       [](FaceClusterService s) -> QCoro::Task<> {
         // The -1 in the reply shows that labels are decoded as signed numbers; it must not turn
         // into a large positive one.
         const QList<int32_t> labels = co_await s.fcTakeSceneSplitLabels();
         EXPECT_EQ(labels, (QList<int32_t>{0, -1, 2}));
       }},
      {"getLastClusterResult", FunctionId::get_last_cluster_result, {},
       WireBytes().success().boolean(true).absent().u64(0).u64(0).u64(0).count(0).count(0)
           .u64(0).u64(0).u64(0).u64(0).f64(0.0),
       [](FaceClusterService s) -> QCoro::Task<> {
         const bridge::ClusterResult result = co_await s.getLastClusterResult();
         EXPECT_TRUE(result.success);
         EXPECT_TRUE(result.clusters.empty());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QCoro::Task<> checked = c.callAndCheck(service());
    // Stops here if nothing was sent, since lastCall would have no call to return.
    ASSERT_FALSE(fake.dispatched.empty());
    EXPECT_EQ(lastCall().functionId, bridge::to_int(c.function));
    EXPECT_EQ(lastCall().arguments, c.arguments);
    reply(c.reply);
    runUntilDone(std::move(checked));

    // The same call again, now answered with an error. The co_await inside throws, so the checks
    // after it are not reached and cannot fail by mistake.
    QCoro::Task<> failing = c.callAndCheck(service());
    reply(errorMessage("没有可用的聚类结果"));
    expectEngineError(std::move(failing), QStringLiteral("没有可用的聚类结果"));
  }
}

// An empty list must end the job before the engine and the callback are involved; the task
// finishes although the fake never replies.
TEST_F(FaceClusterServiceTest, OcrBatchWithoutPathsCallsNoEngine) {
  int progressCalls = 0;
  EXPECT_TRUE(runUntilDone(service().ocrDetectBatch(true, {}, [&](const OcrBatchProgress&) { ++progressCalls; }))
                  .isEmpty());
  EXPECT_TRUE(fake.dispatched.empty());
  EXPECT_EQ(progressCalls, 0);
}

TEST_F(FaceClusterServiceTest, OcrBatchReportsEachItemThenDecodesOneLineListPerText) {
  std::vector<OcrBatchProgress> seen;
  auto lines = service().ocrDetectBatch(false, {"/p/一.jpg", "/p/二.jpg"},
                                        [&](const OcrBatchProgress& item) { seen.push_back(item); });
  // Reads the port from the sent arguments, since ocrDetectBatch returns a task and not the stream
  // itself.
  const int64_t port = progressPortAfter(lastCall(), ocrBatchPrefix({"/p/一.jpg", "/p/二.jpg"}, false));
  EXPECT_EQ(lastCall().functionId, bridge::to_int(FunctionId::ocr_detect_batch_with_progress));
  ASSERT_TRUE(fake.post(port, successMessage(OcrBatchProgress{1, 2})));
  ASSERT_TRUE(fake.post(port, successMessage(OcrBatchProgress{2, 2})));
  ASSERT_TRUE(fake.post(port, closeMessage()));
  // The second call is the fetch of the result, which follows the close of the stream.
  pumpUntilDispatched(2);
  EXPECT_EQ(seen, (std::vector<OcrBatchProgress>{{1, 2}, {2, 2}}));
  EXPECT_EQ(lastCall().functionId, bridge::to_int(FunctionId::get_last_ocr_detect_batch_result));
  // Three texts for two photos: the count is the engine's business and is not compared.
  reply(WireBytes().success().count(3).str("[\"李娜\",\" 工号 7 \"]").str("[]").str("[\"王芳\"]"));
  // Each text is a JSON array of strings. Blanks inside a line are kept, as in \" 工号 7 \", and an
  // empty array gives an empty list in its place, so later photos do not move up.
  EXPECT_EQ(runUntilDone(std::move(lines)), (QList<QStringList>{{"李娜", " 工号 7 "}, {}, {"王芳"}}));
}

// Three kinds of bad text: valid JSON that is no array, an array with one element that is no
// string, and no JSON at all. The second shows that a single wrong element refuses the result
// instead of being skipped.
TEST_F(FaceClusterServiceTest, OcrBatchRefusesTextsThatAreNotArraysOfStrings) {
  for (const char* text : {"{\"name\":\"李娜\"}", "[\"李娜\", 3]", "not json"}) {
    SCOPED_TRACE(text);
    auto lines = service().ocrDetectBatch(true, {"/p/a.jpg"}, {});
    const int64_t port = progressPortAfter(lastCall(), ocrBatchPrefix({"/p/a.jpg"}, true));
    ASSERT_TRUE(fake.post(port, closeMessage()));
    // The count is taken after the close was posted. This works because the fetch goes out only
    // when the event loop delivers that message; otherwise the wait would ask for one call too
    // many.
    pumpUntilDispatched(fake.dispatched.size() + 1);
    reply(WireBytes().success().count(1).str(text));
    EXPECT_THROW(runUntilDone(std::move(lines)), FaceClusterResultFormatError);
  }
}

TEST_F(FaceClusterServiceTest, OcrBatchEndsOnAStreamErrorOrAFailingCallbackAndReleasesTheStream) {
  struct Case {
    const char* name;
    // Decides both what the stream delivers and what the callback does: a progress item that makes
    // it throw, or an error that ends the batch without it.
    bool callbackThrows;
  };
  for (const Case c : {Case{"engine error on the stream", false}, Case{"progress callback throws", true}}) {
    SCOPED_TRACE(c.name);
    const size_t callsBefore = fake.dispatched.size();
    auto lines = service().ocrDetectBatch(true, {"/p/a.jpg"}, [&](const OcrBatchProgress&) {
      if (c.callbackThrows) throw std::runtime_error("进度显示失败");
    });
    const int64_t port = progressPortAfter(lastCall(), ocrBatchPrefix({"/p/a.jpg"}, true));
    // The throwing case needs a normal item, because only that reaches the callback.
    ASSERT_TRUE(fake.post(port, c.callbackThrows ? successMessage(OcrBatchProgress{1, 2}) : errorMessage("识别模型未加载")));
    if (c.callbackThrows) {
      EXPECT_THROW(runUntilDone(std::move(lines)), std::runtime_error);
    } else {
      expectEngineError(std::move(lines), QStringLiteral("识别模型未加载"));
    }
    EXPECT_FALSE(fake.post(port, successMessage(OcrBatchProgress{2, 2}))) << "the subscription stays open";
    // Counted from callsBefore because both cases share one fake; the single extra call is the
    // start of the batch.
    EXPECT_EQ(fake.dispatched.size(), callsBefore + 1) << "a result was fetched after a failed batch";
  }
}

// Uses no fixture, so no engine, real or fake, stands behind the service.
TEST(FaceClusterServiceWithoutEngine, RefusesBeforeTheEngineIsStarted) {
  // The engine library is one instance per process. If another test left it initialised, the
  // refusals below would prove nothing, so the test stops here.
  ASSERT_FALSE(EngineLib::instance().isInitialised());
  FaceClusterService service;
  EXPECT_THROW((void)service.clusterWithProgress({"/p/a.jpg"}, false, 0.55), EngineStateError);
  // Nothing awaits the task, so the exception has to leave the call itself. If it were raised
  // inside the coroutine it would stay stored in the task, and this check would fail.
  EXPECT_THROW((void)service.getLastClusterResult(), EngineStateError);
}

}  // namespace
}  // namespace test_support
