// A closed-eye check and export against a scripted engine: the threshold of each strictness reaching the
// engine, verdicts, regions and sizes kept per photo, a photo that cannot be read named while the check goes on,
// the progress and summary with corrections counted, the telemetry, missing models and a failed load, a cancel
// during a photo, a new check keeping corrections, photos added while it runs; the export counting shared names
// apart, a photo already in the folder left as it is, failures counted and the folder opened.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "page/eye_detection/eye_detection_export.h"
#include "page/eye_detection/eye_detection_run.h"
#include "run_until_done.h"
#include "service/native/eye_detection_service.h"
#include "single_model_service/scripted_eye_engine.h"
#include "support/manual_clock.h"
#include "support/pump_until.h"
#include "support/recording_telemetry.h"
#include "utils/shared_completion.h"

namespace {

using single_model_test::ScriptedEyeEngine;
using test_support::pumpUntil;
using test_support::runUntilDone;

// Two coroutine jobs, the check and the export, run here without a page: their callbacks write
// into the fixtures' lists, and the tests read those lists afterwards. The check works directly on
// the photos list, which some tests change while it is under way. To reach such a moment a test
// puts a gate on one path, starts the run without waiting, pumps until that photo is Detecting,
// acts, and only then completes the gate and waits for the task. The export works on real files in
// a temporary folder, through a copy callback that can be told to fail.
class EyeDetectionRunTest : public ::testing::Test {
 protected:
  // The callbacks hold this and the run writes into the fixture's photos, so a run must not
  // outlive its test. Each test keeps it in a local.
  std::unique_ptr<EyeDetectionRun> makeRun() {
    return std::make_unique<EyeDetectionRun>(EyeDetectionRunEnv{
        .service = service,
        .telemetry = telemetry,
        .clock = clock,
        .photos = photos,
        .modelsComplete = [this]() -> QCoro::Task<bool> { co_return modelsComplete; },
        .infoBar = [this](InfoBarSeverity, const QString& title, const QString& text) { notices.append(title + u'|' + text); },
        .redraw = [this] { ++redraws; },
        .debugLog = [this](const QString& line) { debugLines.append(line); },
        .trackEngineError = [this](const std::exception& error) { trackedErrors.append(QString::fromUtf8(error.what())); },
    });
  }
  // Appends at the end, so the photos already there keep their index even when a check is running.
  void add(const QStringList& paths) {
    EyePhotoList added = newEyePhotos(paths, nextId);
    photos.insert(photos.end(), added.begin(), added.end());
  }

  ScriptedEyeEngine engine;
  // Built on the engine, which is therefore declared above it and destroyed after it.
  EyeDetectionService service{engine, std::make_shared<EyeDetectionLoadState>()};
  RecordingTelemetry telemetry;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  EyePhotoList photos;
  int nextId = 1;
  bool modelsComplete = true;
  QStringList notices;
  QStringList debugLines;
  QStringList trackedErrors;
  int redraws = 0;
};

TEST_F(EyeDetectionRunTest, EachStrictnessSendsItsThreshold) {
  add({QStringLiteral("/a.jpg")});
  struct Case {
    EyeClosedStrictness strictness;
    QString call;
  };
  // A stricter choice means a higher threshold. The one photo is already Done after the first
  // case, and each new start checks it again.
  for (const Case& c : {Case{EyeClosedStrictness::Loose, QStringLiteral("detect /a.jpg 0.70")},
                        Case{EyeClosedStrictness::Medium, QStringLiteral("detect /a.jpg 0.80")},
                        Case{EyeClosedStrictness::Strict, QStringLiteral("detect /a.jpg 0.90")}}) {
    engine.calls.clear();
    auto run = makeRun();
    runUntilDone(run->start(c.strictness));
    EXPECT_EQ(engine.detections(), QStringList{c.call});
  }
}

TEST_F(EyeDetectionRunTest, ACheckKeepsVerdictsNamesAPhotoItCannotReadAndSummarisesWithCorrections) {
  add({QStringLiteral("/closed.jpg"), QStringLiteral("/broken.jpg"), QStringLiteral("/open.jpg"),
       QStringLiteral("/open_but_marked.jpg")});
  engine.verdicts[QStringLiteral("/closed.jpg")] = ScriptedEyeEngine::closedAt({10, 20, 30, 8});
  engine.verdicts[QStringLiteral("/open.jpg")] = ScriptedEyeEngine::open();
  engine.failing = {QStringLiteral("/broken.jpg")};
  photos[3].manualClosed = true;  // a correction made before the check survives it
  auto run = makeRun();
  runUntilDone(run->start(EyeClosedStrictness::Medium));

  EXPECT_EQ(run->phase(), EyeDetectionPhase::Finished);
  EXPECT_DOUBLE_EQ(run->progress(), 1.0);
  // The unreadable photo counts as processed too, or the text would stop at 3/4.
  EXPECT_EQ(run->progressText(), QStringLiteral("正在检测: (4/4)"));
  for (const EyePhotoState& photo : photos) EXPECT_EQ(photo.status, EyeStatus::Done) << photo.file.toStdString();
  EXPECT_EQ(photos[0].detectedClosed, true);
  EXPECT_EQ(photos[0].closedRegions, (std::vector<bridge::ClosedEyeRegion>{{10, 20, 30, 8}}));
  EXPECT_EQ(photos[0].imageWidth, 400);
  EXPECT_EQ(photos[0].imageHeight, 300);
  // Done without a verdict: the photo was tried, and the reason in unreadable tells it from one
  // found open.
  EXPECT_EQ(photos[1].detectedClosed, std::nullopt);
  EXPECT_TRUE(photos[1].closedRegions.empty());
  EXPECT_EQ(photos[1].unreadable, QStringLiteral("无法读取图片"));
  // One of four remains: the others are closed by the engine, unreadable, or marked closed by
  // hand.
  EXPECT_EQ(exportableEyePhotos(photos), QStringList{QStringLiteral("/open.jpg")}) << "never the unreadable photo";
  EXPECT_EQ(photos[3].manualClosed, true);
  EXPECT_EQ(debugLines, QStringList{QStringLiteral("检测失败: /broken.jpg, 错误: 无法读取图片")});
  // Closed are /closed.jpg and the photo marked by hand, normal is /open.jpg, and the unreadable
  // one is counted apart: 2 + 1 + 1 = 4.
  EXPECT_EQ(notices, QStringList{QStringLiteral("完成|检测完成：共 4 张，闭眼 2 张，正常 1 张，1 张无法读取")});
  ASSERT_EQ(telemetry.named(QStringLiteral("eye_detection_task_start")).size(), 1);
  const QList<RecordedTrackEvent> finished = telemetry.named(QStringLiteral("eye_detection_task_finish"));
  ASSERT_EQ(finished.size(), 1);
  EXPECT_EQ(finished[0].moduleCode, QStringLiteral("eye_detection"));
  // A single unreadable photo does not make the task a failure; a failed load reports 0 in the
  // next test.
  EXPECT_EQ(finished[0].fields.result, 1);
}

TEST_F(EyeDetectionRunTest, MissingModelsOrAFailedLoadLeaveThePhotosPendingAndTellWhy) {
  add({QStringLiteral("/a.jpg")});
  modelsComplete = false;
  auto run = makeRun();
  runUntilDone(run->start(EyeClosedStrictness::Medium));
  EXPECT_EQ(notices, QStringList{QStringLiteral("提示|请先下载闭眼检测模型")});
  // Missing models end the start before the task is reported, so there is not even a start event.
  EXPECT_TRUE(telemetry.events.isEmpty());

  notices.clear();
  modelsComplete = true;
  engine.loadFails = true;
  // The same run object starts again, so the refusal before must not have left it in a state that
  // blocks a start.
  runUntilDone(run->start(EyeClosedStrictness::Medium));
  EXPECT_EQ(run->phase(), EyeDetectionPhase::Idle);
  EXPECT_EQ(photos[0].status, EyeStatus::Pending);
  EXPECT_TRUE(engine.detections().isEmpty());
  ASSERT_EQ(notices.size(), 1);
  EXPECT_TRUE(notices[0].startsWith(QStringLiteral("错误|检测失败: "))) << notices[0].toStdString();
  const QList<RecordedTrackEvent> finished = telemetry.named(QStringLiteral("eye_detection_task_finish"));
  ASSERT_EQ(finished.size(), 1);
  EXPECT_EQ(finished[0].fields.result, 0);
  EXPECT_TRUE(finished[0].fields.errorMsg.value_or(QString()).contains(QStringLiteral("模型加载失败")));

  // The load works the next time: the check runs.
  engine.loadFails = false;
  // A failed load is not remembered: the next start tries it again.
  runUntilDone(run->start(EyeClosedStrictness::Medium));
  EXPECT_EQ(run->phase(), EyeDetectionPhase::Finished);
}

TEST_F(EyeDetectionRunTest, ACancelKeepsFinishedVerdictsAppliesTheAnswerInFlightAndANewCheckKeepsCorrections) {
  add({QStringLiteral("/one.jpg"), QStringLiteral("/two.jpg"), QStringLiteral("/three.jpg")});
  engine.verdicts[QStringLiteral("/one.jpg")] = ScriptedEyeEngine::closedAt({1, 2, 3, 4});
  engine.verdicts[QStringLiteral("/two.jpg")] = ScriptedEyeEngine::closedAt({5, 6, 7, 8});
  auto gate = std::make_shared<SharedCompletion>();
  engine.gates[QStringLiteral("/two.jpg")] = gate;
  auto run = makeRun();
  // The task is kept and not awaited yet, so the test can act while the second photo is held at
  // its gate.
  QCoro::Task<> running = run->start(EyeClosedStrictness::Medium);
  ASSERT_TRUE(pumpUntil([&] { return photos[1].status == EyeStatus::Detecting; }));
  add({QStringLiteral("/dropped.jpg")});  // joins while the check runs and waits for the next
  // Made after the engine found this photo closed. Both the cancel and the next check have to
  // leave it alone.
  photos[0].manualClosed = false;

  // Takes effect at once for the phase, the progress and the waiting photo, although the engine's
  // call has not returned yet.
  run->cancel();
  EXPECT_EQ(run->phase(), EyeDetectionPhase::Idle);
  EXPECT_DOUBLE_EQ(run->progress(), 0.0);
  EXPECT_TRUE(run->progressText().isEmpty());
  EXPECT_EQ(photos[0].status, EyeStatus::Done);
  EXPECT_EQ(photos[1].status, EyeStatus::Pending);
  gate->complete();
  // Waits for the cancelled coroutine to end, so that its late answer has been written before the
  // checks below.
  runUntilDone(std::move(running));
  EXPECT_EQ(photos[1].status, EyeStatus::Done);  // the answer in flight still lands
  EXPECT_EQ(photos[1].detectedClosed, true);
  EXPECT_EQ(photos[2].status, EyeStatus::Pending);
  EXPECT_EQ(photos[3].status, EyeStatus::Pending);
  // /one.jpg and /two.jpg only: the cancel is noticed after the answer in flight, and /three.jpg
  // is never sent.
  EXPECT_EQ(engine.detections().size(), 2);
  EXPECT_TRUE(notices.isEmpty());
  EXPECT_TRUE(telemetry.named(QStringLiteral("eye_detection_task_finish")).isEmpty());

  // The gate of /two.jpg is still set but already completed, so this check is not held up.
  runUntilDone(run->start(EyeClosedStrictness::Medium));
  // Two calls from the cancelled check and four from this one.
  EXPECT_EQ(engine.detections().size(), 6);  // every photo again, the dropped one included
  EXPECT_EQ(photos[0].detectedClosed, true);
  EXPECT_EQ(photos[0].manualClosed, false);
  // Only /two.jpg counts as closed: /one.jpg is corrected to open, and the two photos without a
  // scripted verdict come back open.
  EXPECT_EQ(notices, QStringList{QStringLiteral("完成|检测完成：共 4 张，闭眼 1 张，正常 3 张")});
}

TEST_F(EyeDetectionRunTest, PhotosDroppedDuringACheckWaitAsPending) {
  add({QStringLiteral("/one.jpg")});
  auto gate = std::make_shared<SharedCompletion>();
  engine.gates[QStringLiteral("/one.jpg")] = gate;
  auto run = makeRun();
  QCoro::Task<> running = run->start(EyeClosedStrictness::Medium);
  ASSERT_TRUE(pumpUntil([&] { return photos[0].status == EyeStatus::Detecting; }));
  add({QStringLiteral("/late.jpg")});
  gate->complete();
  runUntilDone(std::move(running));
  EXPECT_EQ(run->phase(), EyeDetectionPhase::Finished);
  EXPECT_EQ(photos[1].status, EyeStatus::Pending);
  EXPECT_EQ(engine.detections(), QStringList{QStringLiteral("detect /one.jpg 0.80")});
  // The total is the number of photos the check began with, so it says 1 although the list holds
  // two by now.
  EXPECT_EQ(notices, QStringList{QStringLiteral("完成|检测完成：共 1 张，闭眼 0 张，正常 1 张")});
}

TEST_F(EyeDetectionRunTest, AnAnswerArrivingAfterACancelAndARemovalLandsOnItsOwnPhoto) {
  add({QStringLiteral("/one.jpg"), QStringLiteral("/two.jpg"), QStringLiteral("/three.jpg")});
  engine.verdicts[QStringLiteral("/two.jpg")] = ScriptedEyeEngine::closedAt({5, 6, 7, 8});
  auto gate = std::make_shared<SharedCompletion>();
  engine.gates[QStringLiteral("/two.jpg")] = gate;
  auto run = makeRun();
  QCoro::Task<> running = run->start(EyeClosedStrictness::Medium);
  ASSERT_TRUE(pumpUntil([&] { return photos[1].status == EyeStatus::Detecting; }));
  run->cancel();
  // Moves /two.jpg from index 1 to 0 and /three.jpg from 2 to 1. An answer stored by its old index
  // would land on /three.jpg, so the run has to find the photo by something other than its place.
  photos.erase(photos.begin());  // idle again: the user removes the first photo meanwhile
  gate->complete();
  runUntilDone(std::move(running));
  ASSERT_EQ(photos.size(), 2u);
  EXPECT_EQ(photos[0].file, QStringLiteral("/two.jpg"));
  EXPECT_EQ(photos[0].detectedClosed, true);
  EXPECT_EQ(photos[1].file, QStringLiteral("/three.jpg"));
  EXPECT_EQ(photos[1].status, EyeStatus::Pending) << "the photo now at the old place keeps no foreign answer";
  EXPECT_FALSE(photos[1].detectedClosed.has_value());
}

// Records each copy, notice, overlay message and opened folder. The files are real, so the tests
// can also check what ended up on disk.
class EyeDetectionExportTest : public ::testing::Test {
 protected:
  std::unique_ptr<EyeDetectionExport> makeExport() {
    return std::make_unique<EyeDetectionExport>(EyeDetectionExportEnv{
        .clock = systemAppClock(),
        .copy = [this](QString source, QString target) -> QCoro::Task<> {
          // Noted before anything can throw, so failed copies are in the list as well.
          links.append(source + QStringLiteral(" -> ") + target);
          if (failingSources.contains(source)) throw std::runtime_error("无法复制");
          // QFile::copy refuses to overwrite, so a file already at the target has to go first.
          QFile::remove(target);
          if (!QFile::copy(source, target)) throw std::runtime_error("无法复制");
          co_return;
        },
        .infoBar = [this](InfoBarSeverity, const QString& title, const QString& text) { notices.append(title + u'|' + text); },
        .debugLog = [this](const QString& line) { debugLines.append(line); },
        .showOverlay = [this](const QString& message) { overlay.append(QStringLiteral("show ") + message); },
        .updateOverlay = [this](const QString& message) { overlay.append(message); },
        .releaseOverlay = [this] { overlay.append(QStringLiteral("release")); },
        .openFolder = [this](const QString& folder) { opened.append(folder); },
    });
  }
  // Writes the relative path as the file's content, so a copy can be traced to its source later.
  // The file is flushed and closed when it goes out of scope.
  QString write(const QString& relative) {
    const QString path = root.filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(relative.toUtf8());
    return path;
  }

  QTemporaryDir root;
  QStringList links;
  // Full source paths, as returned by write().
  QStringList failingSources;
  QStringList notices;
  QStringList debugLines;
  QStringList overlay;
  QStringList opened;
};

TEST_F(EyeDetectionExportTest, SharedNamesStayApartAndAPhotoInTheFolderIsLeftAsItIs) {
  const QString folder = root.filePath(QStringLiteral("out/闭眼检测结果"));
  const QString a = write(QStringLiteral("a/me.jpg"));
  const QString b = write(QStringLiteral("b/me.jpg"));
  // Takes the plain name me.jpg in the target folder before the export begins, which is why the
  // other two become me_1.jpg and me_2.jpg.
  const QString inside = write(QStringLiteral("out/闭眼检测结果/me.jpg"));
  auto exporter = makeExport();
  runUntilDone(exporter->start({a, b, inside}, folder));

  // Two copies for three photos: the one that is its own target is never handed to the copy
  // callback, which would have removed it first.
  EXPECT_EQ(links, (QStringList{a + QStringLiteral(" -> ") + folder + QStringLiteral("/me_1.jpg"),
                                b + QStringLiteral(" -> ") + folder + QStringLiteral("/me_2.jpg")}));
  QFile kept(inside);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("out/闭眼检测结果/me.jpg"));
  QFile second(folder + QStringLiteral("/me_2.jpg"));
  ASSERT_TRUE(second.open(QIODevice::ReadOnly));
  EXPECT_EQ(second.readAll(), QByteArray("b/me.jpg"));
  // The photo left in place advances the count too, so the overlay still reaches 3/3.
  EXPECT_EQ(overlay, (QStringList{QStringLiteral("show 正在导出 (0/3)"), QStringLiteral("正在导出 (1/3)"),
                                  QStringLiteral("正在导出 (2/3)"), QStringLiteral("正在导出 (3/3)"),
                                  QStringLiteral("release")}));
  EXPECT_EQ(notices, QStringList{QStringLiteral("导出成功|已导出 3 张未闭眼照片")});
  EXPECT_EQ(opened, QStringList{folder});
}

TEST_F(EyeDetectionExportTest, AFailedFileIsCountedWhileTheExportGoesOnAndNothingToExportOnlyWarns) {
  // Not created here, so the export itself has to make the folder before b.jpg can arrive.
  const QString folder = root.filePath(QStringLiteral("闭眼检测结果"));
  const QString a = write(QStringLiteral("a.jpg"));
  const QString b = write(QStringLiteral("b.jpg"));
  failingSources = {a};
  auto exporter = makeExport();
  runUntilDone(exporter->start({a, b}, folder));
  // With a failure among the files the title is 导出完成 and both counts are given, instead of 导出成功
  // with a single count.
  EXPECT_EQ(notices, QStringList{QStringLiteral("导出完成|成功 1 张，失败 1 张")});
  EXPECT_EQ(debugLines, QStringList{QStringLiteral("导出失败: ") + a + QStringLiteral(", 错误: 无法复制")});
  EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/b.jpg")));
  // The folder is opened even after a partial failure.
  EXPECT_EQ(opened, QStringList{folder});

  notices.clear();
  opened.clear();
  // With an empty list the only outcome checked is the warning: no folder is opened, although the
  // same exporter has just opened one.
  runUntilDone(exporter->start({}, folder));
  EXPECT_EQ(notices, QStringList{QStringLiteral("|没有可导出的未闭眼照片")});
  EXPECT_TRUE(opened.isEmpty());
}

}  // namespace
