// Finished rows handed to their consumer in the background: in order, each once, one run at a time, and
// the first failure ending the handing.
#include "super_resolution/sr_finished_rows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace engine {
namespace {

// Rows of 4 pixels, each byte its row's number.
Rgb8Image numbered_rows(uint32_t height) {
  Rgb8Image image{4, height, std::vector<uint8_t>(size_t{height} * 12)};
  for (size_t at = 0; at < image.pixels.size(); ++at) image.pixels[at] = static_cast<uint8_t>(at / 12);
  return image;
}

// A sink that keeps what it is handed, run lengths and rows, and notes a run that starts while another is on.
struct KeepingSink {
  std::vector<uint8_t> rows;
  std::vector<uint32_t> runs;
  std::atomic<bool> inside{false};
  std::atomic<int> overlapping{0};

  SrRowsSink sink(int failing_run = -1) {
    return [this, failing_run](const uint8_t* first, uint32_t count) -> std::expected<void, EngineError> {
      if (inside.exchange(true)) ++overlapping;
      std::this_thread::yield();  // a chance for a second run to start, were the handoff not to wait
      runs.push_back(count);
      rows.insert(rows.end(), first, first + size_t{count} * 12);
      const bool fail = static_cast<int>(runs.size()) - 1 == failing_run;
      inside = false;
      if (fail) return std::unexpected(EngineError{"磁盘已满", {}});
      return {};
    };
  }
};

TEST(FinishedRowsHandoff, HandsEachRowOnceInOrderOneRunAtATime) {
  const Rgb8Image image = numbered_rows(40);
  KeepingSink kept;
  {
    FinishedRowsHandoff handoff(image, kept.sink());
    // Nothing new (0, again 3), runs of 3, 7 and 15, and a figure past the last row, which ends at it.
    for (uint32_t finished : {0u, 3u, 3u, 10u, 25u, 1000u}) ASSERT_TRUE(handoff.hand_over(finished));
    // No wait: going away waits for the last run.
  }
  EXPECT_EQ(kept.runs, (std::vector<uint32_t>{3, 7, 15, 15}));
  EXPECT_EQ(kept.rows, image.pixels);
  EXPECT_EQ(kept.overlapping, 0);
}

TEST(FinishedRowsHandoff, TheFirstFailureComesBackAndEndsTheHanding) {
  const Rgb8Image image = numbered_rows(40);
  KeepingSink kept;
  FinishedRowsHandoff handoff(image, kept.sink(1));
  ASSERT_TRUE(handoff.hand_over(5));
  ASSERT_TRUE(handoff.hand_over(12));  // the run that fails
  const auto refused = handoff.hand_over(30);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "磁盘已满");
  const auto ended = handoff.wait();
  ASSERT_FALSE(ended);
  EXPECT_EQ(ended.error().message, "磁盘已满");
  EXPECT_EQ(kept.runs, (std::vector<uint32_t>{5, 7})) << "nothing handed after the failure";
}

}  // namespace
}  // namespace engine
