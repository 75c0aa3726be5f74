// The matting engine client against a recording engine: one model load and one warm-up per process however
// many callers ask at once, a failed load tried again, the release that makes the next caller load again,
// the fixed values every call sends, and the batch texts with their out-of-memory test.
#include <gtest/gtest.h>

#include <memory>

#include "pm_recording_engine.h"
#include "portrait_matting/service/portrait_matting_service.h"
#include "run_until_done.h"

namespace {

using test_support::runUntilDone;

// Drives two service instances over one shared state and one recording engine, which is how two
// pages meet in the same process. GoogleTest builds a new fixture for each test, so every test
// starts with no model loaded. The state and the engine are declared before the services because
// members are constructed in that order and the services are given both. The checks compare the
// engine's recorded lines and arguments with what the service should have sent, and the batch
// texts are tested through static functions without the fixture.
class PortraitMattingServiceTest : public ::testing::Test {
 protected:
  std::shared_ptr<PmMattingServiceState> state = std::make_shared<PmMattingServiceState>();
  pm_test::PmRecordingEngine engine;
  PortraitMattingService service{state, engine};
  // A second page's instance shares the process's state.
  PortraitMattingService other{state, engine};

  // Counts the complete line, so a load with another id or path would not count. The /models/
  // prefix comes from resolveModelFile, which shows that the service resolves the path before it
  // loads.
  int loads() const { return engine.count(QStringLiteral(
      "loadModel portrait_matting /models/birefnet_portrait/birefnet_portrait_fp16.onnx "
      "birefnet_portrait/birefnet_portrait_fp16.onnx")); }
};

TEST_F(PortraitMattingServiceTest, CallersDuringALoadShareIt) {
  engine.loadGate = std::make_shared<SharedCompletion>();
  // A QCoro task starts running when it is created, so both calls are already under way before
  // anything waits for them. The first stops at the gate and the second has to join it.
  QCoro::Task<> first = service.ensureModelLoaded();
  QCoro::Task<> second = other.ensureModelLoaded();
  EXPECT_FALSE(first.isReady());
  EXPECT_FALSE(second.isReady());
  // Completing the gate lets the one load finish, and both tasks end with it.
  engine.loadGate->complete();
  runUntilDone(std::move(first));
  runUntilDone(std::move(second));
  EXPECT_EQ(loads(), 1);
  // A preview makes sure of the model itself; with the model loaded it must not start a second
  // load.
  runUntilDone(service.portraitMattingPreview(QStringLiteral("/a.jpg"), 0.25));
  EXPECT_EQ(loads(), 1);
  EXPECT_TRUE(state->modelLoaded);
}

TEST_F(PortraitMattingServiceTest, AFailedLoadReachesEveryWaiterAndIsTriedAgain) {
  engine.loadGate = std::make_shared<SharedCompletion>();
  engine.failNextLoad = true;
  QCoro::Task<> first = service.ensureModelLoaded();
  QCoro::Task<> second = other.ensureModelLoaded();
  engine.loadGate->complete();
  // Both callers share one load, so its exception must reach each of them and not just the one
  // that started it.
  EXPECT_THROW(runUntilDone(std::move(first)), std::runtime_error);
  EXPECT_THROW(runUntilDone(std::move(second)), std::runtime_error);
  EXPECT_FALSE(state->modelLoaded);
  // The shared load has to be dropped after a failure, or the next caller would join the finished
  // one instead of starting again.
  EXPECT_EQ(state->modelLoad, nullptr);
  // The failure flag has cleared itself and the gate is already complete, so this load passes. The
  // failed one counts as well, because it was recorded before it threw.
  runUntilDone(service.ensureModelLoaded());
  EXPECT_EQ(loads(), 2);
  EXPECT_TRUE(state->modelLoaded);
}

TEST_F(PortraitMattingServiceTest, WarmUpRunsOnceAndReleaseMakesTheEngineColdAgain) {
  runUntilDone(service.warmupEngine());
  runUntilDone(other.warmupEngine());
  // Leaves out the first line, the model load. The warm-up is followed by one memory trim, and the
  // second instance's request adds nothing.
  EXPECT_EQ(engine.calls.mid(1), (QStringList{"warmup", "trimMemory"}));
  EXPECT_TRUE(other.isWarmedUp());

  // The flag fires once: the first release throws and leaves the engine warm, and the second one
  // succeeds.
  engine.failNextRelease = true;
  EXPECT_THROW(runUntilDone(service.releaseEngine()), std::runtime_error);
  EXPECT_TRUE(service.isWarmedUp()) << "a failed release changes nothing";
  EXPECT_EQ(runUntilDone(service.releaseEngine()), QStringLiteral("released"));
  EXPECT_FALSE(other.isWarmedUp()) << "the next page shows the warm-up overlay again";
  runUntilDone(service.ensureModelLoaded());
  // One load came with the warm-up and one after the release, so releasing must also clear the
  // loaded flag.
  EXPECT_EQ(loads(), 2);
}

TEST_F(PortraitMattingServiceTest, CallsSendTheirFixedValues) {
  EXPECT_EQ(runUntilDone(service.portraitMattingPreview(QStringLiteral("/a.jpg"), 0.5)), QByteArray("preview"));
  // The caller gives a path and an edge value; the quality of 98 and the side limit of 2000 are
  // added by the service.
  EXPECT_EQ(engine.calls.back(), QStringLiteral("preview /a.jpg 98 2000"));
  EXPECT_EQ(engine.lastBackground, bridge::MattingBackground{}) << "no background colours and no gradient";
  // 0.5 and, further down, -0.25 are exact as floats, so narrowing them from double does not
  // disturb the comparison.
  EXPECT_EQ(engine.lastEdge, 0.5f);

  bridge::MattingBackground blue;
  blue.r = 0;
  blue.g = 0;
  blue.b = 255;
  // Every field differs from its default, so a value dropped on the way to the engine shows up
  // below.
  bridge::SubjectPlacement placement;
  placement.offset_x = 40;
  placement.offset_y = -20;
  placement.scale = 1.5f;
  bridge::CropRect crop;
  crop.x = 1;
  crop.y = 2;
  crop.w = 3;
  crop.h = 4;
  runUntilDone(service.portraitMattingImage(QStringLiteral("/a.jpg"), QStringLiteral("/out/a.jpg"), -0.25, crop,
                                            placement, blue, 350));
  EXPECT_EQ(engine.calls.back(), QStringLiteral("image /a.jpg /out/a.jpg 98"));
  EXPECT_EQ(engine.lastBackground, blue);
  EXPECT_EQ(engine.lastPlacement, placement);
  EXPECT_EQ(engine.lastCrop, crop);
  EXPECT_EQ(engine.lastEdge, -0.25f);
  EXPECT_EQ(engine.lastDpi, std::optional<std::uint32_t>(350));

  // 2 x 2 pixels with 4 bytes each make the 16 bytes of the buffer.
  runUntilDone(service.portraitMattingCompositePreviewFromRgba(QByteArray(16, '\0'), 2, 2, blue, placement));
  EXPECT_EQ(engine.calls.back(), QStringLiteral("composite 16 2x2"));
}

TEST_F(PortraitMattingServiceTest, ModelCheckTellsWhetherAllFilesArePresent) {
  EXPECT_TRUE(runUntilDone(service.checkPortraitMattingModels()).allPresent());
  // One file is asked for, under the folder key birefnet_portrait.
  EXPECT_EQ(engine.calls.back(), QStringLiteral("check birefnet_portrait 1"));
  engine.missing.insert(QStringLiteral("https://host/model/birefnet_portrait/birefnet_portrait_fp16.onnx"),
                        QStringLiteral("/dl/birefnet_portrait/birefnet_portrait_fp16.onnx"));
  const ModelCheckResult result = runUntilDone(service.checkPortraitMattingModels());
  EXPECT_FALSE(result.allPresent());
  // The engine's map reaches the caller unchanged, with the address as key and the local path as
  // value.
  EXPECT_EQ(result.missingFiles, engine.missing);
}

TEST(PortraitMattingBatchTexts, CountOutcomes) {
  struct Case {
    int outOfMemory, others, successes;
    const char* expected;
  };
  // The failure count is the sum of the first two numbers, so 2 and 1 give 3 failures, 2 of them
  // from memory. When all failures are from memory the text names the cause without a count, and
  // when none are it names no cause.
  const Case cases[] = {
      {0, 0, 7, "成功处理 7 张图片"},
      {2, 1, 5, "成功 5 张，3 张抠图失败（2 张内存不足）"},
      {3, 0, 0, "成功 0 张，3 张抠图失败：可用内存不足"},
      {0, 4, 1, "成功 1 张，4 张抠图失败"},
  };
  for (const Case& entry : cases) {
    EXPECT_EQ(PortraitMattingService::buildBatchInfoBarMessage(entry.outOfMemory, entry.others, entry.successes),
              QString::fromUtf8(entry.expected));
  }
}

TEST(PortraitMattingBatchTexts, OutOfMemoryOnlyFromItsPhrasesAndTheWordOom) {
  struct Case {
    const char* error;
    bool outOfMemory;
  };
  // The upper-case code is matched with its case, so its lower-case form does not count, while the
  // phrases and "oom" are matched in any case. "oom" has to stand as a word of its own: brackets
  // around it are fine, but Bedroom, room and zoom contain the letters and must not match.
  const Case cases[] = {
      {"PORTRAIT_MATTING_INSUFFICIENT_MEMORY: 2 GB needed", true},
      {"portrait_matting_insufficient_memory", false},
      {"Failed: Out Of Memory", true},
      {"Memory Allocation failed", true},
      {"OOM while running the model", true},
      {"inference failed (oom)", true},
      {"cannot decode /photos/Bedroom/a.jpg", false},
      {"no room left on the sheet", false},
      {"zoom out of range", false},
      {"decode failed", false},
  };
  for (const Case& entry : cases) {
    EXPECT_EQ(PortraitMattingService::isInsufficientMemoryError(QString::fromUtf8(entry.error)), entry.outOfMemory)
        << entry.error;
  }
}

}  // namespace
