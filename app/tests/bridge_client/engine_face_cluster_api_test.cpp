// Face avatar calls: wire layout, reply decoding, the avatar batch stream, forwarders before the bridge
// is started.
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

using bridge::FaceAvatarBatchItem;
using bridge::FaceAvatarBatchProgress;
using bridge::FunctionId;
using AvatarProgressItems = std::vector<FaceAvatarBatchProgress>;

const Bytes kAvatar{0xFF, 0xD8, 0x01, 0x02, 0xFF, 0xD9};
const bridge::FaceBox kBox{120.5f, 80.0f, 64.25f, 70.0f};
// All ten values differ, so any two coordinates that change places alter the bytes.
const FaceAvatarLandmarks kAllLandmarks{140.0f, 100.0f, 170.0f, 101.5f, 155.0f, 120.0f, 142.0f, 135.0f, 168.0f, 136.0f};

// Each coordinate is optional by itself; there is no single flag for the whole set. A present one
// takes a presence byte and four value bytes, so a full set is 50 bytes. The order is left eye,
// right eye, nose, left mouth corner, right mouth corner, x before y.
WireBytes& writeLandmarks(WireBytes& wire, const FaceAvatarLandmarks& l) {
  for (auto coordinate : {l.leftEyeX, l.leftEyeY, l.rightEyeX, l.rightEyeY, l.noseX, l.noseY, l.leftMouthX,
                          l.leftMouthY, l.rightMouthX, l.rightMouthY}) {
    wire.optF32(coordinate);
  }
  return wire;
}

// The box is always kBox, so callers must pass the same box to the api. The closing 256 is the
// output size, which the client has to supply because none of the single-avatar calls in cases()
// passes one.
Bytes avatarArguments(const std::string& path, const FaceAvatarLandmarks& landmarks) {
  WireBytes wire;
  wire.str(path).f32(kBox.x).f32(kBox.y).f32(kBox.width).f32(kBox.height);
  return writeLandmarks(wire, landmarks).optU32(256);
}

class EngineFaceClusterApiTest : public BridgeClientTest {
 protected:
  // Rows are built afresh for each test. What a lambda needs later is captured by value, apart
  // from the namespace-level constants, which need no capture.
  std::vector<ApiCallCase> cases() {
    EngineFaceClusterApi api(client());
    // Only the first four coordinates are set, so the expected bytes hold four present values and
    // then six absent ones. A client that treated landmarks as all or nothing would fail here.
    const FaceAvatarLandmarks eyesOnly{.leftEyeX = 1.5f, .leftEyeY = 2.5f, .rightEyeX = 3.5f, .rightEyeY = 4.5f};
    // Written out byte by byte instead of through writeLandmarks and optU32, so the encoding of
    // absent and present optionals is also checked without those helpers.
    const Bytes noLandmarks = WireBytes()
                                  .str("/p/合影.jpg")
                                  .f32(kBox.x).f32(kBox.y).f32(kBox.width).f32(kBox.height)
                                  .u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0)
                                  .u8(1).u32(256);
    return {
        {"extractFaceAvatar of a face without landmarks", FunctionId::extract_face_avatar, noLandmarks,
         WireBytes().success().bytes(kAvatar), true,
         [api]() mutable {
           // Leaving out the landmarks argument must still send ten absent markers, or the engine
           // would read the output size from the wrong position.
           return expectResult(api.extractFaceAvatar(QStringLiteral("/p/合影.jpg"), kBox), asQByteArray(kAvatar));
         }},
        {"extractFaceAvatar with all ten coordinates", FunctionId::extract_face_avatar,
         avatarArguments("/p/a.jpg", kAllLandmarks), WireBytes().success().bytes(kAvatar), true,
         [api]() mutable {
           return expectResult(api.extractFaceAvatar("/p/a.jpg", kBox, kAllLandmarks), asQByteArray(kAvatar));
         }},
        {"extractFaceAvatar keeps each coordinate in its place", FunctionId::extract_face_avatar,
         avatarArguments("/p/a.jpg", eyesOnly), WireBytes().success().bytes(kAvatar), true,
         [api, eyesOnly]() mutable {
           return expectResult(api.extractFaceAvatar("/p/a.jpg", kBox, eyesOnly), asQByteArray(kAvatar));
         }},
        {"getLastFaceAvatarBatchResult keeps order and failed entries", FunctionId::get_last_face_avatar_batch_result,
         {}, WireBytes().success().count(3).bytes(kAvatar).bytes({}).bytes({0xFF, 0xD8, 0xFF, 0xD9}), true,
         [api]() mutable {
           // The empty middle entry stands for a face that failed. It must stay in the list as an
           // empty array: if it were dropped, the third avatar would move from index 2 to index 1
           // and be matched to the wrong face.
           return expectResult(api.getLastFaceAvatarBatchResult(),
                               QList<QByteArray>{asQByteArray(kAvatar), QByteArray(),
                                                 asQByteArray({0xFF, 0xD8, 0xFF, 0xD9})});
         }},
    };
  }
};

TEST_F(EngineFaceClusterApiTest, EachMethodSendsItsWireLayoutAndDecodesItsReply) {
  for (const auto& c : cases()) expectRoundTrip(fake, c);
}

TEST_F(EngineFaceClusterApiTest, ErrorRepliesCarryTheEngineText) {
  for (const auto& c : cases()) expectErrorReply(fake, c);

  // Besides the shared error cases, this checks a message in Chinese on a call that normally
  // returns a list.
  EngineFaceClusterApi api(client());
  auto avatars = api.getLastFaceAvatarBatchResult();
  reply(errorMessage("无批量裁头像结果"));
  try {
    runUntilDone(std::move(avatars));
    ADD_FAILURE() << "expected EngineCallException";
  } catch (const EngineCallException& e) {
    EXPECT_EQ(e.message(), QStringLiteral("无批量裁头像结果"));
  }
}

TEST_F(EngineFaceClusterApiTest, AvatarBatchSendsItsItemsAndFlagsThenStreamsProgressToTheEnd) {
  // The ten landmark values repeat those of kAllLandmarks, because the expected bytes below are
  // written from that constant. Change both together.
  FaceAvatarBatchItem withLandmarks{"/p/一.jpg", kBox.x, kBox.y, kBox.width, kBox.height,
                                    140.0f, 100.0f, 170.0f, 101.5f, 155.0f, 120.0f, 142.0f, 135.0f, 168.0f, 136.0f,
                                    512u};
  // Only the path, box and output size are filled in, so the landmarks keep their unset defaults
  // and must go out as absent.
  FaceAvatarBatchItem bare;
  bare.image_path = "/p/二.jpg";
  bare.x = 1;
  bare.y = 2;
  bare.width = 30;
  bare.height = 40;
  bare.output_size = 512u;
  // Running both values shows that the argument reaches the second of the two flags, while the
  // first stays false either way.
  for (const bool wideCrop : {true, false}) {
    SCOPED_TRACE(wideCrop ? "wide crop" : "cover crop");
    EngineFaceClusterApi api(client());
    auto stream = api.extractFaceAvatarsBatch({withLandmarks, bare}, wideCrop);
    const DispatchedCall call = lastCall();
    EXPECT_EQ(call.functionId, 30);
    EXPECT_NE(call.replyPort, stream.port());

    WireBytes expected;
    expected.count(2).str("/p/一.jpg").f32(kBox.x).f32(kBox.y).f32(kBox.width).f32(kBox.height);
    writeLandmarks(expected, kAllLandmarks).optU32(512);
    expected.str("/p/二.jpg").f32(1).f32(2).f32(30).f32(40);
    // Empty landmarks still write their ten absent markers, so both items have the same field
    // order.
    writeLandmarks(expected, {}).optU32(512);
    // The flags and the stream's port follow the whole item list. The port is known only after the
    // call, so these bytes have to be built in each pass.
    expected.boolean(false).boolean(wideCrop).str(std::to_string(stream.port()));
    EXPECT_EQ(call.arguments, Bytes(expected));

    ASSERT_TRUE(fake.post(stream.port(), successMessage(FaceAvatarBatchProgress{1, 2})));
    ASSERT_TRUE(fake.post(stream.port(), successMessage(FaceAvatarBatchProgress{2, 2})));
    ASSERT_TRUE(fake.post(stream.port(), closeMessage()));
    // The stream is read to its end before the job's reply is posted, so here the close message
    // alone must end it.
    EXPECT_EQ(runUntilDone(readToEnd(stream)), (AvatarProgressItems{{1, 2}, {2, 2}}));

    ASSERT_TRUE(fake.post(call.replyPort, successMessage()));  // the job's own reply, which nobody reads
    // Delivers the queued reply now, while this pass's stream and api still exist, instead of
    // leaving it for a later pass.
    QCoreApplication::sendPostedEvents();
  }
}

// A default-built batch item is enough here, since the call is expected to be refused before its
// content matters.
TEST_F(EngineFaceClusterApiTest, ForwardersRefuseBeforeTheBridgeIsStarted) {
  const ForwarderCase forwarders[] = {
      {"extractFaceAvatar", [] { (void)EngineApi::extractFaceAvatar("/p/a.jpg", kBox); }},
      {"extractFaceAvatarsBatch", [] { (void)EngineApi::extractFaceAvatarsBatch({FaceAvatarBatchItem{}}, true); }},
      {"getLastFaceAvatarBatchResult", [] { (void)EngineApi::getLastFaceAvatarBatchResult(); }},
  };
  for (const auto& c : forwarders) expectRefusedBeforeInit(fake, c);
}

}  // namespace
}  // namespace test_support
