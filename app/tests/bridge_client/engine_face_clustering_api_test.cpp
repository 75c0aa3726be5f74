// Face clustering calls: the streaming jobs' argument bytes and progress items, cancelling, and decoding
// the cluster result the engine hands over.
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

using bridge::ClusterProgress;
using bridge::FunctionId;
using ClusteringProgressItems = std::vector<ClusterProgress>;

// A detection as the app builds one from a stored face: box and score, every optional part absent.
bridge::FaceDetection storedFace(float x, float width, float score) {
  bridge::FaceDetection face;
  // The top edge 2 and the height 40 are fixed, and writeStoredFace repeats them. Changing them in
  // one place only breaks the tests that compare the two.
  face.box = {x, 2.0f, width, 40.0f};
  face.score = score;
  return face;
}

// The wire form of storedFace() for the same arguments: four box values, the score, then one
// absent marker for each of the six optional parts. Leaving out a marker would shift the bytes of
// the next face.
WireBytes& writeStoredFace(WireBytes& wire, float x, float width, float score) {
  wire.f32(x).f32(2.0f).f32(width).f32(40.0f).f32(score);
  return wire.absent().absent().absent().absent().absent().absent();  // points, two parsings, head pose
}

// Shares the second half of the streaming tests: each checks the arguments of its own call, then
// hands the stream to expectStreamedProgress.
class EngineFaceClusteringApiTest : public BridgeClientTest {
 protected:
  // The stream of the last call gets the items and ends; the items come out decoded and in order.
  void expectStreamedProgress(EngineStream<ClusterProgress> stream) {
    // Progress goes to the stream's port, not to the reply port. The stream is taken by value, so
    // a caller must read its port for the expected arguments before moving it in here.
    ASSERT_TRUE(fake.post(stream.port(), progressItem("detecting", 1, 3, 0.28, "正在处理 1 / 3 张")));
    ASSERT_TRUE(fake.post(stream.port(), progressItem("completed", 3, 3, 1.0, "未检测到人脸")));
    ASSERT_TRUE(fake.post(stream.port(), closeMessage()));
    // Reading finishes before the job's reply is sent, so the close message must be enough to end
    // the stream.
    EXPECT_EQ(runUntilDone(readToEnd(std::move(stream))),
              (ClusteringProgressItems{{"detecting", 1, 3, 0.28, "正在处理 1 / 3 张"},
                                       {"completed", 3, 3, 1.0, "未检测到人脸"}}));
    // This answers the most recent call, so a test must finish one stream before it starts
    // another. The values fit the last progress item: success, no error, three images, no faces or
    // clusters, two empty lists and zeroed statistics.
    reply(WireBytes().success().boolean(true).absent().u64(3).u64(0).u64(0).count(0).count(0)
              .u64(0).u64(0).u64(0).u64(0).f64(0.0));  // the summary, which nobody reads
    // Handles the queued summary before the stream goes out of scope, so it does not run into the
    // caller's next call.
    QCoreApplication::sendPostedEvents();
  }
};

TEST_F(EngineFaceClusteringApiTest, BatchProcessSendsPathsThresholdFlagSinkAndOptionsInOrder) {
  struct Case {
    const char* name;
    FaceBatchOptions options;
    // Only the option bytes are stored in the table. The part before them contains the stream's
    // port, which does not exist until the call is made.
    Bytes optionBytes;
  };
  // The options have no names on the wire, so an unset one must keep its slot. In the
  // detection-only row 0.45 is the fifth option, so four absent markers come before it, and the
  // skip flag takes the sixth slot.
  const Case cases[] = {
      {"all absent", {}, WireBytes().absent().absent().absent().absent().absent().absent()},
      {"all present",
       {true, 0.65f, true, 0.4f, 0.6f, true},
       WireBytes().u8(1).boolean(true).optF32(0.65f).u8(1).boolean(true).optF32(0.4f).optF32(0.6f).u8(1).boolean(true)},
      {"detection only", {.faceDetectScoreThreshold = 0.45f, .skipClustering = true},
       WireBytes().absent().absent().absent().absent().optF32(0.45f).u8(1).boolean(true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineFaceClusterApi api(client());
    auto stream = api.batchProcessWithProgress({"/p/一.jpg", "/p/b.jpg"}, 0.55, false, c.options);
    const DispatchedCall call = lastCall();
    EXPECT_EQ(call.functionId, 1);
    EXPECT_NE(call.replyPort, stream.port());
    // The clustering threshold is a double and takes an f64, unlike the f32 thresholds among the
    // options. The port string follows the flag, and the options are appended after it.
    Bytes expected = WireBytes().count(2).str("/p/一.jpg").str("/p/b.jpg").f64(0.55).boolean(false)
                         .str(std::to_string(stream.port()));
    expected.insert(expected.end(), c.optionBytes.begin(), c.optionBytes.end());
    EXPECT_EQ(call.arguments, expected);
    expectStreamedProgress(std::move(stream));
  }
}

TEST_F(EngineFaceClusteringApiTest, TargetPersonBatchSendsEmbeddingsAndAlwaysLeavesTheWholePhotoFallbackAbsent) {
  EngineFaceClusterApi api(client());
  const TargetPersonBatchOptions options{.enableSaliencyDetection = true, .saliencyThreshold = 0.65f,
                                         .faceQualityThreshold = 0.5f};
  // The three persons have embeddings of two, zero and one values. The empty one still sends a
  // count of 0, so the third person keeps index 2; skipping it would shift the later indices.
  auto stream = api.batchProcessWithTargetPersonsProgress({"/p/a.jpg"}, {{0.5f, -0.25f}, {}, {1.0f}}, 0.55, false,
                                                          options);
  const DispatchedCall call = lastCall();
  EXPECT_EQ(call.functionId, 2);
  // The fallback's slot lies between the saliency threshold 0.65 and the face quality threshold
  // 0.5. It has to be sent as absent, or the engine would take 0.5 for the wrong option.
  const Bytes expected = WireBytes()
                             .count(1).str("/p/a.jpg")
                             .count(3).count(2).f32(0.5f).f32(-0.25f).count(0).count(1).f32(1.0f)
                             .f64(0.55).boolean(false).str(std::to_string(stream.port()))
                             .u8(1).boolean(true).optF32(0.65f)
                             .absent()  // whole-photo fallback
                             .optF32(0.5f);
  EXPECT_EQ(call.arguments, expected);
  expectStreamedProgress(std::move(stream));

  // Without an options argument all four slots are absent, and an empty path list is sent as a
  // bare count of 0.
  auto bare = api.batchProcessWithTargetPersonsProgress({}, {{1.0f}}, 0.55, false);
  EXPECT_EQ(lastCall().arguments, Bytes(WireBytes().count(0).count(1).count(1).f32(1.0f).f64(0.55).boolean(false)
                                            .str(std::to_string(bare.port())).absent().absent().absent().absent()));
  expectStreamedProgress(std::move(bare));
}

TEST_F(EngineFaceClusteringApiTest, PreparedResultsSendTheImageResultsAsTheAppBuiltThem) {
  bridge::ImageFaceResult photo;
  photo.image_path = "/p/合影.jpg";
  photo.faces = {storedFace(10.0f, 30.0f, 1.0f), storedFace(50.0f, 32.0f, 0.8f)};
  // Embeddings run parallel to the faces, one for each in the same order. Opposite signs make a
  // swap visible.
  photo.embeddings = {{0.5f}, {-0.5f}};
  EngineFaceClusterApi api(client());
  auto stream = api.clusterFromPreparedImageResults({photo}, 0.6);
  const DispatchedCall call = lastCall();
  EXPECT_EQ(call.functionId, 11);
  WireBytes expected;
  expected.count(1).str("/p/合影.jpg").count(2);
  // All faces are written before the first embedding; the two lists are not interleaved, and each
  // has its own count.
  writeStoredFace(expected, 10.0f, 30.0f, 1.0f);
  writeStoredFace(expected, 50.0f, 32.0f, 0.8f);
  expected.count(2).count(1).f32(0.5f).count(1).f32(-0.5f);
  expected.absent().absent().absent().absent().absent().absent();  // error, hash, width, height, size, diagnostics
  // The threshold and the port come once, after the whole list of image results.
  expected.f64(0.6).str(std::to_string(stream.port()));
  EXPECT_EQ(call.arguments, Bytes(expected));
  expectStreamedProgress(std::move(stream));
}

// Adds the calls that give one reply instead of a stream. Deriving from the streaming fixture does
// not run its tests again, because each TEST_F belongs only to the fixture it names.
class EngineFaceClusteringPlainCalls : public EngineFaceClusteringApiTest {
 protected:
  std::vector<ApiCallCase> cases() {
    EngineFaceClusterApi api(client());
    // Fills every level of the nested result: totals, one image with two faces, one cluster and
    // the statistics. The bytes below are written by hand from these values, so both must be
    // changed together.
    bridge::ClusterResult full;
    full.success = true;
    full.total_images = 1;
    full.total_faces = 2;
    full.total_clusters = 1;
    bridge::ImageFaceResult photo;
    photo.image_path = "/p/a.jpg";
    photo.faces = {storedFace(1.0f, 20.0f, 0.9f), storedFace(30.0f, 22.0f, 0.7f)};
    photo.embeddings = {{1.0f, 0.0f}, {0.0f, 1.0f}};
    photo.phash = std::vector<uint64_t>{1, 2, 3, 4};
    full.image_results = {photo};
    bridge::FaceCluster person;
    person.cluster_id = 0;
    person.face_indices = {0, 1};
    // The representative is the second face, index 1, so it can't be confused with the cluster id
    // 0 or the face count 2.
    person.representative_face_index = 1;
    person.face_count = 2;
    person.is_isolated = true;
    person.is_noise = false;
    person.target_person_index = 4;
    full.clusters = {person};
    full.stats = {2, 1, 2, 2, 2.0};

    WireBytes fullBytes;
    fullBytes.success().boolean(true).absent().u64(1).u64(2).u64(1);
    fullBytes.count(1).str("/p/a.jpg").count(2);
    writeStoredFace(fullBytes, 1.0f, 20.0f, 0.9f);
    writeStoredFace(fullBytes, 30.0f, 22.0f, 0.7f);
    fullBytes.count(2).count(2).f32(1.0f).f32(0.0f).count(2).f32(0.0f).f32(1.0f);
    // The image's error is absent, then its hash is present with a count of 4 and four u64 values,
    // then come four absent fields. The hash is thus decoded between empty neighbours.
    fullBytes.absent().u8(1).count(4).u64(1).u64(2).u64(3).u64(4).absent().absent().absent().absent();
    // One cluster: id 0, two face indices (0 and 1), representative 1, face count 2, isolated but
    // not noise, and target person 4 behind a presence byte.
    fullBytes.count(1).u64(0).count(2).u64(0).u64(1).u64(1).u64(2).boolean(true).boolean(false).u8(1).u64(4);
    fullBytes.u64(2).u64(1).u64(2).u64(2).f64(2.0);

    // A failed job is not a failed call. The reply starts with the success marker and only the
    // result's own flag is false, so the method must return this value with its error text and not
    // throw.
    bridge::ClusterResult failed;
    failed.error_message = "分片处理异常: 磁盘已满";
    const Bytes failedBytes = WireBytes().success().boolean(false).u8(1).str("分片处理异常: 磁盘已满")
                                  .u64(0).u64(0).u64(0).count(0).count(0).u64(0).u64(0).u64(0).u64(0).f64(0.0);
    return {
        {"cancelAllFaceTasks", FunctionId::cancel_all_face_tasks, {}, WireBytes().success().u64(2), true,
         [api]() mutable { return expectResult(api.cancelAllFaceTasks(), uint64_t{2}); }},
        {"getLastClusterResult of a finished job", FunctionId::get_last_cluster_result, {}, fullBytes, true,
         [api, full]() mutable { return expectResult(api.getLastClusterResult(), full); }},
        {"getLastClusterResult of a failed job", FunctionId::get_last_cluster_result, {}, failedBytes, true,
         [api, failed]() mutable { return expectResult(api.getLastClusterResult(), failed); }},
    };
  }
};

TEST_F(EngineFaceClusteringPlainCalls, EachMethodSendsItsWireLayoutAndDecodesItsReply) {
  for (const auto& c : cases()) expectRoundTrip(fake, c);
}

TEST_F(EngineFaceClusteringPlainCalls, ErrorRepliesCarryTheEngineText) {
  for (const auto& c : cases()) expectErrorReply(fake, c);

  // Here the call itself fails, because the engine has no result to hand over, so the text must
  // arrive as an exception.
  EngineFaceClusterApi api(client());
  auto result = api.getLastClusterResult();
  reply(errorMessage("没有可用的聚类结果"));
  try {
    runUntilDone(std::move(result));
    ADD_FAILURE() << "expected EngineCallException";
  } catch (const EngineCallException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("没有可用的聚类结果"));
  }
}

// A plain test with its own fake engine, so no fixture is set up before the forwarders are tried.
// The empty image list in one of them must be refused like the filled arguments.
TEST(EngineFaceClusteringForwarders, RefuseBeforeTheBridgeIsStarted) {
  FakeEngine fake;
  const ForwarderCase forwarders[] = {
      {"batchProcessWithProgress", [] { (void)EngineApi::batchProcessWithProgress({"/p/a.jpg"}, 0.55, false); }},
      {"batchProcessWithTargetPersonsProgress",
       [] { (void)EngineApi::batchProcessWithTargetPersonsProgress({"/p/a.jpg"}, {{1.0f}}, 0.55, false); }},
      {"clusterFromPreparedImageResults", [] { (void)EngineApi::clusterFromPreparedImageResults({}, 0.6); }},
      {"cancelAllFaceTasks", [] { (void)EngineApi::cancelAllFaceTasks(); }},
      {"getLastClusterResult", [] { (void)EngineApi::getLastClusterResult(); }},
  };
  for (const auto& c : forwarders) expectRefusedBeforeInit(fake, c);
}

}  // namespace
}  // namespace test_support
