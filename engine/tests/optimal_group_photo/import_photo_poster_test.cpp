// A photo's items: the fraction kept within [0, 1], the finished count read or raised, and the two
// adapters the face pipeline posts through.
#include "optimal_group_photo/import_photo_poster.h"

#include <gtest/gtest.h>

#include <atomic>
#include <tuple>
#include <vector>

#include "optimal_group_photo/import_test_support.h"

namespace engine::testing {
namespace {

using PosterItem = std::tuple<std::string, std::string, double, uint32_t>;  // stage, label, fraction, finished

// Checks the path and the batch total of each item here, so that the tuples compared by the test
// need to carry the varying parts alone.
std::vector<PosterItem> posted(const ImportItemLog& log) {
  std::vector<PosterItem> out;
  for (const auto& item : log.items()) {
    EXPECT_EQ(item.image_path, "/raw/a.NEF");
    EXPECT_EQ(item.total, 9u);
    out.emplace_back(item.state, item.label, item.progress, item.finished);
  }
  return out;
}

TEST(ImportPhotoPoster, ItemsCarryTheClampedFractionAndTheFinishedCount) {
  ImportItemLog log;
  // Ordinary items read this counter and leave it at 4. The final item raises it to 5 and already
  // carries the raised value.
  std::atomic<uint32_t> finished{4};
  const ImportPhotoPoster poster(log.sink(), "/raw/a.NEF", 9, finished);
  poster.post_import_item("started", "正在打开照片", -0.5);
  poster.post_import_item("faces", "x", 1.5);
  poster.post_adapter()("faces", "y", 0.3);
  // The report adapter maps its own fraction into the detection share: 0.5 gives 0.1 + 0.2 * 0.5 =
  // 0.2. A fraction of 3.0 is cut to 1 before the mapping; uncut it would give 0.7, which the [0,
  // 1] limit on the item would let through.
  const auto report = poster.report_adapter({.det_start = 0.1, .det_span = 0.2, .face_span = 0.7});
  report("检测", 0.5);
  report("检测", 3.0);
  poster.final("completed", "已完成");
  poster.post_import_item("late", "", 0.2);
  // The tuples compare doubles exactly, so the end of the detection share is written as the sum
  // 0.1 + 0.2, which is not the same double as 0.3.
  EXPECT_EQ(posted(log), (std::vector<PosterItem>{{"started", "正在打开照片", 0.0, 4},
                                                  {"faces", "x", 1.0, 4},
                                                  {"faces", "y", 0.3, 4},
                                                  {"faces", "检测", 0.2, 4},
                                                  {"faces", "检测", 0.1 + 0.2, 4},
                                                  {"completed", "已完成", 1.0, 5},
                                                  {"late", "", 0.2, 5}}));
  EXPECT_EQ(finished.load(), 5u);
}

}  // namespace
}  // namespace engine::testing
