// Bridge functions 25 and 118 through engine_dispatch: the progress stream, the held JPEG and how a
// failed run leaves it.
#include <gtest/gtest.h>

#include <span>
#include <utility>
#include <vector>

#include "bridge/bridge_reader.h"
#include "bridge/codec.h"
#include "bridge/engine_exports.h"
#include "bridge/function_ids.h"
#include "long_jigsaw/jigsaw_photos.h"
#include "long_jigsaw/long_jigsaw_bridge_functions.h"
#include "support/bridge_call.h"
#include "support/call_buffer.h"
#include "support/recording_port.h"

namespace engine {
namespace {

using bridge::ClusterProgress;
using bridge::FunctionId;
using bridge::LongJigsawExportItem;

// The first byte of a reply or stream message, as these tests read it: 0 stands before a result, 1
// before an error text, and 2 is the whole of a stream's closing message.
constexpr uint8_t kSuccess = 0;
constexpr uint8_t kFailure = 1;
constexpr uint8_t kStreamClosed = 2;
// The export's mode argument: 1 stacks the photos, 2 sets them side by side.
constexpr uint32_t kVertical = 1;
constexpr uint32_t kHorizontal = 2;

// A total of 0 is reported as 1, which keeps the fraction at 0 / 1 instead of 0 / 0. With 3 of 2
// merged the fraction stops at 1.0, while the counts and the text still say 3 and 2.
TEST(JigsawExportProgressItem, CountsMergedTilesAgainstAtLeastOne) {
  struct Case {
    uint64_t merged;
    uint64_t total;
    ClusterProgress expected;
  };
  const Case cases[] = {
      {1, 4, {"jigsaw_export", 1, 4, 0.25, "正在合并图片 1/4"}},
      {4, 4, {"jigsaw_export", 4, 4, 1.0, "正在合并图片 4/4"}},
      {0, 0, {"jigsaw_export", 0, 1, 0.0, "正在合并图片 0/1"}},
      {3, 2, {"jigsaw_export", 3, 2, 1.0, "正在合并图片 3/2"}},
  };
  for (const Case& c : cases) EXPECT_EQ(jigsaw_export_progress_item(c.merged, c.total), c.expected);
}

// The held JPEG belongs to the process and not to a test, so each test starts by emptying it.
class LongJigsawBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    // Installed before the loop below, which already makes bridge calls.
    testing::RecordingPort::instance().install();
    // Leftovers of earlier tests in this process would hide an empty slot.
    while (reply_kind(take()) == kSuccess) {
    }
  }

  // Dispatches id 25; returns its reply and the stream's messages, the close last.
  std::pair<testing::Bytes, std::vector<testing::Received>> export_jigsaw(
      const std::vector<LongJigsawExportItem>& items, uint32_t mode, size_t stream_messages) {
    // Two ports keep the reply apart from the stream. `stream_messages` includes the close, so n
    // merged photos need n + 1.
    auto& recorder = testing::RecordingPort::instance();
    const int64_t port = recorder.new_port();
    const int64_t stream = recorder.new_port();
    // The arguments are encoded one after another without names, so their order and exact types
    // have to match what the bridge function reads.
    const testing::CallBuffer buffer = testing::call_buffer(
        testing::encode_arguments(items, mode, 10.0f, 5.0f, 0.0f, 0xFF202020u, std::optional<uint32_t>(120),
                                  uint8_t{95}, true, bridge::StreamPort{stream}));
    engine_dispatch(bridge::to_int(FunctionId::export_long_jigsaw_jpeg_with_progress), port, buffer.data,
                    buffer.alloc_len, buffer.data_len);
    testing::Bytes reply = recorder.wait_for(port, 1).at(0).bytes;
    return {std::move(reply), recorder.wait_for(stream, stream_messages)};
  }

  static testing::Bytes take() { return testing::call(FunctionId::take_long_jigsaw_export_result); }
  static uint8_t reply_kind(const testing::Bytes& reply) { return reply.at(0); }

  // Skips the kind byte and decodes the rest. A wrong kind is recorded as a failure but does not
  // stop the decoding.
  static ClusterProgress item_of(const testing::Bytes& message) {
    EXPECT_EQ(message.at(0), kSuccess);
    bridge::BridgeReader reader(std::span<const uint8_t>(message).subspan(1), bridge::Direction::engine_to_app);
    return bridge::read<ClusterProgress>(reader);
  }

  // Landscape photos of 30 × 20 whose red rises by 40 from one to the next: 0, 40, 80.
  std::vector<LongJigsawExportItem> photos(size_t count) {
    std::vector<LongJigsawExportItem> items;
    for (size_t i = 0; i < count; ++i) {
      items.push_back(testing::png_item(folder_, "p" + std::to_string(i) + ".png",
                                        testing::solid_image(30, 20, {static_cast<uint8_t>(40 * i), 90, 200})));
    }
    return items;
  }

  // A member, so the photo files are there for each export a test makes.
  testing::TempFolder folder_;
};

// Follows one export from start to end: a bare success reply, one progress message per photo and
// then the close, and the JPEG handed out by a separate call.
TEST_F(LongJigsawBridge, ExportStreamsProgressAndHoldsTheJpegForOneTake) {
  const auto [reply, stream] = export_jigsaw(photos(2), kVertical, 3);
  EXPECT_EQ(reply, testing::Bytes{kSuccess}) << "the JPEG is held, not returned";
  ASSERT_EQ(stream.size(), 3u);
  EXPECT_EQ(item_of(stream[0].bytes), (ClusterProgress{"jigsaw_export", 1, 2, 0.5, "正在合并图片 1/2"}));
  EXPECT_EQ(item_of(stream[1].bytes), (ClusterProgress{"jigsaw_export", 2, 2, 1.0, "正在合并图片 2/2"}));
  EXPECT_EQ(stream[2].bytes, testing::Bytes{kStreamClosed});

  const auto jpeg = testing::result_of<std::vector<uint8_t>>(take());
  // The tile width is 120 − 2 × 2 = 116 and its height 116 × 20 / 30 = 77.3, cut to 77. The canvas
  // is then 4 + 154 + 1 = 159 tall.
  const Rgb8Image image = testing::tj_decode(jpeg);
  // Base 120, border 2 and gap 1: two 116 × 77 tiles.
  EXPECT_EQ(image.width, 120u);
  EXPECT_EQ(image.height, 4u + 2 * 77 + 1);

  // The first take emptied the slot, so the second gets an error and not the same JPEG again.
  const testing::Bytes again = take();
  EXPECT_EQ(reply_kind(again), kFailure);
  EXPECT_EQ(testing::text_of(again), "no long jigsaw export result available");
}

// There is one slot and no queue: the second export overwrites the first, and a single take leaves
// nothing behind.
TEST_F(LongJigsawBridge, ANewExportReplacesAnUntakenOne) {
  ASSERT_EQ(export_jigsaw(photos(1), kVertical, 2).first, testing::Bytes{kSuccess});
  ASSERT_EQ(export_jigsaw(photos(3), kHorizontal, 4).first, testing::Bytes{kSuccess});
  const Rgb8Image image = testing::tj_decode(testing::result_of<std::vector<uint8_t>>(take()));
  EXPECT_EQ(image.height, 120u) << "the horizontal export's";
  // Each photo is 116 high and so 174 wide; three of them with gaps and border come to about 528,
  // far more than the height of 120.
  EXPECT_GT(image.width, image.height);
  EXPECT_EQ(reply_kind(take()), kFailure);
}

TEST_F(LongJigsawBridge, AFailedExportLeavesTheHeldJpegAsItWas) {
  ASSERT_EQ(export_jigsaw(photos(2), kVertical, 3).first, testing::Bytes{kSuccess});
  // With no photos there is no progress to send, so the close is the one message on the stream.
  const auto [reply, stream] = export_jigsaw({}, kVertical, 1);
  EXPECT_EQ(reply_kind(reply), kFailure);
  EXPECT_EQ(testing::text_of(reply), "没有可导出的图片");
  EXPECT_EQ(stream.at(0).bytes, testing::Bytes{kStreamClosed});

  // 159 is the height of two stacked photos, as worked out for the first export test, so the
  // failed run neither cleared nor replaced what was held.
  const Rgb8Image image = testing::tj_decode(testing::result_of<std::vector<uint8_t>>(take()));
  EXPECT_EQ(image.height, 159u) << "the first export's";
}

// Relies on SetUp having drained the slot, whichever tests ran before in this process.
TEST_F(LongJigsawBridge, TakeWithNothingHeldFails) {
  const testing::Bytes reply = take();
  EXPECT_EQ(reply_kind(reply), kFailure);
  EXPECT_EQ(testing::text_of(reply), "no long jigsaw export result available");
}

}  // namespace
}  // namespace engine
