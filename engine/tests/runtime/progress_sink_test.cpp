/*
 * Follows a progress stream from its sink to the recording port that stands in for the app. An
 * added item arrives as a success byte and its encoding, and the stream ends with one closing byte
 * once the last holder is gone. Copies of a sink share one stream, including the knowledge that
 * the app has refused an item.
 */
#include "runtime/progress_sink.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/recording_port.h"

namespace engine::testing {
namespace {

class ProgressSinkTest : public ::testing::Test {
 protected:
  void SetUp() override { recorder().install(); }
  static RecordingPort& recorder() { return RecordingPort::instance(); }
};

TEST_F(ProgressSinkTest, ItemsStartWithTheSuccessByte) {
  const int64_t port = recorder().new_port();
  {
    ProgressSink sink(port);
    sink.add(std::string("abc"));
    sink.add(uint32_t{7});
  }
  const auto messages = recorder().received(port);
  ASSERT_EQ(messages.size(), 3u);
  // After the success byte come the string's length, 3, as four little-endian bytes, and then its
  // characters.
  EXPECT_EQ(messages[0].bytes, (Bytes{0, 3, 0, 0, 0, 'a', 'b', 'c'}));
  EXPECT_EQ(messages[1].bytes, (Bytes{0, 7, 0, 0, 0}));
  EXPECT_EQ(messages[2].bytes, (Bytes{2}));
}

TEST_F(ProgressSinkTest, AStreamCountsAsGivenUpForEveryCopyOnceTheAppRefusesAnItem) {
  const int64_t port = recorder().new_port();
  ProgressSink sink(port);
  const ProgressSink copy = sink;
  sink.add(uint32_t{1});
  EXPECT_FALSE(sink.given_up()) << "a taken item";
  recorder().set_refusing(true);
  EXPECT_FALSE(copy.given_up()) << "known only from a refused item";
  copy.add(uint32_t{2});
  EXPECT_TRUE(sink.given_up());
  EXPECT_TRUE(copy.given_up());
  // The port takes messages again from here, but the stream's mark must stay set.
  recorder().set_refusing(false);
  sink.add(uint32_t{3});
  EXPECT_TRUE(sink.given_up()) << "a closed port does not open again";
}

TEST_F(ProgressSinkTest, TheLastOfManyHoldersClosesTheStreamOnce) {
  const int64_t port = recorder().new_port();
  auto closes = [&] {
    size_t count = 0;
    for (const auto& m : recorder().received(port)) count += m.bytes == Bytes{2};
    return count;
  };
  // Declared outside the block, so this copy outlives the other holders and alone keeps the stream
  // open.
  std::optional<ProgressSink> kept;
  {
    ProgressSink sink(port);
    kept = sink;
    std::vector<std::jthread> threads;
    for (uint32_t t = 0; t < 4; ++t) {
      threads.emplace_back([copy = sink, t] {
        for (uint32_t i = 0; i < 25; ++i) copy.add(t * 100 + i);
      });
    }
    // A moved-from sink must not count as a holder when it is destroyed, or the closes would no
    // longer match the holders.
    ProgressSink moved = std::move(sink);
    ProgressSink copied = moved;
  }  // the threads are joined and their copies gone
  EXPECT_EQ(closes(), 0u) << "closed while a holder remains";
  kept.reset();
  const auto messages = recorder().received(port);
  // 4 threads × 25 items are 100 messages, plus one close.
  ASSERT_EQ(messages.size(), 101u);
  EXPECT_EQ(closes(), 1u);
  EXPECT_EQ(messages.back().bytes, Bytes{2});
}

TEST_F(ProgressSinkTest, ItemsTheAppDoesNotTakeAreDropped) {
  const int64_t port = recorder().new_port();
  recorder().set_refusing(true);
  {
    ProgressSink sink(port);
    sink.add(uint32_t{1});
  }
  EXPECT_EQ(recorder().refused_count(), 2u);  // the item and the close
  recorder().install();
  EXPECT_TRUE(recorder().received(port).empty());
}

}  // namespace
}  // namespace engine::testing
