// The open roster project on a real database: the delayed first load with its size repair, the refresh,
// a first load that fails, and the task protocol over every way out of a long task, with the progress
// dialog, the cancel and the engine's stop of face tasks scripted.
#include <memory>
#include <stdexcept>
#include <vector>

#include "group_photo_roster_controller/gpr_detail_fixture.h"

namespace gpr_project_detail_controller_test {
namespace {

using gpr_test::projectRecord;
using gpr_test::StepContext;
using gpr_test::TaskHarness;

class GprProjectDetailControllerTest : public gpr_test::GprDetailControllerFixture {};

TEST_F(GprProjectDetailControllerTest, TheFirstLoadRunsOnTheClock200MsAfterInitAndFillsEveryList) {
  const std::int64_t photoId = addIdImage(projectId, QStringLiteral("张三"), folder(QStringLiteral("gpr_1/a.jpg")));
  addGroupFace(projectId, 1, photoId);
  addGroupFace(projectId, 2);
  // This face belongs to another project and must not turn up: the count expected below is 2, not
  // 3.
  addGroupFace(otherProjectId, 3);
  await(store->setGroupImage(projectId, folder(QStringLiteral("gpr_1/group_photo.jpg")), 4000, 3000));

  controller->onInit();
  // One millisecond short of the delay, the timer is not yet due. Waiting for idle then shows that
  // nothing was started early, with loading still set and the lists still empty.
  clock()->advanceBy(GprProjectDetailController::kInitDelayMs - 1);
  await(controller->idle());
  EXPECT_TRUE(controller->loading());
  EXPECT_TRUE(controller->groupFaces().empty());

  clock()->advanceBy(1);
  await(controller->idle());
  EXPECT_FALSE(controller->loading());
  EXPECT_EQ(controller->project().name, QStringLiteral("三年二班"));
  ASSERT_TRUE(controller->groupImage().has_value());
  EXPECT_EQ(controller->groupImage()->width, 4000);
  EXPECT_EQ(controller->groupFaces().size(), 2u);
  ASSERT_EQ(controller->idImages().size(), 1u);
  EXPECT_EQ(controller->idImages()[0].displayName, QStringLiteral("张三"));
  EXPECT_TRUE(engine.sizeRequests.empty());  // the stored size needs no repair
  EXPECT_GE(changes, 1);
  EXPECT_TRUE(view.bars.empty());
}

// Loading stays true because the load that would clear it never ran. No pending timer may remain,
// or it would later fire into a closed controller.
TEST_F(GprProjectDetailControllerTest, ClosingBeforeTheDelayHasPassedLoadsNothing) {
  controller->onInit();
  controller->onClose();
  clock()->advanceBy(GprProjectDetailController::kInitDelayMs);
  await(controller->idle());
  EXPECT_TRUE(controller->loading());
  EXPECT_EQ(clock()->pendingTimers(), 0u);
}

TEST_F(GprProjectDetailControllerTest, AGroupPhotoWithoutASizeIsMeasuredAndAnUnreadableOneStaysUnmeasured) {
  // engineSize is what the scripted engine answers. An empty width or height means no value was
  // measured, not that the stored column has to be empty.
  struct Case {
    const char* name;
    std::optional<bridge::ImageDimensions> engineSize;
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> height;
  };
  const Case cases[] = {
      {"readable", bridge::ImageDimensions{640, 480}, 640, 480},
      {"unreadable", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = folder(QStringLiteral("gpr_1/group_photo.jpg"));
    // The height is stored and just the width is missing, so one absent side is enough to have the
    // photo measured.
    await(store->setGroupImage(projectId, path, std::nullopt, 480));
    engine.size = c.engineSize;
    engine.sizeRequests.clear();
    view.bars.clear();
    // The repair belongs to the first load, so each case opens a fresh controller on the same
    // project.
    auto opened = makeController(projectRecord(projectId));

    await(opened->initData());

    EXPECT_FALSE(opened->loading());
    EXPECT_EQ(engine.sizeRequests, std::vector<QString>{path});
    ASSERT_TRUE(opened->groupImage().has_value());
    EXPECT_EQ(opened->groupImage()->width, c.width);
    // The size is read back from the store too, as a repair kept in memory alone would be measured
    // again at the next opening.
    const std::optional<GprGroupImage> stored = await(store->getGroupImage(projectId));
    EXPECT_EQ(stored->width, c.width);
    // When the measurement fails, the height of 480 stored before must survive. The failed repair
    // may not overwrite it with an empty value.
    EXPECT_EQ(stored->height, c.height.value_or(480));
    EXPECT_TRUE(view.bars.empty());  // a failed repair is not the user's concern
  }
}

TEST_F(GprProjectDetailControllerTest, AFailedFirstLoadEndsLoadingAndShowsTheError) {
  // Dropping one table makes just part of the load fail, which is enough to fail the whole. The
  // table's name in the bar shows that the database's own message gets through.
  exec(QStringLiteral("DROP TABLE gpr_group_face_recycle"));

  await(controller->initData());

  // The failure is handled inside initData: loading still has to end and listeners still have to
  // be told, or the page would wait forever.
  EXPECT_FALSE(controller->loading());
  ASSERT_EQ(view.bars.size(), 1u);
  EXPECT_EQ(view.bars[0].title, QStringLiteral("错误"));
  EXPECT_EQ(view.bars[0].severity, InfoBarSeverity::Error);
  EXPECT_TRUE(view.bars[0].content.contains(QStringLiteral("gpr_group_face_recycle"))) << view.bars[0].content.toStdString();
  EXPECT_GE(changes, 1);
}

TEST_F(GprProjectDetailControllerTest, ARefreshKeepsAProjectWhoseRowIsGoneAndDropsARemovedGroupPhoto) {
  await(store->setGroupImage(projectId, folder(QStringLiteral("gpr_1/group_photo.jpg")), 10, 10));
  await(controller->initData());
  ASSERT_TRUE(controller->groupImage().has_value());

  // The photo and faces are removed through the store, then the project row by plain SQL. The
  // refresh treats the two differently: an absent photo clears the field, while an absent project
  // row leaves the earlier record in place.
  await(store->deleteGroupImageAndFaces(projectId));
  exec(QStringLiteral("DELETE FROM gpr_projects WHERE id = %1").arg(projectId));
  const int changesBefore = changes;
  await(controller->refreshAll());

  EXPECT_FALSE(controller->groupImage().has_value());
  EXPECT_EQ(controller->project().name, QStringLiteral("三年二班"));  // the row read by the first load
  // Exactly one notification per refresh, however many lists were read again.
  EXPECT_EQ(changes, changesBefore + 1);
}

TEST_F(GprProjectDetailControllerTest, EveryWayOutOfALongTaskEndsWithExactlyOneLastEventAndClearsBusy) {
  struct Case {
    const char* name;
    // The steps get everything through StepContext and capture nothing, so a suspended coroutine
    // does not depend on the lambda object it came from.
    std::function<QCoro::Task<>(StepContext&)> steps;
    QString lastMessage;
    bool errorBar;
  };
  // When the steps return without a last event, the task publishes it: finished by default,
  // cancelled if the flag is set, failed after an exception. An event the steps have already
  // published is kept and no second one is added. The case that drops a table stays last, because
  // the cases share one database.
  const Case cases[] = {
      {"success with a finish",
       ([](StepContext& t) -> QCoro::Task<> {
         t.controller.publishPhase(QStringLiteral("复制 1/1"), 0.5);
         co_await t.controller.finishWith(QStringLiteral("完成"));
       }),
       QStringLiteral("完成"), false},
      {"nothing to do", ([](StepContext&) -> QCoro::Task<> { co_return; }),
       QStringLiteral("完成"), false},
      {"cancel pressed in the dialog",
       ([](StepContext& t) -> QCoro::Task<> {
         // The steps return normally after the cancel, so the cancelled message comes from the
         // flag and not from an exception.
         t.pressCancel();
         co_return;
       }),
       QStringLiteral("已取消"), false},
      {"engine error",
       ([](StepContext&) -> QCoro::Task<> {
         throw std::runtime_error("detector failed");
         // Not reached, but it makes the lambda a coroutine. Without it the exception would leave
         // the plain call instead of being carried by the task.
         co_return;
       }),
       QStringLiteral("失败"), true},
      {"page gone",
       ([](StepContext& t) -> QCoro::Task<> {
         // Destroys the widget while the task runs. The task must not touch it afterwards, and a
         // page that is gone is not an error.
         t.page.reset();
         co_return;
       }),
       QStringLiteral("完成"), false},
      {"a second last event is dropped",
       ([](StepContext& t) -> QCoro::Task<> {
         t.controller.publishFinal(QStringLiteral("已取消"));
         t.controller.publishFinal(QStringLiteral("完成"));
         co_return;
       }),
       QStringLiteral("已取消"), false},
      {"database error",
       ([](StepContext& t) -> QCoro::Task<> {
         // The finish step counts the ID photos again and fails on the dropped table. As the last
         // event must then read as failed, finishWith may not publish its own message before that
         // work is done.
         t.exec(QStringLiteral("DROP TABLE gpr_id_image"));
         co_await t.controller.finishWith(QStringLiteral("完成"));
       }),
       QStringLiteral("失败"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The recordings are cleared per case, while controller and database carry over, so a busy
    // flag left set by one case would make the next refuse to start.
    progress.clear();
    view.bars.clear();
    dialogs.clear();
    auto page = std::make_unique<QWidget>();
    const GprPageHandle handle(page.get());
    bool busyWhileRunning = false;

    const bool started = runTask(handle, GprBusyTest::refuseWhenBusy, [&]() -> QCoro::Task<> {
      busyWhileRunning = controller->busy();
      // The context refers to the page pointer itself, so a case can destroy the widget. It lives
      // in this coroutine's frame, which the co_await below keeps alive until the steps are done.
      StepContext context{*controller, pressCancel, page, [this](const QString& sql) { exec(sql); }};
      co_await c.steps(context);
    });

    EXPECT_TRUE(started);
    EXPECT_TRUE(busyWhileRunning);
    EXPECT_FALSE(controller->busy());
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].projectId, projectId);
    // Every way out must yield one last event at progress 1.0 for this project, failures and
    // cancels included, so that a dialog following the events knows when to close.
    const std::vector<GprProgressEvent> finals = finalEvents();
    ASSERT_EQ(finals.size(), 1u);
    EXPECT_EQ(finals[0].message, c.lastMessage);
    EXPECT_EQ(finals[0].progress, 1.0);
    EXPECT_EQ(finals[0].projectId, projectId);
    EXPECT_EQ(progress.back(), finals[0]);  // nothing follows the last event
    ASSERT_EQ(view.bars.size(), c.errorBar ? 1u : 0u);
    if (c.errorBar) {
      EXPECT_EQ(view.bars[0].title, QStringLiteral("错误"));
    }
  }
}

TEST_F(GprProjectDetailControllerTest, AnEngineRefusalThatEndsALongTaskIsShownInTheFormattersWords) {
  for (const std::exception_ptr& refusal : gpr_test::engineRefusals()) {
    SCOPED_TRACE(gpr_test::userTextOf(refusal).toStdString());
    progress.clear();
    view.bars.clear();
    auto page = std::make_unique<QWidget>();

    // The result is true although the steps throw: it tells whether the task was started, not
    // whether it succeeded.
    EXPECT_TRUE(runTask(GprPageHandle(page.get()), GprBusyTest::refuseWhenBusy, [&]() -> QCoro::Task<> {
      std::rethrow_exception(refusal);
      // Keeps the lambda a coroutine, so that the refusal is thrown inside the task and meets its
      // error handling.
      co_return;
    }));

    ASSERT_EQ(view.bars.size(), 1u);
    EXPECT_EQ(view.bars[0].title, QStringLiteral("错误"));
    EXPECT_EQ(view.bars[0].content.toStdString(), gpr_test::userTextOf(refusal).toStdString());
    gpr_test::expectNoClassNameShown(view.bars);
    ASSERT_EQ(finalEvents().size(), 1u);
    EXPECT_EQ(finalEvents()[0].message, QStringLiteral("失败"));
  }
}

TEST_F(GprProjectDetailControllerTest, ATaskThatCannotStartPublishesNothingAndLeavesBusyAsItWas) {
  auto page = std::make_unique<QWidget>();
  bool ran = false;
  // One set of steps serves all the attempts, and ran stays false unless one of them really
  // starts.
  const auto steps = [&]() -> QCoro::Task<> {
    ran = true;
    co_return;
  };

  enginesReady = false;
  EXPECT_FALSE(runTask(GprPageHandle(page.get()), GprBusyTest::refuseWhenBusy, steps));
  ASSERT_EQ(view.bars.size(), 1u);
  EXPECT_EQ(view.bars[0].title, QStringLiteral("提示"));
  EXPECT_EQ(view.bars[0].content, QStringLiteral("模型尚未初始化，请稍后再试"));
  EXPECT_EQ(view.bars[0].severity, InfoBarSeverity::Warning);

  enginesReady = true;
  // With the engines ready, an empty page handle is by itself enough to refuse the task.
  EXPECT_FALSE(runTask(GprPageHandle(), GprBusyTest::refuseWhenBusy, steps));

  // A task that tests busy refuses while another runs; one that does not runs inside it.
  bool innerRefused = false;
  bool innerIgnoringRan = false;
  EXPECT_TRUE(runTask(GprPageHandle(page.get()), GprBusyTest::refuseWhenBusy, [&]() -> QCoro::Task<> {
    // The refusal needs no clock, so it can be awaited directly. Its steps do not run, and it must
    // leave busy set for the outer task.
    innerRefused = !co_await controller->run(GprPageHandle(page.get()), GprBusyTest::refuseWhenBusy, steps);
    QCoro::Task<bool> ignoring = controller->run(GprPageHandle(page.get()), GprBusyTest::ignoreBusy, steps);
    // A QCoro task starts when it is called, so the inner task is already waiting for its dialog
    // to settle. The test clock moves only by hand, so awaiting the task before this advance would
    // never finish.
    clock()->advanceBy(GprProjectDetailController::kProgressDialogSettleMs);
    innerIgnoringRan = co_await ignoring;
  }));
  EXPECT_TRUE(innerRefused);
  EXPECT_TRUE(innerIgnoringRan);
  EXPECT_TRUE(ran);
  // One dialog for the outer task and one for the task that ignores busy. The three refused
  // attempts opened none.
  EXPECT_EQ(dialogs.size(), 2u);
  EXPECT_FALSE(controller->busy());
}

// A task asked for while the basic models still load waits for the load without a word: it runs once the
// models are there, is refused as before when the load fails, and runs nothing once the page has been let go.
TEST_F(GprProjectDetailControllerTest, ATaskDuringTheModelLoadWaitsForItsOutcome) {
  enum class Ending { loaded, failed, released };
  // runs is the expected result of the task and also whether its steps ran. bars lists the texts
  // shown after the wait, empty when it ended without a word.
  struct Case {
    const char* name;
    Ending ending;
    bool runs;
    std::vector<QString> bars;
  };
  const Case cases[] = {
      {"the models load", Ending::loaded, true, {}},
      {"the load fails", Ending::failed, false, {QStringLiteral("模型尚未初始化，请稍后再试")}},
      {"the page is let go first", Ending::released, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view.bars.clear();
    progress.clear();
    dialogs.clear();
    // Engines not ready together with a closed gate is what marks a load in progress. Not ready
    // with no load running is refused at once.
    enginesReady = false;
    basicLoad.close();
    auto page = std::make_unique<QWidget>();
    bool ran = false;
    // The task is kept and not awaited, because it stays suspended until the gate opens below.
    QCoro::Task<bool> task = controller->run(GprPageHandle(page.get()), GprBusyTest::refuseWhenBusy, [&]() -> QCoro::Task<> {
      ran = true;
      co_return;
    });
    EXPECT_EQ(basicLoad.heldCount(), 1u);
    // A waiting task does not count as busy and opens no dialog. Both begin when it really starts.
    EXPECT_FALSE(controller->busy());
    EXPECT_TRUE(dialogs.empty());
    EXPECT_TRUE(view.bars.empty());
    if (c.ending == Ending::released) {
      // The raw pointer serves as the call target while ownership is moved out of the member.
      // Afterwards controller is null, which the end of the loop tests to build a new one.
      TaskHarness* held = controller.get();
      held->release(std::move(controller));
    }
    // The outcome is set before the gate opens, since the waiting task looks at it on resuming.
    enginesReady = c.ending != Ending::failed;
    basicLoad.open();
    // A task that starts waits on the clock for its dialog to settle. In the other two endings the
    // advance changes nothing.
    clock()->advanceBy(GprProjectDetailController::kProgressDialogSettleMs);
    EXPECT_EQ(await(std::move(task)), c.runs);
    EXPECT_EQ(ran, c.runs);
    EXPECT_EQ(dialogs.size(), c.runs ? 1u : 0u);
    std::vector<QString> bars;
    for (const InfoBarOptions& bar : view.bars) bars.push_back(bar.content);
    EXPECT_EQ(bars, c.bars);
    if (!controller) controller = makeController(projectRecord(projectId, QStringLiteral("旧名")));
  }
}

TEST_F(GprProjectDetailControllerTest, ACancelStopsTheEngineOnlyWhileARosterStreamIsRead) {
  auto page = std::make_unique<QWidget>();
  int streamCancels = 0;

  // Idle: the flag stays set until the next task starts; no other tool's face job is stopped.
  controller->cancelPipeline();
  EXPECT_TRUE(controller->cancelRequested());
  EXPECT_EQ(engine.faceTaskCancels, 0);

  bool clearedAtStart = false;
  bool seenAfterCancel = false;
  runTask(GprPageHandle(page.get()), GprBusyTest::refuseWhenBusy, [&]() -> QCoro::Task<> {
    // Each task clears the flag as it starts, or the cancel pressed while idle would end this one
    // at once.
    clearedAtStart = !controller->cancelRequested();
    {
      // While this scope lives, a cancel calls its callback and stops the engine's face task. The
      // first press uses that up, so two presses still count one of each.
      TaskHarness::EngineStreamScope stream(*controller, [&] { ++streamCancels; });
      pressCancel();
      pressCancel();  // the stream is already left
    }
    // The flag outlives the stream scope, so later steps still see the cancel. The further cancel
    // after it finds no stream open, and both counts stay at 1.
    seenAfterCancel = controller->cancelRequested();
    controller->cancelPipeline();  // between engine steps
    co_return;
  });
  await(controller->idle());

  EXPECT_TRUE(clearedAtStart);
  EXPECT_TRUE(seenAfterCancel);
  EXPECT_EQ(streamCancels, 1);
  EXPECT_EQ(engine.faceTaskCancels, 1);
  ASSERT_EQ(finalEvents().size(), 1u);
  EXPECT_EQ(finalEvents()[0].message, QStringLiteral("已取消"));
}

TEST_F(GprProjectDetailControllerTest, ClosingThePageDuringATaskAsksItToStop) {
  auto page = std::make_unique<QWidget>();
  int streamCancels = 0;
  runTask(GprPageHandle(page.get()), GprBusyTest::refuseWhenBusy, [&]() -> QCoro::Task<> {
    TaskHarness::EngineStreamScope stream(*controller, [&] { ++streamCancels; });
    // Closing takes the same path as a cancel: the flag is set, the open stream is told once and
    // the engine is stopped once.
    controller->onClose();
    co_return;
  });
  await(controller->idle());
  EXPECT_TRUE(controller->cancelRequested());
  EXPECT_EQ(streamCancels, 1);
  EXPECT_EQ(engine.faceTaskCancels, 1);

  // Closed while idle: nothing to stop.
  controller->onClose();
  await(controller->idle());
  EXPECT_EQ(engine.faceTaskCancels, 1);
}

TEST_F(GprProjectDetailControllerTest, TheFinishStepRecountsAndAnnouncesTheProject) {
  addGroupFace(projectId, 1);
  addGroupFace(projectId, 2);
  addIdImage(projectId, QStringLiteral("李四"), QString());
  // The finish step is called by itself, without a task around it, so the single event recorded
  // comes from finishWith and not from the task's own ending.
  await(controller->finishWith(QStringLiteral("完成")));
  EXPECT_EQ(announced, std::vector<std::int64_t>{projectId});
  EXPECT_EQ(controller->project().groupFaceCount, 2);
  EXPECT_EQ(controller->project().idPhotoCount, 1);
  // The list in memory is reloaded as well as the counts, although this controller never ran its
  // first load.
  EXPECT_EQ(controller->groupFaces().size(), 2u);
  ASSERT_EQ(progress.size(), 1u);
  EXPECT_EQ(progress[0], (GprProgressEvent{projectId, 1.0, QStringLiteral("完成"), false}));
}

TEST(GprProgress, SpansClampAndStreamItemsReadAsTheirLines) {
  // The share is clamped to 0..1 before it is mapped onto the span: 0.5 gives 0.2 + 0.5 * 0.4 =
  // 0.4, and values outside land on the ends.
  EXPECT_DOUBLE_EQ(gprMapProgressSpan(-0.5, 0.2, 0.6), 0.2);
  EXPECT_DOUBLE_EQ(gprMapProgressSpan(0.5, 0.2, 0.6), 0.4);
  EXPECT_DOUBLE_EQ(gprMapProgressSpan(1.5, 0.2, 0.6), 0.6);

  // progress may arrive as a fraction or a percentage: 0.5 stays 0.5, 40 becomes 0.4, 250 is held
  // to 1 and -3 to 0.
  struct Case {
    std::string stage;
    std::uint64_t current;
    double progress;
    std::string message;
    double fraction;
    QString detection;
    QString matchingOf3;
  };
  // The clustering label changes between 0.90 and 0.91. A completed item shows its own message,
  // trimmed, and the standard text if that is blank. The matching label follows the current number
  // while detecting, held to the total (9 of 3 reads 3/3), and reads as full in the other stages.
  const Case cases[] = {
      {"detecting", 2, 0.5, "", 0.5, QStringLiteral("正在检测合影人脸…"), QStringLiteral("正在匹配人脸 2/3")},
      {"detecting", 9, 40, "", 0.4, QStringLiteral("正在检测合影人脸…"), QStringLiteral("正在匹配人脸 3/3")},
      {"clustering", 0, 91, "", 0.91, QStringLiteral("正在汇总检测结果…"), QStringLiteral("正在匹配人脸 3/3")},
      {"clustering", 0, 0.9, "", 0.9, QStringLiteral("正在整理人脸分组…"), QStringLiteral("正在匹配人脸 3/3")},
      {"completed", 3, 100, "  ", 1.0, QStringLiteral("处理检测数据…"), QStringLiteral("正在匹配人脸 3/3")},
      {"completed", 3, 250, " 第 2 张 ", 1.0, QStringLiteral("第 2 张"), QStringLiteral("正在匹配人脸 3/3")},
      {"loading", 0, -3, "", 0.0, QStringLiteral("正在检测合影人脸…"), QStringLiteral("正在匹配人脸 3/3")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage + " " + std::to_string(c.progress));
    const bridge::ClusterProgress item{c.stage, c.current, 3, c.progress, c.message};
    EXPECT_DOUBLE_EQ(gprClusterProgress01(item), c.fraction);
    EXPECT_EQ(gprDetectionProgressLabel(item), c.detection);
    EXPECT_EQ(gprMatchingFaceProgressLabel(item, 3), c.matchingOf3);
  }
  // With no faces to match, the total is raised to 1, so the label reads 0/1 and not 0/0.
  EXPECT_EQ(gprMatchingFaceProgressLabel(bridge::ClusterProgress{"detecting", 0, 0, 0, ""}, 0),
            QStringLiteral("正在匹配人脸 0/1"));
}

}  // namespace
}  // namespace gpr_project_detail_controller_test
