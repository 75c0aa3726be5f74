// The item each face of an import photo posts as it ends: its label and a fraction that never passes 0.99.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "optimal_group_photo/face_progress.h"

namespace engine::testing {
namespace {

// The done number is padded with spaces to the width of the count, so 7 of 100 gets two spaces and
// the label keeps its length while counting up.
TEST(FaceProgress, LabelAlignsDoneToTheDigitsOfTheCount) {
  const struct {
    uint64_t done;
    uint64_t count;
    const char* label;
  } cases[] = {
      {1, 3, "已处理1/3张人脸"},    {3, 3, "已处理3/3张人脸"},      {3, 12, "已处理 3/12张人脸"},
      {12, 12, "已处理12/12张人脸"}, {7, 100, "已处理  7/100张人脸"}, {0, 0, "已处理0/0张人脸"},
  };
  for (const auto& c : cases) EXPECT_EQ(face_progress_label(c.done, c.count), c.label) << c.done << "/" << c.count;
}

// The fraction is 0.99 · (first + second + third · done / count), kept within 0 and 0.99. Row one
// gives 0.1 + 0.2 + 0.4 · 1/2 = 0.5. A sum of 1.5 stops at 0.99 and a sum of −0.3 at 0.
TEST(FaceProgress, FractionTable) {
  const struct {
    FaceProgressRange range;
    uint64_t done;
    uint64_t count;
    double fraction;
  } cases[] = {
      {{0.1, 0.2, 0.4}, 1, 2, 0.99 * 0.5},
      {{0.1, 0.2, 0.4}, 2, 2, 0.99 * 0.7},
      {{0.1, 0.2, 0.4}, 5, 0, 0.99 * 0.3},  // no faces: the face term is left out
      {{0.5, 0.25, 0.25}, 4, 4, 0.99},      // the whole range still stops at 0.99
      {{0.5, 0.5, 0.5}, 1, 1, 0.99},
      {{-0.5, 0.1, 0.1}, 1, 1, 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(face_progress_fraction(c.range, c.done, c.count), c.fraction) << c.done << "/" << c.count;
  }
}

TEST(FaceProgress, TickerPostsOneFacesItemPerFace) {
  std::vector<std::tuple<std::string, std::string, double>> items;
  // The callback receives views, and storing them as std::string keeps the texts valid after it
  // returns.
  FaceProgressTicker ticker(
      [&](std::string_view stage, std::string_view label, double f) { items.emplace_back(stage, label, f); },
      FaceProgressRange{0.5, 0.25, 0.25}, 3);
  for (int i = 0; i < 3; ++i) ticker.tick();
  EXPECT_EQ(ticker.faces_done(), 3u);
  ASSERT_EQ(items.size(), 3u);
  const char* labels[] = {"已处理1/3张人脸", "已处理2/3张人脸", "已处理3/3张人脸"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(std::get<0>(items[i]), "faces");
    EXPECT_EQ(std::get<1>(items[i]), labels[i]);
    EXPECT_LE(std::get<2>(items[i]), 0.99);
  }
  // The last tick gives 0.5 + 0.25 + 0.25 · 3/3 = 1, hence exactly the ceiling.
  EXPECT_DOUBLE_EQ(std::get<2>(items[2]), 0.99);
  EXPECT_LT(std::get<2>(items[0]), std::get<2>(items[1]));
}

}  // namespace
}  // namespace engine::testing
