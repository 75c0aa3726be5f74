// The progress items of long jobs: the numbers each item carries and the order in which they reach the app.
#include "runtime/progress_items.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "bridge/bridge_reader.h"
#include "bridge/records.h"
#include "support/recording_port.h"

namespace engine {
namespace {

using bridge::ClusterProgress;

// Pins rounding and clamping together: 7 × 0.5 is 3.5 and counts as 4, while 1.2 and -0.3 are cut
// to 1 and 0 before anything is derived from them. A NaN fraction counts as 0, and a total of 0
// keeps its fraction, so 0.7 still gives 70 percent. At UINT64_MAX the full count must come out
// exactly, although a double cannot hold that number.
TEST(ProgressItems, CountAndPercentItemsFromAFraction) {
  struct Case {
    uint64_t total;
    double fraction;
    uint64_t count_current;
    uint64_t percent;
    double progress;
  };
  for (const Case& c : {
           Case{7, 0.5, 4, 50, 0.5},
           Case{7, 1.2, 7, 100, 1.0},
           Case{7, -0.3, 0, 0, 0.0},
           Case{8, 0.125, 1, 13, 0.125},  // 12.5 rounds up
           Case{3, 0.0, 0, 0, 0.0},
           Case{0, 0.7, 0, 70, 0.7},
           Case{UINT64_MAX, 1.0, UINT64_MAX, 100, 1.0},
           Case{5, std::numeric_limits<double>::quiet_NaN(), 0, 0, 0.0},
       }) {
    const ClusterProgress count = count_progress_item("stage", c.total, c.fraction, "m");
    EXPECT_EQ(count, (ClusterProgress{"stage", c.count_current, c.total, c.progress, "m"})) << c.fraction;
    const ClusterProgress percent = percent_progress_item("stage_percent", c.fraction, "m");
    EXPECT_EQ(percent, (ClusterProgress{"stage_percent", c.percent, 100, c.progress, "m"})) << c.fraction;
  }
}

TEST(ProgressItems, PdfExportItem) {
  EXPECT_EQ(pdf_export_progress_item(3, 4, "a.jpg"),
            (ClusterProgress{"image_to_pdf", 3, 4, 0.75, "正在导出 3/4 a.jpg"}));
  // The count may exceed the total: the numbers and the text keep 5/4, and only the progress is
  // capped at 1.0.
  EXPECT_EQ(pdf_export_progress_item(5, 4, "b.png"),
            (ClusterProgress{"image_to_pdf", 5, 4, 1.0, "正在导出 5/4 b.png"}));
  // An empty export counts as finished, with 1.0 in place of a division of 0 by 0.
  EXPECT_EQ(pdf_export_progress_item(0, 0, "c.png"),
            (ClusterProgress{"image_to_pdf", 0, 0, 1.0, "正在导出 0/0 c.png"}));
}

class ProgressEmitTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::RecordingPort::instance().install(); }

  // Posts through a sink that closes at the end, then decodes every item that reached the port.
  template <class Emit>
  std::vector<ClusterProgress> posted(Emit emit) {
    auto& recorder = testing::RecordingPort::instance();
    const int64_t port = recorder.new_port();
    {
      // The sink is the only holder unless emit keeps a copy, so the end of this block posts the
      // close before the messages are read.
      const ProgressSink sink(port);
      emit(sink);
    }
    std::vector<ClusterProgress> items;
    const auto messages = recorder.received(port);
    // The close is a single byte 2 and comes last; the loop below leaves it out and decodes the
    // rest.
    EXPECT_EQ(messages.back().bytes, testing::Bytes{2});
    for (size_t i = 0; i + 1 < messages.size(); ++i) {
      const auto& bytes = messages[i].bytes;
      EXPECT_EQ(bytes.at(0), 0);
      // The record starts after the success byte, which is checked above and is not part of the
      // encoding.
      bridge::BridgeReader reader(std::span<const uint8_t>(bytes).subspan(1), bridge::Direction::engine_to_app);
      items.push_back(bridge::read<ClusterProgress>(reader));
    }
    return items;
  }
};

TEST_F(ProgressEmitTest, EachRoutinePostsItsItemsInOrder) {
  EXPECT_EQ(posted([](const ProgressSink& s) { emit_pdf_export_progress(s, 3, 4, "a.jpg"); }),
            (std::vector<ClusterProgress>{{"image_to_pdf", 3, 4, 0.75, "正在导出 3/4 a.jpg"}}));
  // Only the percent is rounded: 12.5 becomes 13, while the progress field keeps 0.125.
  EXPECT_EQ(posted([](const ProgressSink& s) { emit_super_resolution_progress(s, "放大中", 0.125); }),
            (std::vector<ClusterProgress>{{"super_resolution", 13, 100, 0.125, "放大中"}}));
  // One call gives two items, the count first and then the percent under its own stage name; both
  // carry the unrounded fraction and the same text.
  const std::vector<ClusterProgress> preview = {{"ogp_preview_batch", 4, 7, 0.5, "合成"},
                                                {"ogp_preview_batch_percent", 50, 100, 0.5, "合成"}};
  EXPECT_EQ(posted([](const ProgressSink& s) { emit_ogp_preview_progress(s, 7, "合成", 0.5); }), preview);
  // Takes the total before the sink, yet must post the same two items.
  EXPECT_EQ(posted([](const ProgressSink& s) { emit_ogp_preview_progress_2(7, s, "合成", 0.5); }), preview);
  EXPECT_EQ(posted([](const ProgressSink& s) { emit_ogp_export_batch_progress(7, s, 1.2); }),
            (std::vector<ClusterProgress>{{"ogp_export_batch", 7, 7, 1.0, ""},
                                          {"ogp_export_batch_percent", 100, 100, 1.0, ""}}));
}

}  // namespace
}  // namespace engine
