// The long image: its layout (base, border, gaps, the 65500 limit, the fit scale, unknown sizes), the real
// size stored back, and the export through a scripted engine stream (arguments, progress, the job's own
// error, a cancelled save, a dialog closed during the export).
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "jigsaw/data/jigsaw_long_layout.h"
#include "jigsaw_controller_fixture.h"
#include "run_until_done.h"

namespace {

using test_support::runUntilDone;

// Gives photo i the path /p/i.jpg and the i-th size, so photos and imageSizes stay the same
// length; std::nullopt stands for a photo of unknown size. Type 1 stacks the photos vertically,
// type 2 sets them side by side.
JigsawToolState longStrip(int longImageType, QList<std::optional<QSize>> sizes) {
  JigsawToolState state;
  state.longImageType = longImageType;
  for (qsizetype i = 0; i < sizes.size(); ++i) state.photos.append(QStringLiteral("/p/%1.jpg").arg(i));
  state.imageSizes = sizes;
  return state;
}

TEST(JigsawLongLayoutTest, EdgeCasesOfBaseBorderAndTheLongestSide) {
  struct Case {
    const char* name;
    int type;
    QList<std::optional<QSize>> sizes;
    int longImageWidth, longImageHeight;
    double base;
    QSize real;
  };
  // Still fits: at base 4000 border and gap are 120, which leaves 3760 inside, so each 3:2 photo
  // is 5640 long and the strip is 240 + 10 × 5640 + 9 × 120 = 57720, under 65500.
  const QList<std::optional<QSize>> ten(10, QSize(6000, 4000));
  // Two photos more reach 240 + 12 × 5640 + 11 × 120 = 69240 at base 4000, over the limit. Scaling
  // the base by 65500 / 69240 gives 3783.9, cut to 3783, and the strip laid out from that base is
  // 65489 long.
  const QList<std::optional<QSize>> twelve(12, QSize(6000, 4000));
  const QList<Case> cases = {
      {"vertical, base from the first photo", 1, {QSize(4000, 3000), QSize(3000, 4000)}, 0, 0, 4000, QSize(4000, 8193)},
      {"horizontal, ten photos below the limit", 2, ten, 0, 4000, 4000, QSize(57720, 4000)},
      // Border and gap 113 px, each photo 5335 px wide, as the engine writes them.
      {"horizontal, twelve photos shrink the base", 2, twelve, 0, 4000, 3783, QSize(226 + 12 * 5335 + 11 * 113, 3783)},
      {"a chosen width above 16000 is clamped", 1, {QSize(1000, 1000)}, 20000, 0, 16000, QSize(16000, 16000)},
      {"an unknown size is a square of the inner size", 1, {std::nullopt, QSize(4000, 2000)}, 1000, 0, 1000,
       QSize(1000, 60 + 940 + 30 + 470)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JigsawToolState state = longStrip(c.type, c.sizes);
    state.longImageWidth = c.longImageWidth;
    state.longImageHeight = c.longImageHeight;
    const JigsawLongLayout layout = jigsawLongLayout(state, state.imageSizes, QSizeF(800, 600));
    EXPECT_DOUBLE_EQ(layout.baseSize, c.base);
    EXPECT_EQ(QSize(layout.realWidth, layout.realHeight), c.real);
  }
}

// The base is 4000, so the inner size is 4000 - 2 × 120 = 3760; the 4:3 photo becomes 3760 × 3/4 =
// 2820 high and the 3:4 photo 3760 × 4/3 = 5013.33. These lengths keep their fractions.
TEST(JigsawLongLayoutTest, TwoPhotoStripHasItsBorderGapsLengthsAndFitScale) {
  JigsawToolState state = longStrip(1, {QSize(4000, 3000), QSize(3000, 4000)});
  state.needsAutoScale = true;
  const JigsawLongLayout layout = jigsawLongLayout(state, state.imageSizes, QSizeF(800, 600));
  EXPECT_DOUBLE_EQ(layout.border, 120);
  EXPECT_DOUBLE_EQ(layout.spacing, 120);
  EXPECT_DOUBLE_EQ(layout.innerSize, 3760);
  EXPECT_DOUBLE_EQ(layout.lengths.value(0), 2820);
  EXPECT_NEAR(layout.lengths.value(1), 5013.333, 1e-3);
  // The height decides the fit: 600 / 8193.33 is about 0.073, while the width would allow 800 /
  // 4000 = 0.2. The smaller factor keeps the whole strip inside the area.
  EXPECT_NEAR(layout.fitScale, 600 / 8193.3333, 1e-9);
  EXPECT_DOUBLE_EQ(layout.displayScale, layout.fitScale);
  EXPECT_NEAR(layout.displayHeight, 600, 1e-9);

  // Without automatic scaling the state's own scale counts, in percent: 10 % of the 4000 wide
  // strip is 400.
  state.needsAutoScale = false;
  state.scale = 10;
  EXPECT_DOUBLE_EQ(jigsawLongLayout(state, state.imageSizes, QSizeF(800, 600)).displayWidth, 400);
}

class JigsawLongExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    doubles.sizes = {{"/p/a.jpg", {4000, 3000}}, {"/p/b.jpg", {3000, 4000}}, {"/p/c.jpg", {4000, 4000}}};
    controller.addPhotos({"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"});
    controller.drainStartedWork(std::chrono::seconds(5));
    // Plays the part of the preview, which reports the laid-out size. The last argument becomes
    // longImageWidth, the base that the export later sends.
    controller.updateLongImageRealSize(4000, 12193, 4000);
    QObject::connect(&controller, &JigsawToolController::changed, [this] {
      const JigsawToolState& s = controller.state();
      // Only a pair equal to the one just before is dropped, so a value that comes back later, as
      // 0 does after 20, is still recorded.
      if (progressSeen.isEmpty() || progressSeen.back() != qMakePair(s.exportProgressText, s.exportProgress))
        progressSeen.append({s.exportProgressText, s.exportProgress});
    });
  }
  void TearDown() override { controller.drainStartedWork(std::chrono::seconds(5)); }

  static bridge::ClusterProgress item(double fraction, const char* message) {
    return bridge::ClusterProgress{"merge", 0, 0, fraction, message};
  }

  QTemporaryDir folder;
  JigsawControllerDoubles doubles;
  JigsawToolController controller{jigsawTestDeps(doubles)};
  QList<QPair<QString, double>> progressSeen;
};

TEST_F(JigsawLongExportTest, EngineGetsEveryPhotoWithKnownSizesAndTheLookAndBase) {
  controller.flipPhotoVertical(1);
  // The path is absent from doubles.sizes, so its size stays unknown and the item carries no width
  // or height.
  controller.replacePhoto(2, "/p/unread.jpg");
  controller.drainStartedWork(std::chrono::seconds(5));
  controller.changeBgColor(QColor::fromRgba(0xFF102030));
  // No savePath is set, so the save counts as cancelled; the request has been captured by then.
  runUntilDone(controller.exportJigsaw());
  ASSERT_TRUE(doubles.longRequest.has_value());
  const JigsawLongExportRequest& request = *doubles.longRequest;
  ASSERT_EQ(request.items.size(), 3u);
  EXPECT_EQ(request.items[0], (bridge::LongJigsawExportItem{"/p/a.jpg", false, false, 4000u, 3000u}));
  EXPECT_EQ(request.items[1], (bridge::LongJigsawExportItem{"/p/b.jpg", false, true, 3000u, 4000u}));
  EXPECT_EQ(request.items[2], (bridge::LongJigsawExportItem{"/p/unread.jpg", false, false, std::nullopt, std::nullopt}));
  EXPECT_EQ(request.direction, 1u);
  EXPECT_EQ(request.baseSize, 4000u);
  EXPECT_EQ(request.backgroundArgb, 0xFF102030u);
  EXPECT_FLOAT_EQ(request.border, 15);
  EXPECT_EQ(request.quality, 95);
  EXPECT_TRUE(request.chromaSubsampling);

  controller.changeLongImageType(2);
  runUntilDone(controller.exportJigsaw());
  EXPECT_EQ(doubles.longRequest->direction, 2u);
  EXPECT_FALSE(doubles.longRequest->baseSize.has_value());  // no height yet: the engine picks its own
}

TEST_F(JigsawLongExportTest, ProgressRisesThroughItsStepsAndNeverGoesBackWithinTheStream) {
  // The stream fills the range 0 to 85, so 0.5 gives 42.5. The 0.4 would give 34, so the number
  // stays at 42.5 while the text moves on; 1.4 is cut to 85 and repeats the pair before it, which
  // the recorder drops.
  doubles.longItems = {item(0.5, "正在合并图片 1/3"), item(0.4, "正在合并图片 2/3"), item(1.0, "正在合并图片 3/3"),
                       item(1.4, "正在合并图片 3/3")};
  doubles.savePath = folder.filePath("long.jpg");
  runUntilDone(controller.exportJigsaw());
  // The fall from 20 to 0 lies between two steps and is expected; only within the merge may the
  // number not go down.
  const QList<QPair<QString, double>> expected = {
      {"", 0},
      {"正在准备图片", 0},
      {"正在整理图片", 20},
      {"正在生成图片", 0},
      {"正在合并图片 1/3", 42.5},
      {"正在合并图片 2/3", 42.5},
      {"正在合并图片 3/3", 85},
      {"正在保存图片", 90},
      {"导出完成", 100},
  };
  EXPECT_EQ(progressSeen, expected);
  EXPECT_EQ(controller.state().exportState, 2);
  EXPECT_EQ(doubles.suggestedNames.value(0).right(4), ".jpg");
  QFile saved(folder.filePath("long.jpg"));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), "long-jpeg");
  EXPECT_EQ(doubles.telemetry.events.back().fields.result, 1);
}

TEST_F(JigsawLongExportTest, CancelledSaveWritesNothingShowsNothingAndResetsTheProgress) {
  runUntilDone(controller.exportJigsaw());
  EXPECT_EQ(controller.state().exportState, 0);
  EXPECT_EQ(controller.state().exportProgressText, "");
  EXPECT_EQ(controller.state().exportProgress, 0);
  EXPECT_TRUE(doubles.bars.bars.empty());
  EXPECT_FALSE(controller.state().exportedPath.has_value());
  EXPECT_EQ(doubles.telemetry.events.back().fields.result, 0);
}

// The stream ends with the job's error; the take's own complaint would hide what went wrong.
TEST_F(JigsawLongExportTest, FailedJobShowsTheJobsOwnErrorAndNeverTakesAResult) {
  doubles.longItems = {item(0.3, "正在合并图片 1/3")};
  doubles.longStreamError = QStringLiteral("cannot decode /p/b.jpg: not a JPEG file");
  doubles.savePath = folder.filePath("long.jpg");
  runUntilDone(controller.exportJigsaw());
  ASSERT_EQ(doubles.bars.bars.size(), 1u);
  EXPECT_EQ(doubles.bars.bars[0].title, "长图导出失败");
  EXPECT_EQ(doubles.bars.bars[0].content, "cannot decode /p/b.jpg: not a JPEG file");
  EXPECT_EQ(doubles.bars.bars[0].seconds, 5);
  EXPECT_EQ(doubles.takes, 0);
  EXPECT_EQ(controller.state().exportState, 0);
  EXPECT_EQ(controller.state().exportProgress, 0);
  EXPECT_FALSE(QFile::exists(folder.filePath("long.jpg")));
}

TEST_F(JigsawLongExportTest, ClosingDuringTheExportCancelsTheStreamDropsTheResultAndOpensNoSaveDialog) {
  doubles.longItems = {item(0.3, "正在合并图片 1/3"), item(0.6, "正在合并图片 2/3")};
  // Runs after the first of the two items, so the export is abandoned while the stream still has
  // one to give.
  doubles.afterFirstLongItem = [this] { controller.abandonExport(); };
  // With a path ready, a missing file cannot be put down to a cancelled dialog.
  doubles.savePath = folder.filePath("long.jpg");
  runUntilDone(controller.exportJigsaw());
  EXPECT_TRUE(doubles.longStreamCancelled);
  // The result is taken once even after the close, then dropped; a failed job leaves this count at
  // 0.
  EXPECT_EQ(doubles.takes, 1);
  EXPECT_TRUE(doubles.suggestedNames.isEmpty());
  EXPECT_FALSE(QFile::exists(folder.filePath("long.jpg")));
  EXPECT_TRUE(doubles.bars.bars.empty());
  EXPECT_EQ(doubles.telemetry.events.back().fields.result, 0);
}

TEST_F(JigsawLongExportTest, RealSizeIsStoredAndTheAutomaticBaseFixedOnce) {
  // The fixture's controller already has its base from SetUp, so the first fixing needs a new one.
  JigsawControllerDoubles fresh;
  JigsawToolController local(jigsawTestDeps(fresh));
  int notices = 0;
  QObject::connect(&local, &JigsawToolController::changed, [&] { ++notices; });
  // 4000.7 is cut to 4000, not rounded, and storing size and base together causes one signal.
  local.updateLongImageRealSize(4000, 8193, 4000.7);
  EXPECT_EQ(QSize(local.state().jigsawWidth, local.state().jigsawHeight), QSize(4000, 8193));
  EXPECT_EQ(local.state().longImageWidth, 4000);
  EXPECT_EQ(notices, 1);
  local.updateLongImageRealSize(4000, 8193, 3000);
  EXPECT_EQ(local.state().longImageWidth, 4000);
  EXPECT_EQ(notices, 1);  // nothing changed: no rebuild
}

}  // namespace
