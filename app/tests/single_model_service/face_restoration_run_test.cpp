// A face restoration export against a scripted engine in a temporary folder: the overlay's count, the options
// reaching the engine, names that never take a source or each other's place, the summary and the reveal, the
// telemetry, failures counted while the export goes on, incomplete models and a failed load, a cancel during
// a photo, and a second export after a finished one.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "page/face_restoration/face_restoration_run.h"
#include "run_until_done.h"
#include "service/native/face_restoration_service.h"
#include "single_model_service/scripted_single_model_engine.h"
#include "support/manual_clock.h"
#include "support/pump_until.h"
#include "support/recording_telemetry.h"
#include "utils/shared_completion.h"

namespace {

using single_model_test::ScriptedSingleModelEngine;
using test_support::pumpUntil;
using test_support::runUntilDone;

// The run's callbacks write into the lists and counters below, and the tests read them once the
// export has ended. The engine writes no image, so result names are judged from the recorded
// calls, not from files.
class FaceRestorationRunTest : public ::testing::Test {
 protected:
  // The callbacks hold the fixture's address, so the run must not outlive it.
  std::unique_ptr<FaceRestorationRun> makeRun() {
    return std::make_unique<FaceRestorationRun>(FaceRestorationRunEnv{
        .service = service,
        .telemetry = telemetry,
        .clock = clock,
        .modelsComplete = [this](bool paste) { return answerModelsComplete(paste); },
        .infoBar = [this](InfoBarSeverity, const QString& title, const QString& text) { notices.append(title + u'|' + text); },
        .redraw = [] {},
        .debugLog = [this](const QString& line) { debugLines.append(line); },
        .showProgress =
            [this](const QString& message) {
              ++overlaysShown;
              // The run gets back a counter to call with done and total, which adds lines such as
              // "已导出 1/3". The message is captured by value because the counter is used after this
              // call has returned.
              return [this, message](int done, int total) { counts.append(QStringLiteral("%1 %2/%3").arg(message).arg(done).arg(total)); };
            },
        .releaseProgress = [this] { ++overlayReleases; },
        .revealFile = [this](const QString& file) { revealed.append(file); },
    });
  }
  QCoro::Task<bool> answerModelsComplete(bool paste) {
    // Notes whether the face shape option was part of the question.
    checkedPaste.push_back(paste);
    co_return modelsComplete;
  }
  // Only joins the path; the photos named this way are never created on disk.
  QString at(const QString& relative) const { return root.filePath(relative); }
  QStringList restores() const {
    QStringList matching;
    for (const QString& call : engine.calls)
      if (call.startsWith(QStringLiteral("restore"))) matching.append(call);
    return matching;
  }

  QTemporaryDir root;
  ScriptedSingleModelEngine engine;
  FaceRestorationService service{engine};
  RecordingTelemetry telemetry;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  bool modelsComplete = true;
  std::vector<bool> checkedPaste;
  QStringList notices;
  QStringList debugLines;
  QStringList counts;
  QStringList revealed;
  int overlaysShown = 0;
  int overlayReleases = 0;
};

TEST_F(FaceRestorationRunTest, AnExportCountsOnTheOverlayNamesCopiesApartAndRevealsTheFirst) {
  // Neither folder of this path exists yet, so the export has to create both.
  const QString output = at(QStringLiteral("picked/超清结果"));
  // The third photo lies in the result folder itself and shares its name with the first.
  const QStringList photos{at(QStringLiteral("a/me.jpg")), at(QStringLiteral("b/me.jpg")), output + QStringLiteral("/me.jpg")};
  auto run = makeRun();
  runUntilDone(run->start(photos, output, FaceRestorationOptions{.onlyCenterFace = true, .pasteByFaceShape = false, .fidelity = 0.25}));

  EXPECT_EQ(run->state(), FaceRestorationRunState::Finished);
  EXPECT_TRUE(QDir(output).exists());
  // The plain me.jpg would be the third photo's own path, so no result may take it. The number
  // then rises for each photo: me_1 for the first, me_2 for the second, me_3 for the third.
  const QStringList written{output + QStringLiteral("/me_1.jpg"), output + QStringLiteral("/me_2.jpg"),
                            output + QStringLiteral("/me_3.jpg")};
  ASSERT_EQ(restores().size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(restores()[i], QStringLiteral("restore %1 -> %2 centre=1 paste=0").arg(photos[i], written[i]));
  }
  // The recorded line has no fidelity, so it is checked apart; 0.25 is exact as a float.
  EXPECT_FLOAT_EQ(engine.lastFidelity, 0.25f);
  // The count starts at 0 before any photo is done, so three photos give four lines.
  EXPECT_EQ(counts, (QStringList{QStringLiteral("已导出 0/3"), QStringLiteral("已导出 1/3"), QStringLiteral("已导出 2/3"),
                                 QStringLiteral("已导出 3/3")}));
  EXPECT_EQ(overlaysShown, 1);
  // More than one release is allowed, but the overlay must not be left up.
  EXPECT_GE(overlayReleases, 1);
  EXPECT_EQ(notices, QStringList{QStringLiteral("成功|超清完成：成功处理 3 张图片")});
  EXPECT_EQ(revealed, QStringList{written[0]});
  ASSERT_EQ(telemetry.named(QStringLiteral("face_restoration_task_start")).size(), 1);
  const auto finished = telemetry.named(QStringLiteral("face_restoration_task_finish"));
  ASSERT_EQ(finished.size(), 1);
  EXPECT_EQ(finished[0].fields.result, 1);
  EXPECT_EQ(finished[0].moduleCode, QStringLiteral("face_restoration"));
}

TEST_F(FaceRestorationRunTest, FailedPhotosAreCountedWhileTheExportGoesOn) {
  const QStringList photos{at(QStringLiteral("a.jpg")), at(QStringLiteral("b.jpg"))};
  struct Case {
    QStringList failing;
    QString summary;
    QStringList revealed;
  };
  // When the first photo fails, the reveal goes to the first result that was written, b.jpg. When
  // both fail, nothing is revealed, yet the export still ends with its summary.
  for (const Case& c : {Case{{photos[0]}, QStringLiteral("完成|超清完成：成功 1 张，失败 1 张"), {at(QStringLiteral("out/b.jpg"))}},
                        Case{photos, QStringLiteral("完成|超清完成：成功 0 张，失败 2 张"), {}}}) {
    SCOPED_TRACE(c.summary.toStdString());
    // Both rounds share one fixture, so what the first recorded is cleared before the second.
    engine.calls.clear();
    engine.failingRestoreInputs = c.failing;
    notices.clear();
    revealed.clear();
    telemetry.events.clear();
    debugLines.clear();
    auto run = makeRun();
    runUntilDone(run->start(photos, at(QStringLiteral("out")), {}));
    // Two requests in both rounds: a failure does not keep the next photo from being tried.
    EXPECT_EQ(restores().size(), 2);
    EXPECT_EQ(notices, QStringList{c.summary});
    EXPECT_EQ(revealed, c.revealed);
    EXPECT_EQ(debugLines.size(), c.failing.size());
    // One line per failed photo, carrying the engine's error text. The first photo fails in both
    // rounds, so its line comes first.
    EXPECT_EQ(debugLines.value(0), QStringLiteral("处理图片失败: %1, 错误: 未检测到人脸").arg(photos[0]));
    ASSERT_EQ(telemetry.named(QStringLiteral("face_restoration_task_finish")).size(), 1);
    // Failed photos do not make the export itself a failure; the result stays 1 even when none
    // succeeded.
    EXPECT_EQ(telemetry.named(QStringLiteral("face_restoration_task_finish"))[0].fields.result, 1);
  }
}

TEST_F(FaceRestorationRunTest, IncompleteModelsOrAFailedLoadStopTheExport) {
  modelsComplete = false;
  auto run = makeRun();
  runUntilDone(run->start({at(QStringLiteral("a.jpg"))}, at(QStringLiteral("out")),
                          FaceRestorationOptions{.onlyCenterFace = false, .pasteByFaceShape = true, .fidelity = 0.5}));
  EXPECT_EQ(checkedPaste, std::vector<bool>{true}) << "the check includes face parsing with the paste option";
  EXPECT_EQ(notices, QStringList{QStringLiteral("提示|请先下载人脸超清模型")});
  // The export stops at the model check, before its start is reported or the overlay shown.
  EXPECT_TRUE(telemetry.events.isEmpty());
  EXPECT_EQ(overlaysShown, 0);

  modelsComplete = true;
  notices.clear();
  // The same run is started again, so a refused start must leave it usable. Now the check passes
  // and the load throws.
  engine.failingModelId = QStringLiteral("face_restoration");
  runUntilDone(run->start({at(QStringLiteral("a.jpg"))}, at(QStringLiteral("out")), {}));
  EXPECT_EQ(notices, QStringList{QStringLiteral("错误|超清失败: 模型加载失败")});
  EXPECT_EQ(run->state(), FaceRestorationRunState::Idle);
  EXPECT_TRUE(restores().isEmpty());
  const auto finished = telemetry.named(QStringLiteral("face_restoration_task_finish"));
  ASSERT_EQ(finished.size(), 1);
  // A failed load ends the task with result 0 and the bare error text, while the notice puts
  // "超清失败: " in front of it.
  EXPECT_EQ(finished[0].fields.result, 0);
  EXPECT_EQ(finished[0].fields.errorMsg, QStringLiteral("模型加载失败"));
  // Compares the two counts instead of fixing a number: any overlay that was shown must have been
  // released.
  EXPECT_EQ(overlaysShown, overlayReleases);
}

TEST_F(FaceRestorationRunTest, ACancelLetsThePhotoInWorkFinishAndStartsNoOther) {
  // Holds the first photo inside the engine, so the cancel lands in the middle of its work.
  engine.restoreGate = std::make_shared<SharedCompletion>();
  auto run = makeRun();
  // The task is kept and not yet run to its end, so that the test can act while the export waits.
  auto running = run->start({at(QStringLiteral("a.jpg")), at(QStringLiteral("b.jpg")), at(QStringLiteral("c.jpg"))},
                            at(QStringLiteral("out")), {});
  ASSERT_TRUE(pumpUntil([&] { return restores().size() == 1; }));
  run->cancel();
  // The state changes at once, although the engine is still busy with the first photo.
  EXPECT_EQ(run->state(), FaceRestorationRunState::Idle);
  EXPECT_EQ(overlayReleases, 1) << "the overlay goes at once";
  // Lets the held photo return; until then the export's task cannot end.
  engine.restoreGate->complete();
  runUntilDone(std::move(running));
  // The finished photo is followed by no second request, and below by no summary, reveal or finish
  // event.
  EXPECT_EQ(restores().size(), 1);
  EXPECT_TRUE(notices.isEmpty());
  EXPECT_TRUE(revealed.isEmpty());
  EXPECT_TRUE(telemetry.named(QStringLiteral("face_restoration_task_finish")).isEmpty());
}

TEST_F(FaceRestorationRunTest, AFinishedExportMayRunAgainIntoAnotherFolder) {
  auto run = makeRun();
  runUntilDone(run->start({at(QStringLiteral("a.jpg"))}, at(QStringLiteral("one/超清结果")), {}));
  ASSERT_EQ(run->state(), FaceRestorationRunState::Finished);
  // A finished state must not block a new start.
  runUntilDone(run->start({at(QStringLiteral("a.jpg"))}, at(QStringLiteral("two/超清结果")), {}));
  EXPECT_EQ(run->state(), FaceRestorationRunState::Finished);
  ASSERT_EQ(restores().size(), 2);
  // The name has no number: a.jpg is free in the second folder, whatever the first export wrote.
  EXPECT_TRUE(restores()[1].contains(at(QStringLiteral("two/超清结果/a.jpg"))));
}

}  // namespace
