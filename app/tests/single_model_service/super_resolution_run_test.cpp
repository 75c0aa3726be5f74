// An enlargement run against a scripted engine in a temporary folder: the progress texts and fractions photo by
// photo, the summary and telemetry, a marked failure counted while the run goes on, incomplete models and a
// failed load, a cancel during a photo, a run gone during a photo, and output names that never take a source.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "page/super_resolution/super_resolution_run.h"
#include "run_until_done.h"
#include "service/native/super_resolution_service.h"
#include "single_model_service/scripted_single_model_engine.h"
#include "support/manual_clock.h"
#include "support/recording_telemetry.h"

namespace {

using single_model_test::ScriptedSingleModelEngine;
using test_support::runUntilDone;

// The defaulted comparison lets whole lists of notices be compared at once, so an extra notice
// fails a test as well as a wrong one.
struct Notice {
  InfoBarSeverity severity;
  QString title;
  QString text;
  bool operator==(const Notice&) const = default;
};

// What the run showed at the moment of one redraw. The values are copied, since the run goes on
// changing after it.
struct Frame {
  double progress;
  QString text;
};

class SuperResolutionRunTest : public ::testing::Test {
 protected:
  // Builds a run whose callbacks write into the fixture's lists. They hold the fixture's address,
  // so the run must not outlive the fixture; the tests keep it as a local variable.
  std::unique_ptr<SuperResolutionRun> makeRun() {
    auto run = std::make_unique<SuperResolutionRun>(SuperResolutionRunEnv{
        .service = service,
        .telemetry = telemetry,
        .clock = clock,
        .modelsComplete = [this] { return answerModelsComplete(); },
        .infoBar = [this](InfoBarSeverity severity, const QString& title,
                          const QString& text) { notices.push_back({severity, title, text}); },
        .redraw = [this] { frames.push_back({observed->progress(), observed->progressText()}); },
        .debugLog = [this](const QString& line) { debugLines.append(line); },
    });
    // The redraw callback reads through this pointer, which is set only once the run is built and
    // does not own it. It is therefore usable from here until the test lets the run go.
    observed = run.get();
    return run;
  }
  // Reads the flag when the run asks, so a test can change the answer between two starts of the
  // same run. It finishes without waiting.
  QCoro::Task<bool> answerModelsComplete() { co_return modelsComplete; }

  // Only forms paths inside the temporary folder and creates no files.
  QStringList photos(std::initializer_list<const char*> names) const {
    QStringList paths;
    for (const char* name : names) paths.append(_root.filePath(QString::fromUtf8(name)));
    return paths;
  }
  // Two levels below the temporary folder and not created here, so a run has to make the whole
  // path itself.
  QString destination() const { return _root.filePath(QStringLiteral("picked/超分结果")); }
  QStringList texts() const {
    QStringList all;
    for (const Frame& frame : frames) all.append(frame.text);
    return all;
  }

  QTemporaryDir _root;
  ScriptedSingleModelEngine engine;
  SuperResolutionService service{engine};
  RecordingTelemetry telemetry;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  bool modelsComplete = true;
  std::vector<Notice> notices;
  std::vector<Frame> frames;
  QStringList debugLines;
  SuperResolutionRun* observed = nullptr;
};

TEST_F(SuperResolutionRunTest, ThreePhotosClimbByThirdsWithTheirPlaceAndTheEnginesMessages) {
  // The engine repeats both items for every photo, so three photos give six reports.
  engine.progressItems = {{.stage = "super_resolution", .progress = 0.5, .message = "正在超分"},
                          {.stage = "super_resolution", .progress = 1.0, .message = "完成"}};
  const auto run = makeRun();
  runUntilDone(run->start(photos({"a.jpg", "b.png", "c.jpg"}), destination(), 4));

  // Eleven redraws: one with an empty text before the first photo, three for each photo (its
  // place, then the two messages), and a closing one.
  EXPECT_EQ(texts(), (QStringList{QString(), QStringLiteral("正在处理 (1/3)"), QStringLiteral("(1/3) · 正在超分"),
                                  QStringLiteral("(1/3) · 完成"), QStringLiteral("正在处理 (2/3)"),
                                  QStringLiteral("(2/3) · 正在超分"), QStringLiteral("(2/3) · 完成"),
                                  QStringLiteral("正在处理 (3/3)"), QStringLiteral("(3/3) · 正在超分"),
                                  QStringLiteral("(3/3) · 完成"), QStringLiteral("处理完成")}));
  // Progress is the finished photos plus the current fraction, divided by the number of photos:
  // halfway through the second it is (1 + 0.5) / 3 = 1/2. A photo's end and the next one's start
  // have the same value, which is why 1/3 and 2/3 appear twice.
  const std::vector<double> expectedProgress{0, 0, 1 / 6.0, 1 / 3.0, 1 / 3.0, 1 / 2.0, 2 / 3.0,
                                             2 / 3.0, 5 / 6.0, 1, 1};
  // Has to be an ASSERT, because the loop below uses the index of one list in the other.
  ASSERT_EQ(frames.size(), expectedProgress.size());
  for (size_t i = 0; i < frames.size(); ++i) EXPECT_NEAR(frames[i].progress, expectedProgress[i], 1e-9) << i;
  EXPECT_EQ(run->state(), SuperResolutionRunState::Finished);
  EXPECT_TRUE(QFileInfo(destination()).isDir());
  // Scale 4 selects the x4 file, and the load comes before any photo is enlarged.
  EXPECT_EQ(engine.calls.first(),
            QStringLiteral("load super_resolution /models/real_esrgan/RealESRGAN_x4.onnx real_esrgan/RealESRGAN_x4.onnx"));
  EXPECT_TRUE(engine.calls.contains(QStringLiteral("enlarge %1 -> %2 x4").arg(photos({"b.png"})[0],
                                                                               destination() + "/b.png")));
  EXPECT_EQ(notices, (std::vector<Notice>{{InfoBarSeverity::Success, QStringLiteral("成功"),
                                           QStringLiteral("超分完成：成功处理 3 张图片")}}));
  // The size is asserted before the first element is read. One finish event is sent for the whole
  // run, not one per photo.
  ASSERT_EQ(telemetry.named(QStringLiteral("super_resolution_task_finish")).size(), 1);
  EXPECT_EQ(telemetry.named(QStringLiteral("super_resolution_task_finish"))[0].fields.result, 1);
  EXPECT_EQ(telemetry.named(QStringLiteral("super_resolution_task_start"))[0].moduleCode,
            QStringLiteral("super_resolution"));
}

TEST_F(SuperResolutionRunTest, AMarkedFailureIsCountedAndLoggedWhileTheRunGoesOn) {
  const QStringList run3 = photos({"a.jpg", "b.jpg", "c.jpg"});
  // The middle photo fails, so there is work both before and after the failure.
  engine.failingInput = run3[1];
  const auto run = makeRun();
  runUntilDone(run->start(run3, destination(), 2));
  EXPECT_EQ(engine.calls.filter(QStringLiteral("enlarge ")).size(), 3);
  // A single failure turns the summary from a success into a warning that gives both counts, here
  // 2 and 1.
  EXPECT_EQ(notices, (std::vector<Notice>{{InfoBarSeverity::Warning, QStringLiteral("完成"),
                                           QStringLiteral("超分完成：成功 2 张，失败 1 张")}}));
  // The log names the source path and the exception's text, which holds the engine's message
  // without its marker.
  EXPECT_EQ(debugLines, (QStringList{QStringLiteral("处理图片失败: %1, 错误: EngineCallException(超分推理失败)").arg(run3[1])}));
  EXPECT_EQ(run->state(), SuperResolutionRunState::Finished);
}

TEST_F(SuperResolutionRunTest, IncompleteModelsOrAFailedLoadLeaveTheRunIdleWithTheirMessage) {
  modelsComplete = false;
  const auto run = makeRun();
  runUntilDone(run->start(photos({"a.jpg"}), destination(), 2));
  EXPECT_EQ(notices, (std::vector<Notice>{{InfoBarSeverity::Warning, QStringLiteral("提示"),
                                           QStringLiteral("请先下载图像超分模型")}}));
  // The model check comes before everything else: neither a load nor a start event may happen when
  // it answers no.
  EXPECT_TRUE(engine.calls.isEmpty());
  EXPECT_TRUE(telemetry.events.isEmpty());

  // The same run is started again, which also shows that the refused start left it usable.
  notices.clear();
  modelsComplete = true;
  engine.failingModelId = QStringLiteral("super_resolution");
  runUntilDone(run->start(photos({"a.jpg"}), destination(), 2));
  EXPECT_EQ(notices, (std::vector<Notice>{{InfoBarSeverity::Error, QStringLiteral("错误"),
                                           QStringLiteral("超分失败: 模型加载失败")}}));
  // Unlike the refused start, a failed load does send a finish event, with result 0 and the bare
  // error; only the notice puts a prefix before it.
  const QList<RecordedTrackEvent> finishes = telemetry.named(QStringLiteral("super_resolution_task_finish"));
  ASSERT_EQ(finishes.size(), 1);
  EXPECT_EQ(finishes[0].fields.result, 0);
  EXPECT_EQ(finishes[0].fields.errorMsg, QStringLiteral("模型加载失败"));
  EXPECT_EQ(run->state(), SuperResolutionRunState::Idle);
  EXPECT_EQ(run->progressText(), QString());
  EXPECT_TRUE(engine.calls.filter(QStringLiteral("enlarge ")).isEmpty());
}

TEST_F(SuperResolutionRunTest, ACancelDuringAPhotoStopsItsEngineWorkTakesNoOutcomeAndStartsNoOther) {
  // Holds the first photo inside the engine, so that start() returns with the run still Running
  // and the cancel falls in the middle of a photo.
  engine.enlargeGate = std::make_shared<SharedCompletion>();
  engine.progressItems = {{.stage = "super_resolution", .progress = 0.5, .message = "正在超分"}};
  const auto run = makeRun();
  QCoro::Task<> running = run->start(photos({"a.jpg", "b.jpg", "c.jpg"}), destination(), 2);
  EXPECT_EQ(run->state(), SuperResolutionRunState::Running);
  ASSERT_FALSE(engine.calls.contains(QStringLiteral("stop")));
  run->cancel();
  // Checked before the task is run to its end: the cancel resets the state and the text at once,
  // without waiting for the engine.
  EXPECT_EQ(run->state(), SuperResolutionRunState::Idle);
  EXPECT_EQ(run->progressText(), QString());
  // Only the stop releases the photo in work: the gate is never opened here.
  runUntilDone(std::move(running));
  EXPECT_EQ(engine.calls.filter(QStringLiteral("enlarge ")).size(), 1);
  EXPECT_EQ(engine.calls.filter(QStringLiteral("stop")).size(), 1) << "the stop reached the photo in work";
  EXPECT_FALSE(engine.calls.contains(QStringLiteral("take"))) << "a stopped photo leaves no outcome to take";
  EXPECT_EQ(run->progressText(), QString()) << "reports after the cancel are ignored";
  EXPECT_EQ(run->progress(), 0);
  EXPECT_TRUE(notices.empty());
  // A cancelled run ends silently, with no summary notice and no finish event.
  EXPECT_TRUE(telemetry.named(QStringLiteral("super_resolution_task_finish")).isEmpty());
}

TEST_F(SuperResolutionRunTest, ARunGoneDuringAPhotoNeitherRedrawsNorReportsNorGoesOn) {
  engine.enlargeGate = std::make_shared<SharedCompletion>();
  auto run = makeRun();
  QCoro::Task<> running = run->start(photos({"a.jpg", "b.jpg"}), destination(), 2);
  // The run is destroyed while its coroutine still waits at the gate. The task is held apart from
  // it and resumes afterwards, when it may no longer touch the run's members or callbacks.
  run.reset();
  // Counted after the run is gone, so redraws made up to and during its destruction are allowed
  // and only later ones fail the test.
  const size_t framesWhenGone = frames.size();
  runUntilDone(std::move(running));
  EXPECT_EQ(frames.size(), framesWhenGone);
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(engine.calls.filter(QStringLiteral("enlarge ")).size(), 1);
  EXPECT_TRUE(engine.calls.contains(QStringLiteral("stop"))) << "a run that goes stops its engine work";
}

TEST_F(SuperResolutionRunTest, AFinishedRunReopensForAnotherOneWhichRunsAndFinishesAgain) {
  const auto run = makeRun();
  run->reopen();
  EXPECT_EQ(run->state(), SuperResolutionRunState::Idle) << "reopening an idle run changes nothing";
  runUntilDone(run->start(photos({"a.jpg"}), destination(), 2));
  ASSERT_EQ(run->state(), SuperResolutionRunState::Finished);
  // Reopening takes a finished run back to Idle and clears its progress and text, ready for the
  // next start.
  run->reopen();
  EXPECT_EQ(run->state(), SuperResolutionRunState::Idle);
  EXPECT_EQ(run->progress(), 0);
  EXPECT_EQ(run->progressText(), QString());
  runUntilDone(run->start(photos({"a.jpg"}), destination(), 4));
  EXPECT_EQ(run->state(), SuperResolutionRunState::Finished);
  // The second run uses its own scale but the same output name: a.jpg from an earlier run does not
  // push the new one to a_1.jpg.
  EXPECT_EQ(engine.calls.filter(QStringLiteral("enlarge ")),
            (QStringList{QStringLiteral("enlarge %1 -> %2 x2").arg(photos({"a.jpg"})[0], destination() + "/a.jpg"),
                         QStringLiteral("enlarge %1 -> %2 x4").arg(photos({"a.jpg"})[0], destination() + "/a.jpg")}));
  EXPECT_EQ(notices.size(), 2u);
}

TEST_F(SuperResolutionRunTest, SharedNamesGetTheirOwnCopiesAndASourceInTheResultFolderIsNeverWritten) {
  ASSERT_TRUE(QDir().mkpath(destination()));
  const QString inside = destination() + QStringLiteral("/x.jpg");
  // The first source already lies where its result would go. The second shares its file name, so
  // both would want x.jpg in the result folder.
  const QStringList sources{inside, _root.filePath(QStringLiteral("x.jpg"))};
  const auto run = makeRun();
  runUntilDone(run->start(sources, destination(), 2));
  // x.jpg is ruled out for both because it is a source. The first photo therefore gets x_1.jpg,
  // and the second, finding that name taken as well, gets x_2.jpg.
  EXPECT_EQ(engine.calls.filter(QStringLiteral("enlarge ")),
            (QStringList{QStringLiteral("enlarge %1 -> %2 x2").arg(inside, destination() + "/x_1.jpg"),
                         QStringLiteral("enlarge %1 -> %2 x2").arg(sources[1], destination() + "/x_2.jpg")}));
}

}  // namespace
