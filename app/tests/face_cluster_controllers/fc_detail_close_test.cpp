// Closing the detail page and the cancel buttons: the engine is asked to stop every face task only for a
// flow of this page that runs, and the close finishes whether the engine answers, fails or the controller
// goes away meanwhile. Also the readiness test, the file-name naming flag, the named covers and the
// progress events the dialogs follow.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "face_cluster/flow/fc_naming_run.h"
#include "face_cluster_controllers/fc_detail_fixture.h"

namespace fc_detail_test {
namespace {

const QStringList kHandlerEvents{"fc_images_imported", "fc_images_deleted", "fc_target_persons_updated"};

class DetailCloseTest : public DetailTest {
 protected:
  void SetUp() override {
    DetailTest::SetUp();
    projectId = addProject(QStringLiteral("毕业照"));
  }

  int handlersLeft() const {
    int count = 0;
    for (const QString& name : kHandlerEvents) count += events.listenerCount(name);
    return count;
  }

  // Lets the client send what the controller asked for.
  static void deliver() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }

  std::int64_t projectId = 0;
};

constexpr Flow kAllFlows[] = {Flow::Clustering, Flow::TargetPersonImport, Flow::Export, Flow::OcrAutoNaming};

TEST_F(DetailCloseTest, ClosingAnIdlePageLeavesTheEngineAndEveryCancelFlagAlone) {
  auto controller = makeController(projectId);
  controller->onInit();
  QCoro::Task<> close = controller->onClose();
  EXPECT_TRUE(close.isReady()) << "nothing to wait for";
  deliver();
  clock()->advanceBy(FcProjectDetailController::kCloseSettleMs + FcProjectDetailController::kCloseFailurePauseMs);
  deliver();
  EXPECT_TRUE(stopCalls().empty()) << "another tool's face job must survive this page";
  for (Flow flow : kAllFlows) EXPECT_FALSE(controller->cancelFlag(flow));
  EXPECT_EQ(handlersLeft(), 0);
}

TEST_F(DetailCloseTest, ClosingWhileAFlowRunsCancelsThatFlowAndThenStopsTheEngineOnce) {
  struct Case {
    Flow flow;
    std::size_t immediateStops;  // the cancel operation's own request
  };
  const Case cases[] = {{Flow::Clustering, 1}, {Flow::TargetPersonImport, 1}, {Flow::Export, 0}, {Flow::OcrAutoNaming, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.flow));
    auto controller = makeController(projectId);
    controller->onInit();
    const auto running = controller->run(c.flow);
    EXPECT_TRUE(controller->hasRunningFlow());
    const std::size_t before = stopCalls().size();

    QCoro::Task<> close = controller->onClose();
    deliver();
    for (Flow flow : kAllFlows) EXPECT_EQ(controller->cancelFlag(flow), flow == c.flow);
    EXPECT_EQ(stopCalls().size() - before, c.immediateStops);

    clock()->advanceBy(FcProjectDetailController::kCloseSettleMs - 1);
    deliver();
    EXPECT_EQ(stopCalls().size() - before, c.immediateStops) << "the close waits before its own request";
    clock()->advanceBy(1);
    deliver();
    ASSERT_EQ(stopCalls().size() - before, c.immediateStops + 1);
    EXPECT_EQ(handlersLeft(), 3) << "handlers stay until the engine has answered";
    EXPECT_FALSE(close.isReady());

    answer(stopCalls().back(), WireBytes().success().u64(2));
    await(std::move(close));
    EXPECT_EQ(handlersLeft(), 0);
    answerPendingCalls(WireBytes().success().u64(0));
  }
}

TEST_F(DetailCloseTest, AFailedEngineStopIsFollowedByAPauseAndTheCloseGoesOn) {
  auto controller = makeController(projectId);
  controller->onInit();
  const auto running = controller->run(Flow::Export);
  QCoro::Task<> close = controller->onClose();
  clock()->advanceBy(FcProjectDetailController::kCloseSettleMs);
  deliver();
  ASSERT_EQ(stopCalls().size(), 1u);
  answer(stopCalls().back(), test_support::errorMessage("engine busy"));
  deliver();
  EXPECT_EQ(handlersLeft(), 3);
  clock()->advanceBy(FcProjectDetailController::kCloseFailurePauseMs - 1);
  deliver();
  EXPECT_EQ(handlersLeft(), 3);
  clock()->advanceBy(1);
  await(std::move(close));
  EXPECT_EQ(handlersLeft(), 0);
}

TEST_F(DetailCloseTest, TheCloseFinishesWhenTheControllerGoesWhileItWaits) {
  auto controller = makeController(projectId);
  controller->onInit();
  auto running = controller->run(Flow::Clustering);
  QCoro::Task<> close = controller->onClose();
  controller.reset();
  EXPECT_EQ(handlersLeft(), 0) << "the subscriptions went with the controller";
  running.reset();  // the flow ends after its controller: nothing to write to
  clock()->advanceBy(FcProjectDetailController::kCloseSettleMs);
  deliver();
  ASSERT_EQ(stopCalls().size(), 2u);
  answer(stopCalls().back(), WireBytes().success().u64(1));
  await(std::move(close));
}

TEST_F(DetailCloseTest, AFinishedFlowNoLongerCountsAndASecondCloseDoesNothing) {
  auto controller = makeController(projectId);
  controller->run(Flow::TargetPersonImport).reset();
  EXPECT_FALSE(controller->hasRunningFlow());
  EXPECT_FALSE(controller->targetImport().isRunning());
  await(controller->onClose());
  const auto running = controller->run(Flow::Clustering);
  await(controller->onClose());
  deliver();
  EXPECT_TRUE(stopCalls().empty());
  EXPECT_FALSE(controller->cancelFlag(Flow::Clustering));
}

TEST_F(DetailCloseTest, CancelButtonsSetTheirOwnFlagAndAllButExportStopTheEngine) {
  struct Case {
    Flow flow;
    void (FcProjectDetailController::*cancel)();
    bool stopsEngine;
  };
  const Case cases[] = {
      {Flow::Clustering, &FcProjectDetailController::cancelClustering, true},
      {Flow::TargetPersonImport, &FcProjectDetailController::cancelImportTargetPerson, true},
      {Flow::OcrAutoNaming, &FcProjectDetailController::cancelOcrAutoNaming, true},
      {Flow::Export, &FcProjectDetailController::cancelExport, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.flow));
    auto controller = makeController(projectId);
    const std::size_t before = stopCalls().size();
    (controller.get()->*c.cancel)();
    deliver();
    for (Flow flow : kAllFlows) EXPECT_EQ(controller->cancelFlag(flow), flow == c.flow);
    EXPECT_EQ(stopCalls().size() - before, c.stopsEngine ? 1u : 0u);
  }
  // A failing stop request stays in the log.
  for (std::size_t index : stopCalls()) answer(index, test_support::errorMessage("no engine"));
}

TEST_F(DetailCloseTest, ReadinessTestWarnsOnlyWhenTheModelsAreNotReady) {
  auto controller = makeController(projectId);
  const std::shared_ptr<FcDetailFlowPage> page = flowPage(nullptr, *controller);
  EXPECT_TRUE(await(fcModelsLoaded(controller->host(), *page)));
  EXPECT_TRUE(view.bars.empty());
  modelsReady = false;
  EXPECT_FALSE(controller->enginesInitialized());
  basicLoad.close();
  QCoro::Task<bool> waiting = fcModelsLoaded(controller->host(), *page);
  EXPECT_FALSE(waiting.isReady()) << "a load in flight is waited for";
  EXPECT_TRUE(view.bars.empty());
  endBasicLoad(false);
  EXPECT_FALSE(await(std::move(waiting)));
  ASSERT_EQ(view.bars.size(), 1u);
  EXPECT_EQ(view.bars[0].title, QStringLiteral("提示"));
  EXPECT_EQ(view.bars[0].content, QStringLiteral("模型尚未初始化，请稍后再试"));
  EXPECT_EQ(view.bars[0].severity, InfoBarSeverity::Warning);
}

TEST_F(DetailCloseTest, FileNameFlagIsStoredMirroredAndNotified) {
  auto controller = makeController(projectId);
  QSignalSpy changes(controller.get(), &FcProjectDetailController::changed);
  const QString flagSql = QStringLiteral("SELECT is_file_name_auto_named FROM fc_projects WHERE id = %1").arg(projectId);
  for (bool flag : {true, false}) {
    await(controller->host().setFileNameAutoNamedFlag(flag));
    EXPECT_EQ(queryInt(flagSql), flag ? 1 : 0);
    EXPECT_EQ(controller->isFileNameAutoNamed(), flag);
    EXPECT_EQ(controller->project().isFileNameAutoNamed, flag);
    EXPECT_EQ(controller->project().id, projectId);
  }
  EXPECT_EQ(changes.count(), 2);
}

class FailingRemoval final : public AppFileSystem {
 public:
  AppFsResult<void> removeRecursively(const QString& path) override {
    return std::unexpected(AppFsError{QStringLiteral("remove"), path, std::make_error_code(std::errc::permission_denied)});
  }
};

TEST_F(DetailCloseTest, NamedCoversFolderIsDeletedWithItsFilesAndAFailureIsReported) {
  const QString projectFolder = projectsRoot() + QStringLiteral("/fc_1");
  auto controller = makeController(projectId, projectFolder);
  const QString covers = controller->host().namedCoversPath();
  EXPECT_EQ(covers, projectFolder + QStringLiteral("/named_covers"));
  EXPECT_TRUE(controller->host().clearNamedCoverFiles().has_value()) << "no folder is no failure";

  ASSERT_TRUE(QDir().mkpath(covers + QStringLiteral("/nested")));
  QFile file(covers + QStringLiteral("/17_张三.jpg"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  {
    FailingRemoval failing;
    ScopedAppFileSystem installed(failing);
    const AppFsResult<void> result = controller->host().clearNamedCoverFiles();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().path, covers);
  }
  EXPECT_TRUE(QDir(covers).exists());
  EXPECT_TRUE(controller->host().clearNamedCoverFiles().has_value());
  EXPECT_FALSE(QDir(covers).exists());
  EXPECT_TRUE(QDir(projectFolder).exists()) << "only the covers go";
}

TEST_F(DetailCloseTest, ProgressEventsCarryThisProjectAndTheGivenValues) {
  auto controller = makeController(projectId);
  std::vector<FcOcrAutoNameProgressEvent> ocr;
  std::vector<FcExportProgressEvent> exports;
  std::vector<FcTargetPersonImportProgressEvent> imports;
  auto s1 = events.on(QStringLiteral("fc_ocr_auto_name_progress"),
                      [&](const QVariant& v) { ocr.push_back(v.value<FcOcrAutoNameProgressEvent>()); });
  auto s2 = events.on(QStringLiteral("fc_export_progress"),
                      [&](const QVariant& v) { exports.push_back(v.value<FcExportProgressEvent>()); });
  auto s3 = events.on(QStringLiteral("fc_target_person_import_progress"),
                      [&](const QVariant& v) { imports.push_back(v.value<FcTargetPersonImportProgressEvent>()); });

  FcNamingRun naming(controller->ocrNaming(), flowPage(nullptr, *controller));
  naming.report(3, 10, QStringLiteral("检测人脸 4/10"), true);
  controller->emitExportProgress(QStringLiteral("已取消"), false, 0.5);
  controller->setImportState(0.55, QStringLiteral("正在检测和归类目标人物..."));
  {
    const auto running = controller->run(Flow::TargetPersonImport);
    controller->emitImportProgress();
  }
  controller->emitImportProgress();

  ASSERT_EQ(ocr.size(), 1u);
  EXPECT_EQ(ocr[0].projectId, projectId);
  EXPECT_EQ(ocr[0].current, 3);
  EXPECT_EQ(ocr[0].total, 10);
  EXPECT_EQ(ocr[0].message, QStringLiteral("检测人脸 4/10"));
  EXPECT_TRUE(ocr[0].isRunning);
  ASSERT_EQ(exports.size(), 1u);
  EXPECT_EQ(exports[0].projectId, projectId);
  EXPECT_EQ(exports[0].progress, 0.5);
  EXPECT_EQ(exports[0].message, QStringLiteral("已取消"));
  EXPECT_FALSE(exports[0].isRunning);
  ASSERT_EQ(imports.size(), 2u);
  for (const auto& event : imports) {
    EXPECT_EQ(event.projectId, projectId);
    EXPECT_EQ(event.progress, 0.55);
    EXPECT_EQ(event.message, QStringLiteral("正在检测和归类目标人物..."));
  }
  EXPECT_TRUE(imports[0].isRunning);
  EXPECT_FALSE(imports[1].isRunning) << "the running flag is the import's own";
}

}  // namespace
}  // namespace fc_detail_test
