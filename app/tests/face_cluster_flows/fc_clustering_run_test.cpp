// A clustering run of the detail controller against the fake engine: what it sends, the progress events
// the dialog follows, cancelling, the engine's failures and empty results, the stored outcome, telemetry,
// and the starts that must do nothing; and a run through a fake page.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <QPushButton>

#include "face_cluster_controllers/recording_flow_page.h"
#include "face_cluster_flows/fc_clustering_fixture.h"

namespace fc_clustering_test {
namespace {

using bridge::FunctionId;

// Compared member by member, with exact doubles, so expected lists must use the same literals the
// engine items were sent with. isStored defaults to false, which lets most expected events leave
// it out.
struct Event {
  double progress;
  QString message;
  bool isRunning;
  bool isStored = false;
  bool operator==(const Event&) const = default;
};

// Drops the project id after checking it on each event, so a comparison of plain lists also proves
// that no event went out under another project.
std::vector<Event> asEvents(const std::vector<FcClusterProgressEvent>& events, std::int64_t projectId) {
  std::vector<Event> plain;
  for (const FcClusterProgressEvent& event : events) {
    EXPECT_EQ(event.projectId, projectId);
    plain.push_back({event.progress, event.message, event.isRunning, event.isStored});
  }
  return plain;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Event.
// Without it a failed comparison would print raw bytes.
void PrintTo(const Event& event, std::ostream* out) {
  *out << "(" << event.progress << ", " << event.message.toStdString() << ", " << event.isRunning << ", "
       << event.isStored << ")";
}

const QString kWorking = QStringLiteral("正在处理…");
const QString kCancelled = QStringLiteral("已取消");
const QString kCancelButton = QStringLiteral("取消");

class ClusteringRunTest : public ClusteringTest {
 protected:
  void SetUp() override {
    ClusteringTest::SetUp();
    projectId = addProject(QStringLiteral("毕业照"));
    addImage(projectId, QStringLiteral("/p/a.jpg"), 1);
    // The photo added with 2 is listed before the one added with 1, so a run sends b.jpg first.
    // The result builders below keep the same order.
    addImage(projectId, QStringLiteral("/p/b.jpg"), 2);
  }

  // Three faces on the two photos, one person of two faces and one suspected cluster.
  static bridge::ClusterResult twoPersonResult() {
    bridge::ClusterResult result;
    result.success = true;
    result.total_images = 2;
    result.total_faces = 3;
    result.total_clusters = 2;
    // Counted across the photos, faces 0 and 1 lie on b.jpg and face 2 on a.jpg. The first cluster
    // {0, 2} therefore joins one face from each photo, and the isolated cluster {1} holds the
    // other face of b.jpg.
    result.image_results = {photoResult(QStringLiteral("/p/b.jpg"), {face(1), face(2)}),
                            photoResult(QStringLiteral("/p/a.jpg"), {face(3)})};
    result.clusters = {cluster(0, {0, 2}, 2), cluster(1, {1}, 1, true)};
    return result;
  }

  // A finished job that found no face.
  static bridge::ClusterResult emptyResult() {
    bridge::ClusterResult result;
    // Everything else keeps its default, so the job counts as successful while its lists are
    // empty. That is a different path from a failed job.
    result.success = true;
    return result;
  }

  // A run with the saliency filter off and the middle strictness, up to its engine job.
  struct StartedRun {
    // Declared before the task, so that the task is destroyed first and a suspended run never
    // outlives the controller it belongs to.
    std::unique_ptr<DetailHarness> controller;
    QCoro::Task<> run;
    BatchCall call;
  };
  StartedRun startRun() {
    // Clears what the previous pass of a loop recorded, so counts such as "one cancel call" or
    // "one bar" start from zero for each case.
    startAfresh();
    auto controller = makeRunController(projectId);
    QCoro::Task<> run = controller->clustering().start(windowPage(*controller), false, 0.4);
    const BatchCall call = awaitBatchCall();
    return {std::move(controller), std::move(run), call};
  }

  std::size_t finishEvents() const { return static_cast<std::size_t>(telemetry.named(QStringLiteral("face_cluster_task_finish")).size()); }
  // Read from the database and not from the controller, so it shows what was stored and not what
  // the controller holds in memory.
  std::int64_t isClustered() { return queryInt(QStringLiteral("SELECT is_clustered FROM fc_projects WHERE id = %1").arg(projectId)); }

  std::int64_t projectId = 0;
};

TEST_F(ClusteringRunTest, ARunSendsThePhotosFollowsTheEngineStoresTheResultAndReports) {
  clock()->advanceBy(5000);
  auto controller = makeRunController(projectId);
  std::vector<QVariant> updates;
  // Subscribed after the controller has been made and refreshed, so just the updates sent by the
  // run are collected.
  EventSubscription updated = events.on(QStringLiteral("fc_project_updated"), [&](const QVariant& id) { updates.push_back(id); });

  QCoro::Task<> run = controller->clustering().start(windowPage(*controller), true, 0.7);
  EXPECT_EQ(openDialogs(), 1) << "the dialog opens before the run starts";
  EXPECT_TRUE(progressEvents().empty()) << "nothing is sent before the dialog listens";
  // awaitBatchCall moves the clock by exactly this pause, so the sum is the time at which the run
  // proper begins. It forms the last part of the expected task id and has to be computed before
  // the clock moves.
  const std::int64_t startedAt = nowMs() + FcClusteringFlow::kDialogDelayMs;
  const BatchCall call = awaitBatchCall();
  EXPECT_EQ(call.paths, (std::vector<std::string>{"/p/b.jpg", "/p/a.jpg"})) << "the photo list, newest first";
  // The strictness of 0.7 arrives unchanged as the face quality threshold, while the similarity
  // threshold for it is 0.55. The saliency threshold is sent because the filter is on.
  EXPECT_EQ(call.similarityThreshold, 0.55);
  EXPECT_FALSE(call.singlePersonPhotos);
  EXPECT_EQ(call.enableSaliencyDetection, true);
  EXPECT_EQ(call.saliencyThreshold, 0.65f);
  EXPECT_EQ(call.faceQualityThreshold, 0.7f);
  EXPECT_TRUE(controller->clustering().isRunning());

  sendProgress(call, 0.4, "检测人脸 1/2");
  // The first event is the working message sent when the run begins, so the engine's item is the
  // second one.
  pumpUntil([&] { return progressEvents().size() == 2; }, "the engine's item was not passed on");
  EXPECT_EQ(controller->clustering().message(), QStringLiteral("检测人脸 1/2"));
  // The clock stands still otherwise, so this step alone makes up the duration of 2500 ms expected
  // in the finish event.
  clock()->advanceBy(2500);
  finishEngineJob(call, twoPersonResult());
  await(std::move(run));

  // The stored flag is set on an event that still says running, and a separate last event ends the
  // run with the same text and without the flag. A listener that waits for the stored result must
  // therefore not look at the last event alone.
  EXPECT_EQ(asEvents(progressEvents(), projectId),
            (std::vector<Event>{{0, kWorking, true},
                                {0.4, QStringLiteral("检测人脸 1/2"), true},
                                {0.95, QStringLiteral("正在保存数据..."), true},
                                {1, QStringLiteral("完成！"), true, true},
                                {1, QStringLiteral("完成！"), false}}));
  EXPECT_EQ(openDialogs(), 0) << "the last event closes the dialog";
  EXPECT_FALSE(controller->clustering().isRunning());
  // One confirmed person and one suspected cluster: the toast counts persons as the person list does.
  EXPECT_EQ(barTexts(), (std::vector<QString>{QStringLiteral("成功/分片完成：3 个人脸，1 个人物")}));
  EXPECT_EQ(isClustered(), 1);
  // The flag was written to the database by the run, so the controller can show it only after
  // loading the project again.
  EXPECT_TRUE(controller->project().isClustered) << "the project was reloaded";
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].toLongLong(), projectId);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_faces")), 3);
  // The isolated cluster is not a person, so one is stored here, while the telemetry below reports
  // both clusters.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT person_count FROM fc_projects WHERE id = %1").arg(projectId)), 1);

  const QString taskId = QStringLiteral("fc_%1_%2").arg(projectId).arg(startedAt);
  const auto started = telemetry.named(QStringLiteral("face_cluster_task_start"));
  // A fatal check, because the lines below index into the list.
  ASSERT_EQ(started.size(), 1);
  EXPECT_EQ(started[0].moduleCode, QStringLiteral("face_cluster"));
  EXPECT_EQ(started[0].fields.taskId, QJsonValue(taskId));
  EXPECT_EQ(started[0].fields.eventProps, (QJsonObject{{QStringLiteral("photo_count"), 2}}));
  const auto finished = telemetry.named(QStringLiteral("face_cluster_task_finish"));
  ASSERT_EQ(finished.size(), 1);
  EXPECT_EQ(finished[0].moduleCode, QStringLiteral("face_cluster"));
  EXPECT_EQ(finished[0].fields.taskId, QJsonValue(taskId));
  EXPECT_EQ(finished[0].fields.result, 1);
  EXPECT_EQ(finished[0].fields.durationMs, 2500);
  EXPECT_EQ(finished[0].fields.eventProps,
            (QJsonObject{{QStringLiteral("input_count"), 2}, {QStringLiteral("output_count"), 2},
                         {QStringLiteral("success_count"), 2}, {QStringLiteral("fail_count"), 0},
                         {QStringLiteral("photo_count"), 2}, {QStringLiteral("face_detected_count"), 3},
                         {QStringLiteral("cluster_count"), 2}}));
}

// Each case breaks one condition and meets the others, so the bar that appears can be traced to
// that condition. A page that has gone gets no bar.
TEST_F(ClusteringRunTest, StartsThatMustNotRunShowTheirReasonAndTouchNeitherEngineNorDialog) {
  struct Case {
    const char* name;
    bool withPhotos;
    bool modelsReady;
    bool withPage;
    std::vector<QString> bars;
  };
  const Case cases[] = {
      {"no photos", false, true, true, {QStringLiteral("提示/没有可处理的图片")}},
      {"models not ready", true, false, true, {QStringLiteral("提示/模型尚未初始化，请稍后再试")}},
      {"page gone", true, true, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startAfresh();
    modelsReady = c.modelsReady;
    // The other project is created without images, which is what leaves the run with an empty
    // photo list.
    const std::int64_t project = c.withPhotos ? projectId : addProject(QStringLiteral("空"));
    auto controller = makeRunController(project);
    QCoro::Task<> run =
        controller->clustering().start(flowPage(c.withPage ? window.get() : nullptr, *controller), false, 0.4);
    // Lets the pause pass, so a run that was wrongly set going would have its chance to show an
    // event or an engine call before the checks.
    clock()->advanceBy(FcClusteringFlow::kDialogDelayMs);
    await(std::move(run));
    EXPECT_EQ(barTexts(), c.bars);
    EXPECT_EQ(openDialogs(), 0);
    EXPECT_TRUE(progressEvents().empty());
    // Stricter than counting batch calls: no engine call of any kind may have been made.
    EXPECT_TRUE(fake.dispatched.empty());
    EXPECT_TRUE(telemetry.events.isEmpty());
  }
}

// A start while the basic models still load waits for the load, busy and silent: it runs once the models are
// there, refuses as before when the load ends without them, and does nothing once the page has closed.
TEST_F(ClusteringRunTest, AStartDuringTheModelLoadWaitsForItsOutcome) {
  enum class Ending { loaded, failed, pageClosed };
  struct Case {
    const char* name;
    Ending ending;
    std::vector<QString> bars;
    // How many engine jobs the case should end up with.
    std::size_t runs;
  };
  const Case cases[] = {
      {"the models load", Ending::loaded, {QStringLiteral("提示/未检测到人脸")}, 1},
      {"the load fails", Ending::failed, {QStringLiteral("提示/模型尚未初始化，请稍后再试")}, 0},
      {"the page closes first", Ending::pageClosed, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startAfresh();
    modelsReady = false;
    // Holds the load open, so the start below stays suspended until endBasicLoad lets it go on.
    basicLoad.close();
    auto controller = makeRunController(projectId);
    QCoro::Task<> run = controller->clustering().start(windowPage(*controller), false, 0.4);
    EXPECT_FALSE(run.isReady());
    // One waiter, taken before the second start, shows that the first one is parked on the load
    // and not on the dialog pause.
    EXPECT_EQ(basicLoad.heldCount(), 1u);
    QCoro::Task<> second = controller->clustering().start(windowPage(*controller), false, 0.4);
    // A task that is ready at once returned without suspending, so it can neither wait for the
    // load nor start a job later.
    EXPECT_TRUE(second.isReady()) << "a second start meets the first one's wait";
    EXPECT_TRUE(barTexts().empty());
    EXPECT_TRUE(fake.dispatched.empty());
    // The close comes before the load ends, and the load then ends well in this case. The missing
    // run is thus due to the closed page and not to missing models.
    if (c.ending == Ending::pageClosed) await(controller->onClose());
    endBasicLoad(c.ending != Ending::failed);
    if (c.ending == Ending::loaded) finishEngineJob(awaitBatchCall(), emptyResult());
    await(std::move(run));
    // A further pause after the run has ended gives a second job the time to start, which the
    // count below would reveal.
    clock()->advanceBy(FcClusteringFlow::kDialogDelayMs);
    EXPECT_EQ(barTexts(), c.bars);
    EXPECT_EQ(callCount(FunctionId::batch_process_with_progress), c.runs);
    // The wait must release the busy state on all three endings, or a later start would be turned
    // away.
    EXPECT_FALSE(controller->clustering().isBusy());
  }
}

TEST_F(ClusteringRunTest, AStartWhileARunIsUnderWayDoesNothingAndAnEmptyResultStoresNothing) {
  auto controller = makeRunController(projectId);
  QCoro::Task<> run = controller->clustering().start(windowPage(*controller), false, 0.4);
  // The flow has to count as taken from the moment it opens its dialog, before any engine job
  // exists. Otherwise two starts in quick succession would each get past the check.
  QCoro::Task<> duringPause = controller->clustering().start(windowPage(*controller), false, 0.4);
  EXPECT_TRUE(duringPause.isReady()) << "a start while the dialog opens";
  const BatchCall call = awaitBatchCall();
  EXPECT_EQ(call.enableSaliencyDetection, false);
  // With the filter off the flag is sent as false and its threshold is left absent instead of
  // being sent as a number.
  EXPECT_FALSE(call.saliencyThreshold.has_value());
  QCoro::Task<> duringRun = controller->clustering().start(windowPage(*controller), false, 0.4);
  EXPECT_TRUE(duringRun.isReady());
  // Two further starts have been turned away by now, and neither may have opened a dialog of its
  // own.
  EXPECT_EQ(openDialogs(), 1);

  finishEngineJob(call, emptyResult());
  await(std::move(run));
  clock()->advanceBy(FcClusteringFlow::kDialogDelayMs);
  EXPECT_EQ(callCount(FunctionId::batch_process_with_progress), 1u);
  EXPECT_EQ(barTexts(), (std::vector<QString>{QStringLiteral("提示/未检测到人脸")}));
  EXPECT_EQ(isClustered(), 0);
  EXPECT_EQ(finishEvents(), 0u);
  // An empty result ends with the progress and text the run last had. There is no saving step and
  // no stored event, because nothing is written.
  EXPECT_EQ(asEvents(progressEvents(), projectId), (std::vector<Event>{{0, kWorking, true}, {0, kWorking, false}}));
}

TEST_F(ClusteringRunTest, APageClosedWhileItsDialogOpensStartsNoRunAndClosesTheDialog) {
  auto controller = makeRunController(projectId);
  QCoro::Task<> run = controller->clustering().start(windowPage(*controller), false, 0.4);
  // The run is suspended in its pause here, since the clock has not moved. It notices the closed
  // page only when it resumes.
  await(controller->onClose());
  clock()->advanceBy(FcClusteringFlow::kDialogDelayMs);
  await(std::move(run));
  // An ending event is sent although no run began, because the dialog is already open and closes
  // on it.
  EXPECT_EQ(asEvents(progressEvents(), projectId), (std::vector<Event>{{0, kCancelled, false}}));
  EXPECT_EQ(openDialogs(), 0);
  EXPECT_EQ(callCount(FunctionId::batch_process_with_progress), 0u);
  EXPECT_TRUE(telemetry.events.isEmpty());
}

TEST_F(ClusteringRunTest, ACancelWhileTheDialogOpensStartsNoRunAndEndsAsCancelledOnce) {
  auto controller = makeRunController(projectId);
  QCoro::Task<> run = controller->clustering().start(windowPage(*controller), false, 0.4);
  // Sets the cancel while the run is in its pause, before there is an engine job to stop.
  controller->cancelClustering();
  clock()->advanceBy(FcClusteringFlow::kDialogDelayMs);
  // Either outcome ends the wait, so a run that wrongly starts its job is reported below instead
  // of stalling the test.
  pumpUntil([&] { return run.isReady() || callIndex(FunctionId::batch_process_with_progress).has_value(); },
            "the run neither ended nor started its job");
  if (const std::optional<std::size_t> index = callIndex(FunctionId::batch_process_with_progress)) {
    ADD_FAILURE() << "the engine job started after the cancel";
    // Completes the unexpected job, without which the await below would never see the run end.
    finishEngineJob(decodeBatchCall(fake.dispatched.at(*index), *index), emptyResult());
  }
  await(std::move(run));
  // Answers whatever engine calls the cancel may have left open, so no coroutine is still waiting
  // when the test ends.
  answerPendingCalls(test_support::WireBytes().success().u64(0));

  EXPECT_EQ(asEvents(progressEvents(), projectId), (std::vector<Event>{{0, kCancelled, false}}));
  EXPECT_EQ(openDialogs(), 0);
  EXPECT_FALSE(controller->clustering().isRunning());
  // The flag belongs to the controller and outlives the run, so it has to be reset when the run
  // ends. A flag left set would cancel the next run at its first check.
  EXPECT_FALSE(controller->cancelFlag(fc_detail_test::Flow::Clustering)) << "the next run starts without the old cancel";
  EXPECT_TRUE(view.bars.empty());
  EXPECT_TRUE(telemetry.events.isEmpty());
}

TEST_F(ClusteringRunTest, ClusteringAndTargetPersonImportNeverRunTogether) {
  auto controller = makeRunController(projectId);
  {
    // An import under way: clustering does not start, without a word.
    const auto importing = controller->run(fc_detail_test::Flow::TargetPersonImport);
    QCoro::Task<> refused = controller->clustering().start(windowPage(*controller), false, 0.4);
    EXPECT_TRUE(refused.isReady());
    // Passes the pause, so a refused start that had only been delayed would still be caught by the
    // checks below.
    clock()->advanceBy(FcClusteringFlow::kDialogDelayMs);
    EXPECT_EQ(openDialogs(), 0);
    EXPECT_TRUE(progressEvents().empty());
    EXPECT_TRUE(view.bars.empty());
    EXPECT_EQ(callCount(FunctionId::batch_process_with_progress), 0u);
  }

  // Clustering starting, then running: the import does not start, without a word.
  const QStringList photos{QStringLiteral("/p/a.jpg")};
  QCoro::Task<> run = controller->clustering().start(windowPage(*controller), false, 0.4);
  // Tried during the dialog pause, where no engine job exists yet, and again below once the job
  // runs. Both stages have to shut the import out.
  QCoro::Task<> whileStarting = controller->targetImport().start(windowPage(*controller), photos, true, [] {});
  EXPECT_TRUE(whileStarting.isReady());
  const BatchCall call = awaitBatchCall();
  QCoro::Task<> whileRunning = controller->targetImport().start(windowPage(*controller), photos, true, [] {});
  EXPECT_TRUE(whileRunning.isReady());
  EXPECT_FALSE(controller->targetImport().isRunning());
  EXPECT_EQ(openDialogs(), 1) << "only the clustering dialog";
  EXPECT_TRUE(view.bars.empty());

  finishEngineJob(call, emptyResult());
  await(std::move(run));
  // This is the import's own pause, so an import that had slipped through would have had time to
  // begin.
  clock()->advanceBy(FcTargetImportFlow::kDialogDelayMs);
  EXPECT_EQ(callCount(FunctionId::batch_process_with_progress), 1u);
}

TEST_F(ClusteringRunTest, PhotosTheEngineCouldNotReadAreCountedAfterTheRun) {
  addImage(projectId, QStringLiteral("/p/c.jpg"), 3);
  // A photo that could not be read comes back with an error text and no faces, whereas a readable
  // photo without a face has no error. Only the former may be counted.
  const auto unreadable = [](const char* path) {
    bridge::ImageFaceResult result = photoResult(QString::fromLatin1(path), {});
    result.error = "加载图片失败: 无法识别图片格式";
    return result;
  };
  struct Case {
    const char* name;
    bool faceFound;
    std::vector<QString> bars;
  };
  const Case cases[] = {
      {"a face on the readable photo", true,
       {QStringLiteral("成功/分片完成：1 个人脸，1 个人物"), QStringLiteral("提示/2 张照片无法读取")}},
      {"no face at all", false, {QStringLiteral("提示/未检测到人脸"), QStringLiteral("提示/2 张照片无法读取")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [controller, run, call] = startRun();
    bridge::ClusterResult result;
    result.success = true;
    result.total_images = 3;
    // Two of the three photos carry an error, which gives the count of 2 in both cases.
    result.image_results = {unreadable("/p/c.jpg"), photoResult(QStringLiteral("/p/b.jpg"), {}), unreadable("/p/a.jpg")};
    if (c.faceFound) {
      // The readable photo is at index 1, but its face is still face 0 of the whole result, since
      // the unreadable photo before it adds none.
      result.image_results[1] = photoResult(QStringLiteral("/p/b.jpg"), {face(1)});
      result.total_faces = 1;
      result.total_clusters = 1;
      result.clusters = {cluster(0, {0}, 0)};
    }
    finishEngineJob(call, result);
    await(std::move(run));
    EXPECT_EQ(barTexts(), c.bars);
    ASSERT_FALSE(view.bars.empty());
    // The note on unreadable photos comes after the bar with the outcome, so it is the last one in
    // both cases.
    EXPECT_EQ(view.bars.back().severity, InfoBarSeverity::Warning);
  }
}

TEST_F(ClusteringRunTest, AFailedResultShowsTheEnginesMessageAndStoresNothing) {
  struct Case {
    const char* name;
    // Absent when the engine gives no reason; the bar then falls back to a general text.
    std::optional<std::string> engineText;
    QString bar;
  };
  const Case cases[] = {{"with a text", "显存不足", QStringLiteral("错误/显存不足")},
                        {"without a text", std::nullopt, QStringLiteral("错误/分片失败")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [controller, run, call] = startRun();
    // The failed result still carries three faces and two clusters. Finding no rows afterwards
    // shows that the success flag is what blocks storing, not an empty list.
    bridge::ClusterResult failed = twoPersonResult();
    failed.success = false;
    failed.error_message = c.engineText;
    finishEngineJob(call, failed);
    await(std::move(run));
    answerPendingCalls(test_support::WireBytes().success().u64(0));
    EXPECT_EQ(barTexts(), (std::vector<QString>{c.bar}));
    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_faces")), 0);
    EXPECT_EQ(isClustered(), 0);
    EXPECT_FALSE(progressEvents().back().isRunning);
  }
}

TEST_F(ClusteringRunTest, CancellingEndsWithTheCancelledTextStoresNothingAndTracksNoFinish) {
  // What the engine's stream does first after the cancel. The run has to end as cancelled
  // whichever of the three comes.
  enum class After { item, end, error };
  struct Case {
    const char* name;
    After after;
  };
  for (const Case c : {Case{"next item", After::item}, Case{"stream end", After::end}, Case{"stream error", After::error}}) {
    SCOPED_TRACE(c.name);
    auto [controller, run, call] = startRun();
    sendProgress(call, 0.3, "检测人脸");
    // The run must have taken this item before the cancel, because the final event repeats the
    // last progress it held, 0.3.
    pumpUntil([&] { return controller->clustering().progress() == 0.3; }, "the item was not taken");
    controller->cancelClustering();
    pumpUntil([&] { return callCount(FunctionId::cancel_all_face_tasks) == 1; }, "the engine was not told to stop");
    switch (c.after) {
      // The stream is left open here, so the run has to end on seeing the item, without waiting
      // for a close.
      case After::item: sendProgress(call, 0.6, "聚类"); break;
      case After::end: endStream(call); break;
      // An error after a cancel is the expected outcome of stopping the job, so it must lead
      // neither to an error bar nor to a failed finish in the telemetry.
      case After::error: ASSERT_TRUE(fake.post(call.port, test_support::errorMessage("任务已取消"))); break;
    }
    await(std::move(run));
    answerPendingCalls(test_support::WireBytes().success().u64(0));

    const std::vector<Event> seen = asEvents(progressEvents(), projectId);
    // Still 0.3 even after the item with 0.6, so progress that arrives after the cancel is not
    // taken over.
    EXPECT_EQ(seen.back(), (Event{0.3, kCancelled, false}));
    // Just one event may end the run. A second one could be taken for the end of a later run of
    // the same project.
    EXPECT_EQ(std::ranges::count(seen, false, &Event::isRunning), 1);
    EXPECT_EQ(callCount(FunctionId::get_last_cluster_result), 0u);
    // An item seen after the cancel asks the engine once more to stop the job.
    EXPECT_EQ(callCount(FunctionId::cancel_all_face_tasks), c.after == After::item ? 2u : 1u);
    EXPECT_TRUE(view.bars.empty());
    EXPECT_EQ(finishEvents(), 0u);
    EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_faces")), 0);
    EXPECT_EQ(openDialogs(), 0);
    EXPECT_FALSE(controller->clustering().isRunning());
  }
}

TEST_F(ClusteringRunTest, TheDialogsCancelButtonCancelsThisControllersRun) {
  auto [controller, run, call] = startRun();
  QCoreApplication::sendPostedEvents();  // the dialog's buttons lay out
  QPushButton* cancel = nullptr;
  // The search goes through all levels below the window, so the text and the visibility narrow it
  // down to the button a user could press.
  for (QPushButton* button : window->findChildren<QPushButton*>()) {
    if (button->text() == kCancelButton && button->isVisibleTo(window.get())) cancel = button;
  }
  ASSERT_NE(cancel, nullptr);
  cancel->click();
  // Checked without pumping the event loop, so the click must reach the controller directly.
  // Telling the engine takes longer and is waited for below.
  EXPECT_TRUE(controller->cancelFlag(fc_detail_test::Flow::Clustering));
  pumpUntil([&] { return callCount(FunctionId::cancel_all_face_tasks) == 1; }, "the engine was not told to stop");
  endStream(call);
  await(std::move(run));
  // No engine item was sent in this run, so the cancelled event carries a progress of 0.
  EXPECT_EQ(asEvents(progressEvents(), projectId).back(), (Event{0, kCancelled, false}));
  EXPECT_EQ(openDialogs(), 0);
}

TEST_F(ClusteringRunTest, AnEngineFailureTracksAFailedFinishWithTheTextCutAndShowsItsUserMessage) {
  // Longer than the 200 characters kept for telemetry, so the cut can be seen: 200 are tracked
  // while the bar shows all 300.
  const std::string longText(300, 'e');
  struct Case {
    const char* name;
    bool failsInTheStream;  // else the result fetch fails
    std::string text;
    // The telemetry keeps the tag in front of the message, while the bar shows the text without
    // it. The two expectations therefore differ in the tagged case.
    QString trackedError;
    QString userText;  // what the info bar shows after its prefix: the tagged message, else the engine's text
    // Engine errors reported on their own, apart from the finish event. Among these cases only the
    // tagged text leads to one.
    int engineErrorEvents;
  };
  const Case cases[] = {
      {"long stream error", true, longText, QString::fromStdString(longText.substr(0, 200)),
       QString::fromStdString(longText), 0},
      {"no result held", false, "没有可用的聚类结果", QStringLiteral("没有可用的聚类结果"),
       QStringLiteral("没有可用的聚类结果"), 0},
      {"inference failed", true, "[AI_ENGINE_INFERENCE_FAILED] 推理出错", QStringLiteral("[AI_ENGINE_INFERENCE_FAILED] 推理出错"),
       QStringLiteral("推理出错"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [controller, run, call] = startRun();
    // Time passes between the start of the job and its failure, so the finish event has to report
    // a duration of 700 ms for a failed run too.
    clock()->advanceBy(700);
    if (c.failsInTheStream) {
      ASSERT_TRUE(fake.post(call.port, test_support::errorMessage(c.text)));
    } else {
      // The stream ends normally in this case and the error arrives as the answer to the fetch.
      // Both routes must end in the same report.
      endStream(call);
      answerResult(test_support::errorMessage(c.text));
    }
    await(std::move(run));
    answerPendingCalls(test_support::WireBytes().success().u64(0));

    const auto finished = telemetry.named(QStringLiteral("face_cluster_task_finish"));
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0].fields.result, 0);
    EXPECT_EQ(finished[0].fields.durationMs, 700);
    EXPECT_EQ(finished[0].fields.errorMsg, c.trackedError);
    EXPECT_EQ(telemetry.named(QStringLiteral("app_error")).size(), c.engineErrorEvents);
    ASSERT_EQ(view.bars.size(), 1u);
    EXPECT_EQ(view.bars[0].title, QStringLiteral("错误"));
    // The prefix is added once, and nothing from the exception or the transport may come between
    // it and the engine's text.
    EXPECT_EQ(view.bars[0].content, QStringLiteral("分片失败: ") + c.userText) << "the engine's words alone";
    EXPECT_FALSE(progressEvents().back().isRunning);
    EXPECT_EQ(openDialogs(), 0);
    EXPECT_EQ(isClustered(), 0);
  }
}

// Through a fake page, which records the progress dialogs a run asks for with the cancel lookup each is
// given, and its notices: a finished, a cancelled and a failed run, and a page that has gone.
class FakeClusteringPage final : public FcClusteringFlow::Page, public RecordingFlowPage {
 public:
  void openClusteringProgress(std::int64_t projectId, FcProgressJobControlLookup control) override {
    progressOpened.push_back(projectId);
    // Kept after the call returns, so a test can look up the cancel operation later, while the run
    // is going on.
    controls.push_back(std::move(control));
  }

  std::vector<std::int64_t> progressOpened;
  std::vector<FcProgressJobControlLookup> controls;
};

// Takes the project, the two photos and the result builders from the run fixture, and replaces
// only the page the flow talks to.
class ClusteringFakePageTest : public ClusteringRunTest {
 protected:
  // GoogleTest builds a new fixture for each test, so the page starts without records. It is
  // shared because the flow is handed the same page that the test inspects.
  std::shared_ptr<FakeClusteringPage> page = std::make_shared<FakeClusteringPage>();
};

TEST_F(ClusteringFakePageTest, ARunOpensItsProgressOnceAndTellsThePageWhatItFound) {
  auto controller = makeRunController(projectId);
  QCoro::Task<> run = controller->clustering().start(page, false, 0.4);
  // Checked before the clock moves, so the request belongs to the part of the start that precedes
  // the pause.
  EXPECT_EQ(page->progressOpened, (std::vector<std::int64_t>{projectId})) << "before the run starts";
  finishEngineJob(awaitBatchCall(), twoPersonResult());
  await(std::move(run));

  // The isolated cluster is left out of the persons here as well: three faces and two clusters,
  // but one person.
  EXPECT_EQ(page->notices, (std::vector<QString>{QStringLiteral("成功/分片完成：3 个人脸，1 个人物")}));
  EXPECT_EQ(page->progressOpened.size(), 1u);
  EXPECT_TRUE(view.bars.empty()) << "notices go to the page only";
  EXPECT_FALSE(progressEvents().back().isRunning);
}

TEST_F(ClusteringFakePageTest, TheDialogsCancelOperationEndsTheRunAsCancelledWithoutANotice) {
  auto controller = makeRunController(projectId);
  QCoro::Task<> run = controller->clustering().start(page, false, 0.4);
  const BatchCall call = awaitBatchCall();
  ASSERT_EQ(page->controls.size(), 1u);
  // Asked while this controller's run is active, so the null comes from the other id and not from
  // an idle flow.
  EXPECT_EQ(page->controls[0](projectId + 1), nullptr) << "another project's dialog finds nothing here";
  FcProgressJobControl* control = page->controls[0](projectId);
  ASSERT_NE(control, nullptr);
  control->cancelClustering();
  pumpUntil([&] { return callCount(FunctionId::cancel_all_face_tasks) == 1; }, "the engine was not told to stop");
  // Closing the stream lets the waiting run resume and find the cancel.
  endStream(call);
  await(std::move(run));

  EXPECT_TRUE(page->notices.empty());
  // The cancelled text reaches the listener through the last event; the page itself is told
  // nothing.
  EXPECT_EQ(progressEvents().back().message, QStringLiteral("已取消"));
  EXPECT_FALSE(controller->clustering().isRunning());
  EXPECT_EQ(callCount(FunctionId::get_last_cluster_result), 0u);
}

TEST_F(ClusteringFakePageTest, AFailedResultIsANoticeAndAGonePageStartsNothing) {
  {
    auto controller = makeRunController(projectId);
    QCoro::Task<> run = controller->clustering().start(page, false, 0.4);
    // A full result with its flag turned to failure, so the notice cannot be explained by an empty
    // result.
    bridge::ClusterResult failed = twoPersonResult();
    failed.success = false;
    failed.error_message = "显存不足";
    finishEngineJob(awaitBatchCall(), failed);
    await(std::move(run));
    EXPECT_EQ(page->notices, (std::vector<QString>{QStringLiteral("错误/显存不足")}));
  }
  // Clears the engine calls and events of the failed run. The page keeps its own records, so it is
  // replaced as well.
  startAfresh();
  page = std::make_shared<FakeClusteringPage>();
  page->open = false;
  auto controller = makeRunController(projectId);
  // Awaited without moving the clock: a start that got as far as the pause would not finish here.
  await(controller->clustering().start(page, false, 0.4));
  EXPECT_TRUE(page->progressOpened.empty());
  EXPECT_TRUE(page->notices.empty());
  EXPECT_TRUE(fake.dispatched.empty());
}

}  // namespace
}  // namespace fc_clustering_test
