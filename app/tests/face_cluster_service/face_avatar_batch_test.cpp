// The avatar batch against the fake engine: items and flags reach the engine unchanged, progress reaches
// the callback, the crops come back in item order, and a wrong crop count or an engine error fails.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "face_cluster_service/fc_engine_fixture.h"
#include "service/native/face_avatar_batch.h"
#include <bridge/records/progress.h>

namespace test_support {
namespace {

using bridge::FaceAvatarBatchItem;
using bridge::FaceAvatarBatchProgress;
using bridge::FunctionId;

// Builds the same items for the same count, so a test can call it once for the request and again
// for the expected bytes. x grows by 10 per item, which exposes a changed order: item 2 has x =
// 20.
std::vector<FaceAvatarBatchItem> items(int count) {
  std::vector<FaceAvatarBatchItem> result;
  for (int i = 0; i < count; ++i) {
    FaceAvatarBatchItem item;
    item.image_path = "/p/合影" + std::to_string(i) + ".jpg";
    item.x = 10.0f * static_cast<float>(i);
    item.y = 5;
    item.width = 40;
    item.height = 48;
    // Only the first item gets landmark values, and only two of them, so the request mixes set and
    // unset fields both within one item and between items.
    if (i == 0) {
      item.left_eye_x = 12;
      item.right_mouth_y = 30.5f;
    }
    item.output_size = 512;
    result.push_back(item);
  }
  return result;
}

// Gives the argument bytes that must precede the progress port. The port is chosen during the
// call, so it cannot be part of the expectation; progressPortAfter reads it from behind this
// prefix.
Bytes batchPrefix(const std::vector<FaceAvatarBatchItem>& sent, bool wideCrop) {
  bridge::BridgeWriter writer(bridge::Direction::app_to_engine);
  bridge::write(writer, sent);
  bridge::write(writer, false);  // the client's own flag
  bridge::write(writer, wideCrop);
  return {writer.bytes().begin(), writer.bytes().end()};
}

// Encodes the engine's reply to the fetch: success, the crop count, then the crops. The third byte
// of each crop is its index, which lets a test recognise every crop by content.
Bytes crops(int count) {
  WireBytes reply;
  reply.success().count(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) reply.bytes({0xFF, 0xD8, static_cast<uint8_t>(i), 0xFF, 0xD9});
  return reply;
}

class FaceAvatarBatchTest : public FcEngineTest {
 protected:
  FaceAvatarBatchOptions options(std::vector<std::pair<int, int>>* seen = nullptr) {
    FaceAvatarBatchOptions result;
    result.client = &client();
    // Captures the pointer, not the vector, so the caller's vector has to live until the batch has
    // ended. Without a vector onProgress stays unset, which the batch treats as a case of its own.
    if (seen != nullptr) result.onProgress = [seen](int done, int total) { seen->emplace_back(done, total); };
    return result;
  }
};

// An empty batch finishes without any reply from the fake, so it must return before it opens a
// stream.
TEST_F(FaceAvatarBatchTest, NoItemsGiveNoCropsAndStartNoJob) {
  EXPECT_TRUE(runUntilDone(extractFaceAvatarsBatch({}, true, options())).isEmpty());
  EXPECT_TRUE(fake.dispatched.empty());
}

TEST_F(FaceAvatarBatchTest, SendsItemsAndCropFlagThenReportsProgressAndReturnsCropsInOrder) {
  for (const bool wideCrop : {true, false}) {
    SCOPED_TRACE(wideCrop ? "wide crop" : "cover crop");
    // The fake keeps the calls of the first pass, so the second one has to count from here.
    const size_t callsBefore = fake.dispatched.size();
    std::vector<std::pair<int, int>> seen;
    auto avatars = extractFaceAvatarsBatch(items(3), wideCrop, options(&seen));
    EXPECT_EQ(lastCall().functionId, bridge::to_int(FunctionId::extract_face_avatars_batch));
    const int64_t port = progressPortAfter(lastCall(), batchPrefix(items(3), wideCrop));
    ASSERT_TRUE(fake.post(port, successMessage(FaceAvatarBatchProgress{1, 3})));
    ASSERT_TRUE(fake.post(port, successMessage(FaceAvatarBatchProgress{3, 3})));
    // The end of the stream, not the 3 of 3 item before it, tells the batch to fetch the crops.
    ASSERT_TRUE(fake.post(port, closeMessage()));
    // Two calls per batch: the one that starts it and the one that fetches its result.
    pumpUntilDispatched(callsBefore + 2);
    EXPECT_EQ(lastCall().functionId, bridge::to_int(FunctionId::get_last_face_avatar_batch_result));
    // Checked before the crops are sent, which shows that progress arrives while the batch is
    // still running.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 3}, {3, 3}}));
    reply(crops(3));
    const QList<QByteArray> result = runUntilDone(std::move(avatars));
    ASSERT_EQ(result.size(), 3);
    // For crop 1 the byte at index 2 must be 1; any reordering shows up here, which the size alone
    // would not reveal.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(result[i].at(2), char(i)) << "crop " << i << " out of place";
  }
}

TEST_F(FaceAvatarBatchTest, WithoutProgressCallbackTheStreamIsDrainedWithoutPauses) {
  auto avatars = extractFaceAvatarsBatch(items(2), true, options());
  const int64_t port = progressPortAfter(lastCall(), batchPrefix(items(2), true));
  ASSERT_TRUE(fake.post(port, successMessage(FaceAvatarBatchProgress{1, 2})));
  ASSERT_TRUE(fake.post(port, successMessage(FaceAvatarBatchProgress{2, 2})));
  ASSERT_TRUE(fake.post(port, closeMessage()));
  QCoreApplication::sendPostedEvents();  // delivery alone, no timers: nothing waits for the UI loop
  // The fetch must already be out after this single delivery. A batch that paused between progress
  // items would still stand at one call.
  ASSERT_EQ(fake.dispatched.size(), 2u);
  reply(crops(2));
  EXPECT_EQ(runUntilDone(std::move(avatars)).size(), 2);
}

// Covers one crop too few and one too many, so a check for missing crops alone would not be
// enough.
TEST_F(FaceAvatarBatchTest, ACropCountOtherThanTheItemCountFails) {
  struct Case {
    int items;
    int crops;
    const char* message;
  };
  for (const Case c : {Case{5, 4, "头像批量数量异常: 期望 5 实际 4"}, Case{1, 2, "头像批量数量异常: 期望 1 实际 2"}}) {
    SCOPED_TRACE(c.message);
    const size_t callsBefore = fake.dispatched.size();
    auto avatars = extractFaceAvatarsBatch(items(c.items), true, options());
    const int64_t port = progressPortAfter(lastCall(), batchPrefix(items(c.items), true));
    ASSERT_TRUE(fake.post(port, closeMessage()));
    pumpUntilDispatched(callsBefore + 2);
    reply(crops(c.crops));
    // Written as try and catch because the message is compared too; ADD_FAILURE reports the case
    // in which nothing is thrown.
    try {
      runUntilDone(std::move(avatars));
      ADD_FAILURE() << "a wrong crop count was accepted";
    } catch (const FaceAvatarBatchCountError& error) {
      EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
    }
  }
}

TEST_F(FaceAvatarBatchTest, AnEngineErrorOnTheStreamFailsAndReleasesTheStream) {
  std::vector<std::pair<int, int>> seen;
  auto avatars = extractFaceAvatarsBatch(items(2), true, options(&seen));
  const int64_t port = progressPortAfter(lastCall(), batchPrefix(items(2), true));
  ASSERT_TRUE(fake.post(port, errorMessage("头像裁剪失败")));
  expectEngineError(std::move(avatars), QStringLiteral("头像裁剪失败"));
  // A refused post means that the port no longer has a listener, so the batch has let go of its
  // stream.
  EXPECT_FALSE(fake.post(port, successMessage(FaceAvatarBatchProgress{1, 2})));
  EXPECT_EQ(fake.dispatched.size(), 1u) << "crops were fetched after a failed batch";
  EXPECT_TRUE(seen.empty());
}

// An exception from the caller's callback must come out of the task with its own type and must not
// leave the stream open behind it.
TEST_F(FaceAvatarBatchTest, AFailingProgressCallbackEndsTheBatchAndReleasesTheStream) {
  FaceAvatarBatchOptions throwing = options();
  throwing.onProgress = [](int, int) { throw std::runtime_error("进度显示失败"); };
  auto avatars = extractFaceAvatarsBatch(items(2), true, std::move(throwing));
  const int64_t port = progressPortAfter(lastCall(), batchPrefix(items(2), true));
  ASSERT_TRUE(fake.post(port, successMessage(FaceAvatarBatchProgress{1, 2})));
  EXPECT_THROW(runUntilDone(std::move(avatars)), std::runtime_error);
  EXPECT_FALSE(fake.post(port, successMessage(FaceAvatarBatchProgress{2, 2})));
  // Only the start of the batch was sent; the crops are not fetched once the callback has failed.
  EXPECT_EQ(fake.dispatched.size(), 1u);
}

}  // namespace
}  // namespace test_support
