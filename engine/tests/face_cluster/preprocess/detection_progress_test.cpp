// The detection-stage reporter: fraction, photo position, message forms and the suppression of items
// that would tell the app nothing new, read back from the stream's port.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/codec.h"
#include "bridge/records/cluster.h"
#include "face_cluster/preprocess/detection_progress.h"
#include "support/recording_port.h"

namespace engine::testing {
namespace {

class DetectionProgressTest : public ::testing::Test {
 protected:
  void SetUp() override { RecordingPort::instance().install(); }

  std::unique_ptr<DetectionProgress> job(uint64_t photos) {
    port_ = RecordingPort::instance().new_port();
    return std::make_unique<DetectionProgress>(ProgressSink(port_), photos);
  }

  std::vector<bridge::ClusterProgress> items() const {
    std::vector<bridge::ClusterProgress> out;
    for (const auto& m : RecordingPort::instance().received(port_)) {
      if (m.bytes.size() <= 1) continue;  // the close message
      bridge::BridgeReader reader(std::span<const uint8_t>(m.bytes).subspan(1), bridge::Direction::engine_to_app);
      out.push_back(bridge::read<bridge::ClusterProgress>(reader));
    }
    return out;
  }

  int64_t port_ = 0;
};

TEST_F(DetectionProgressTest, FractionAndPhotoPositionFromBothCounters) {
  auto progress = job(4);
  struct Case {
    uint64_t a, b;
    double fraction;
    uint64_t current;
  };
  const Case cases[] = {{0, 0, 0.0, 1},          {1000, 0, 0.85 * 0.55 * 0.25, 1},
                        {2000, 2000, 0.85 * 0.5, 3}, {4000, 4000, 0.85, 4},
                        {9000, 9000, 0.85, 4}};
  for (const Case& c : cases) {
    progress->detection_units = c.a;
    progress->embedding_units = c.b;
    report_detection_progress(*progress);
  }
  const auto posted = items();
  ASSERT_EQ(posted.size(), 4u) << "the last case changes nothing visible";
  for (size_t i = 0; i < posted.size(); ++i) {
    EXPECT_EQ(posted[i].stage, "detecting");
    EXPECT_NEAR(posted[i].progress, cases[i].fraction, 1e-12) << i;
    EXPECT_EQ(posted[i].current, cases[i].current) << i;
    EXPECT_EQ(posted[i].total, 4u);
    EXPECT_EQ(posted[i].message, "正在处理 " + std::to_string(cases[i].current) + " / 4 张");
  }
}

// A one-photo job (the group-photo import) tells the photo's own stages and counts.
TEST_F(DetectionProgressTest, MessageFormsAndTilePositionOfOnePhoto) {
  auto progress = job(1);
  report_detection_progress(*progress, TilePosition{2, 16});
  report_detection_progress(*progress, TilePosition{1, 1});
  report_detection_progress(*progress, std::nullopt, ProgressMessage{"正在加载合影…"});
  report_detection_progress(*progress, std::nullopt, ProgressMessage{"正在评估人脸质量 2/5", 2, 5});
  report_detection_progress(*progress, std::nullopt, ProgressMessage{"正在评估人脸质量 7/5", 7, 5});
  report_detection_progress(*progress, std::nullopt, ProgressMessage{"dropped text", 1, 1});
  const auto posted = items();
  ASSERT_EQ(posted.size(), 6u);
  EXPECT_EQ(posted[0].message, "正在处理 1 / 1 张，2 / 16 分块");
  EXPECT_EQ(posted[1].message, "正在处理 1 / 1 张");
  EXPECT_EQ(posted[2].message, "正在加载合影…");
  EXPECT_EQ(posted[2].current, 1u);
  EXPECT_EQ(posted[2].total, 1u);
  EXPECT_EQ(posted[3].current, 2u);
  EXPECT_EQ(posted[3].total, 5u);
  EXPECT_EQ(posted[4].current, 5u);
  EXPECT_EQ(posted[5].message, "正在处理 1 / 1 张");
}

// Photos worked on side by side post their windows and faces in turn, and a thread may post counters it read
// before another thread's post: the user still sees one count of photos and one bar, both only going forward.
TEST_F(DetectionProgressTest, SeveralPhotosShowOnePhotoCountAndABarThatOnlyGoesForward) {
  auto progress = job(24);
  struct Step {
    uint64_t a, b;
    std::optional<TilePosition> tile;
    std::optional<ProgressMessage> message;
  };
  const std::vector<Step> steps = {
      {10000, 9000, TilePosition{3, 4}, std::nullopt},
      {10200, 9000, std::nullopt, ProgressMessage{"正在评估人脸质量 3/5", 3, 5}},
      {9500, 8000, std::nullopt, std::nullopt},  // read before the posts above
      {10400, 9100, std::nullopt, ProgressMessage{"正在检测人脸位置…"}},
      {10400, 9100, TilePosition{1, 16}, std::nullopt},
      {12500, 11000, std::nullopt, ProgressMessage{"正在对齐人脸 1/2", 1, 2}},
  };
  for (const Step& step : steps) {
    progress->detection_units = step.a;
    progress->embedding_units = step.b;
    report_detection_progress(*progress, step.tile, step.message);
  }
  const auto posted = items();
  ASSERT_EQ(posted.size(), 4u) << "the late counters and the repeated position tell nothing new";
  for (size_t i = 0; i < posted.size(); ++i) {
    EXPECT_EQ(posted[i].total, 24u) << i;
    EXPECT_EQ(posted[i].message, "正在处理 " + std::to_string(posted[i].current) + " / 24 张") << i;
    if (i == 0) continue;
    EXPECT_GE(posted[i].current, posted[i - 1].current) << i;
    EXPECT_GT(posted[i].progress, posted[i - 1].progress) << i;
  }
  EXPECT_EQ(posted.front().current, 10u);
  EXPECT_EQ(posted.back().current, 12u);
}

TEST_F(DetectionProgressTest, RedundantItemsAreDropped) {
  // One unit of A is 0.85 × 0.55 / 100000 of the bar on a job of 100 photos.
  auto big = job(100);
  report_detection_progress(*big);
  report_detection_progress(*big);  // same text, same fraction
  big->detection_units = 8;  // 0.85 × 0.55 × 8 / 100000 = 0.0000374
  report_detection_progress(*big);
  big->detection_units = 22;  // 0.000102850
  report_detection_progress(*big);
  big->detection_units = 0;  // a fall with the same text posts nothing
  report_detection_progress(*big);
  const auto posted = items();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_NEAR(posted[1].progress, 0.85 * 0.55 * 22 / 100000, 1e-12);

  auto one = job(1);
  report_detection_progress(*one, std::nullopt, ProgressMessage{"正在对齐人脸 1/4", 1, 4});
  report_detection_progress(*one, std::nullopt, ProgressMessage{"正在对齐人脸 1/4", 1, 4});
  report_detection_progress(*one, std::nullopt, ProgressMessage{"正在对齐人脸 1/4", 2, 4});
  const auto counted = items();
  ASSERT_EQ(counted.size(), 2u);
  EXPECT_EQ(counted[0].message, "正在对齐人脸 1/4");
  EXPECT_EQ(counted[1].current, 2u);
}

TEST_F(DetectionProgressTest, NoPhotosStillReportsATotalOfOne) {
  auto progress = job(0);
  report_detection_progress(*progress);
  const auto posted = items();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].current, 1u);
  EXPECT_EQ(posted[0].total, 1u);
  EXPECT_EQ(posted[0].progress, 0.0);
}

}  // namespace
}  // namespace engine::testing
