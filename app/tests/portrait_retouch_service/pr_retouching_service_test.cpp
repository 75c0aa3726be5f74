// The retouch service against the real model manager (a scripted engine loads the models) and a
// recording double of the engine's retouch calls: which calls wait for the retouch pack, the fixed values
// they send, and a state turned into a one-shot retouch.
#include <gtest/gtest.h>

#include "models/model_init_fixture.h"
#include "portrait_retouch/service/pr_retouching_service.h"
#include "run_until_done.h"

namespace {

using test_support::runUntilDone;
using test_support::TaskOutcome;

// The tests run the service over this double, which logs each engine call as one string: a number,
// then the arguments in order. A whole run of calls therefore compares as one QStringList, and a
// wrong order or value shows in the diff. Each override finishes without suspending, so a task
// that is still open after its start is waiting in the service and not in the engine. The fixture
// below wires the double to the real model manager, and a test decides through `engine` when the
// pack's loads may end.
class RecordingRetouchCalls final : public PrRetouchEngineCalls {
 public:
  QStringList calls;
  // Overwritten by both updatePreview and retouchPortraitImage, so it holds the values of
  // whichever ran last.
  bridge::RetouchValueRun lastValues;
  EngineRetouchCrop lastCrop;

  QCoro::Task<QByteArray> initPreviewSession(QString path, std::int64_t id, std::uint32_t maxDimension,
                                             bool colorOnly) override {
    calls << QStringLiteral("43 %1 %2 %3 %4").arg(path).arg(id).arg(maxDimension).arg(colorOnly);
    co_return QByteArray("rgba");
  }
  QCoro::Task<QByteArray> updatePreview(std::int64_t id, bridge::RetouchValueRun values, bool colorOnly) override {
    calls << QStringLiteral("126 %1 %2").arg(id).arg(colorOnly);
    lastValues = values;
    co_return QByteArray("rgba");
  }
  QCoro::Task<QString> savePreviewThumbnail(std::int64_t id, QString cacheDir, std::uint32_t side,
                                            QString mode) override {
    calls << QStringLiteral("112 %1 %2 %3 %4").arg(id).arg(cacheDir).arg(side).arg(mode);
    co_return cacheDir + QStringLiteral("/thumb.jpg");
  }
  QCoro::Task<> releasePreviewSession(std::int64_t id) override {
    calls << QStringLiteral("105 %1").arg(id);
    co_return;
  }
  QCoro::Task<QString> previewBodyNotice(std::int64_t id) override {
    calls << QStringLiteral("130 %1").arg(id);
    co_return QStringLiteral("notice");
  }
  QCoro::Task<> releaseAllPreviewSessions() override {
    calls << QStringLiteral("99");
    co_return;
  }
  QCoro::Task<> cleanupDiskCache(QString cacheDir, std::uint64_t maxBytes) override {
    calls << QStringLiteral("7 %1 %2").arg(cacheDir).arg(maxBytes);
    co_return;
  }
  QCoro::Task<QString> retouchPortraitImage(QString in, QString out, bridge::RetouchValueRun values,
                                            EngineRetouchCrop crop, std::uint32_t maxSize,
                                            std::uint32_t quality) override {
    // The two paths go in with one arg() call, so a "%1" inside the first path would not be filled
    // by the second.
    calls << QStringLiteral("111 %1 %2 %3 %4").arg(in, out).arg(maxSize).arg(quality);
    lastValues = values;
    lastCrop = crop;
    // Hands the output path back, so a test can see that the service returns the engine's result.
    co_return out;
  }
};

class PrRetouchingServiceTest : public model_init_test::ModelInitTest {
 protected:
  void SetUp() override { installAllStartupFiles(); }

  // Runs the task up to its first suspension and returns without driving an event loop. The
  // outcome is shared with the watching coroutine, which may still write to it after the test has
  // let go. Its `loop` stays null, so completion only turns done() true.
  template <class T>
  std::shared_ptr<TaskOutcome<T>> start(QCoro::Task<T> task) {
    auto outcome = std::make_shared<TaskOutcome<T>>();
    test_support::watchTask(std::move(task), outcome);
    return outcome;
  }

  // Declared before the service, which is built on it and must be destroyed first.
  RecordingRetouchCalls calls;
  PrRetouchingService service{calls, prModelManagerReadiness(manager)};
};

TEST_F(PrRetouchingServiceTest, OnlyOpenRenderAndExportWaitForTheRetouchPack) {
  // The hold must be in place before the first call starts; otherwise the pack could load at once
  // and nothing would wait.
  engine.holdLoadsOf("portrait_generator");
  const PrRetouchParams params = PrRetouchParams::defaults();
  auto opened = start(service.initPreviewSession(4, QStringLiteral("/p/a.jpg")));
  auto rendered = start(service.updatePreview(4, params));
  auto exported = start(service.retouchPortraitImage(QStringLiteral("/p/a.jpg"), QStringLiteral("/o/a.jpg"), params,
                                                     EngineRetouchCrop{}, 0, 95));
  // These five run to their end while the load is still held. One that waited for the pack would
  // make runUntilDone throw after its safety timeout.
  runUntilDone(service.savePreviewThumbnail(QStringLiteral("/p/cache"), 4));
  runUntilDone(service.releasePreviewSession(4));
  EXPECT_EQ(runUntilDone(service.previewBodyNotice(4)), QStringLiteral("notice"));
  runUntilDone(service.releaseAllPreviewSessions());
  runUntilDone(service.cleanupDiskCache(QStringLiteral("/p/cache")));
  // The caller named only the id and the directory: side 300, mode "full" and the limit of
  // 524288000 bytes (500 * 1024 * 1024) come from the service.
  EXPECT_EQ(calls.calls,
            (QStringList{"112 4 /p/cache 300 full", "105 4", "130 4", "99", "7 /p/cache 524288000"}));
  EXPECT_FALSE(opened->done() || rendered->done() || exported->done());

  engine.releaseHeldLoads("portrait_generator");
  EXPECT_TRUE(opened->done() && rendered->done() && exported->done());
  // The five entries checked above come first, so the rest belongs to the waiters. As text, "111"
  // and "126" sort before "43".
  QStringList waited = calls.calls.mid(5);
  waited.sort();  // the waiters resume in no promised order
  EXPECT_EQ(waited, (QStringList{"111 /p/a.jpg /o/a.jpg 0 95", "126 4 0", "43 /p/a.jpg 4 2000 0"}));
  EXPECT_TRUE(manager.isPackLoaded("portrait_retouch"));
  EXPECT_EQ(manager.packHolders("portrait_retouch"), 0) << "waiting takes no hold";
}

TEST_F(PrRetouchingServiceTest, AJoinedLoadThatEndsUnloadedFailsWithoutAnEngineCall) {
  engine.holdLoadsOf("portrait_generator");
  // The order matters: the first call starts the load, the release is asked for while it is held,
  // and the render then joins that same load, which ends with the pack not loaded.
  auto taker = start(manager.ensurePack("portrait_retouch"));
  auto release = start(manager.releasePack("portrait_retouch"));
  auto rendered = start(service.updatePreview(4, PrRetouchParams::defaults()));
  engine.releaseHeldLoads("portrait_generator");
  ASSERT_TRUE(rendered->done());
  ASSERT_TRUE(rendered->error);
  try {
    std::rethrow_exception(rendered->error);
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "功能包加载失败: portrait_retouch");
  }
  EXPECT_TRUE(calls.calls.isEmpty());
}

TEST_F(PrRetouchingServiceTest, AdjustStateBecomesAOneShotRetouchWithItsCrop) {
  // Fields not named here keep their initial values, which is why flipV is expected to be false
  // below.
  const PrAdjustStatePtr state = PrAdjustState::initial()->copyWith({.skinWhiteningDegree = 0.5,
                                                                     .exposure = 0.75,
                                                                     .cropLeft = 0.1,
                                                                     .cropTop = 0.2,
                                                                     .cropRight = 0.9,
                                                                     .cropBottom = 0.8,
                                                                     .cropAngle = -3.5,
                                                                     .cropFlipH = true,
                                                                     .cropRotation90 = 3});
  EXPECT_EQ(runUntilDone(service.retouchFromAdjustState(QStringLiteral("/p/b.jpg"), QStringLiteral("/o/b.jpg"), state)),
            QStringLiteral("/o/b.jpg"));
  // The caller gives neither size nor quality; 2000 and 90 are the service's own for this path.
  EXPECT_EQ(calls.calls, QStringList{"111 /p/b.jpg /o/b.jpg 2000 90"});
  // Whitening is converted on the way, 0.5 in the state arriving as 0.1, while exposure arrives as
  // it was.
  EXPECT_EQ(calls.lastValues.skin_whitening_degree, 0.1f);
  EXPECT_EQ(calls.lastValues.exposure, 0.75f);
  // Compared exactly as doubles: a crop edge that had passed through a float would no longer equal
  // 0.1.
  EXPECT_EQ(calls.lastCrop.left, 0.1);
  EXPECT_EQ(calls.lastCrop.top, 0.2);
  EXPECT_EQ(calls.lastCrop.right, 0.9);
  EXPECT_EQ(calls.lastCrop.bottom, 0.8);
  EXPECT_EQ(calls.lastCrop.angle, -3.5);
  EXPECT_TRUE(calls.lastCrop.flipH);
  EXPECT_FALSE(calls.lastCrop.flipV);
  EXPECT_EQ(calls.lastCrop.rotation90, 3u);
}

}  // namespace
