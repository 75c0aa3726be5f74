// The project page driven through its widgets: its registration, the title and actions of each project
// state, the screen each action opens, the start question and which run it starts, the run with its progress dialog and its cancel, the
// switch to the clustered view, the reset, and what closing the page stops.
#include <gtest/gtest.h>

#include <QImage>
#include <QLayout>
#include <QTemporaryDir>

#include "support/database_hold.h"
#include "face_cluster_page/fc_detail_page_fixture.h"
#include "page/component/common/app_flyout_controller.h"
#include "face_cluster/page/component/fc_edit_scenes_dialog.h"
#include "face_cluster/page/component/fc_export_dialog.h"
#include "face_cluster/page/component/fc_scene_split_confirm_dialog.h"
#include "face_cluster/page/component/import_target_person_dialog.h"
#include "face_cluster/page/component/target_person_list_dialog.h"
#include "face_cluster/page/view/uncluster_view.h"

namespace fc_page_test {
namespace {

std::int64_t unclusterControllers(const ServiceRegistry& registry, std::int64_t projectId) {
  return registry.isRegistered<FcUnclusterController>(controllerTag(projectId)) ? 1 : 0;
}

TEST_F(DetailPageTest, EachPageRegistersItsOwnControllerAndClosingAnIdlePageRemovesItAndStopsNothing) {
  const std::int64_t first = addProjectWithPhotos(QStringLiteral("毕业照"), 2);
  const std::int64_t second = addProjectWithPhotos(QStringLiteral("婚礼"), 1);

  FcProjectDetailPage* page = openPage(first);
  ASSERT_NE(page->controller(), nullptr);
  EXPECT_EQ(FcProjectDetailEntry::find(registry, first), page->controller());
  EXPECT_EQ(page->body(), FcProjectDetailPage::Body::Loading) << "a ring until the first load has ended";
  EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("毕业照"));

  finishLoading(*page);
  ASSERT_EQ(page->body(), FcProjectDetailPage::Body::Unclustered);
  ASSERT_NE(page->unclusterView(), nullptr);
  EXPECT_EQ(page->unclusterView()->images().size(), 2u);
  EXPECT_EQ(unclusterControllers(registry, first), 1);

  FcProjectDetailPage* other = openLoadedPage(second);
  ASSERT_NE(FcProjectDetailEntry::find(registry, second), nullptr);
  EXPECT_NE(FcProjectDetailEntry::find(registry, second), FcProjectDetailEntry::find(registry, first));
  EXPECT_EQ(other->controller()->project().id, second);

  delete page;
  EXPECT_EQ(FcProjectDetailEntry::find(registry, first), nullptr);
  EXPECT_EQ(unclusterControllers(registry, first), 0) << "the view's controller goes with the page";
  EXPECT_EQ(FcProjectDetailEntry::find(registry, second), other->controller()) << "the other page keeps its own";
  clock()->advanceBy(FcProjectDetailController::kCloseSettleMs + FcProjectDetailController::kCloseFailurePauseMs);
  QCoreApplication::processEvents();
  EXPECT_EQ(callCount(FunctionId::cancel_all_face_tasks), 0u) << "another tool's face job must survive an idle close";
}

TEST_F(DetailPageTest, APageClosedWhileItsFirstLoadIsInFlightIgnoresTheLateAnswers) {
  const std::int64_t projectId = addProjectWithPhotos(QStringLiteral("毕业照"), 2);
  FcProjectDetailPage* page = openPage(projectId);
  QPointer<FcProjectDetailController> controller = page->controller();
  {
    test_support::DatabaseHold hold(database());
    clock()->advanceBy(FcProjectDetailController::kInitDelayMs);  // the load's reads queue behind the hold
    QCoreApplication::processEvents();
    EXPECT_EQ(page->body(), FcProjectDetailPage::Body::Loading);
    delete page;
    EXPECT_TRUE(controller.isNull()) << "the registry dropped the page's controller";
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(FcProjectDetailEntry::find(registry, projectId), nullptr);
  EXPECT_TRUE(window->findChildren<FcProjectDetailPage*>().isEmpty());
}

// The action area from left to right: each button's text (the busy button's from its label), disabled
// ones marked.
QStringList actionRow(const FcProjectDetailPage& page) {
  QStringList row;
  QLayout* layout = page.actionArea()->layout();
  for (int i = 0; i < layout->count(); ++i) {
    auto* button = qobject_cast<QPushButton*>(layout->itemAt(i)->widget());
    if (button == nullptr) continue;
    const QLabel* inside = button->findChild<QLabel*>();
    QString text = button->text().isEmpty() && inside != nullptr ? inside->text() : button->text();
    if (!button->isEnabled()) text += QStringLiteral(" (disabled)");
    row << text;
  }
  return row;
}

const QStringList kClusteredActions{QStringLiteral("重新分片"), QStringLiteral("拆分场景"), QStringLiteral("为人物命名"),
                                    QStringLiteral("导出所有头像"), QStringLiteral("导出分片结果")};

QStringList withTargetPersons(QStringList actions) {
  actions.prepend(QStringLiteral("1个目标人物"));
  return actions;
}

TEST_F(DetailPageTest, TitleActionsAndBodyFollowTheProjectsState) {
  struct Case {
    const char* name;
    int photos;
    bool clustered;
    bool sceneSplit;
    bool targetPerson;
    bool running;       // a clustering run is going on
    QString countText;  // empty: no count shown
    QStringList actions;
    FcProjectDetailPage::Body body;
  };
  QStringList sceneSplitActions = kClusteredActions;
  sceneSplitActions[1] = QStringLiteral("编辑场景");
  const Case cases[] = {
      {"no photos", 0, false, false, false, false, {}, {}, FcProjectDetailPage::Body::Unclustered},
      {"no photos but a target person", 0, false, false, true, false, {}, {}, FcProjectDetailPage::Body::Unclustered},
      {"photos", 3, false, false, false, false, QStringLiteral("共 3张照片"),
       {QStringLiteral("目标人物"), QStringLiteral("开始分片")}, FcProjectDetailPage::Body::Unclustered},
      {"photos and a target person", 3, false, false, true, false, QStringLiteral("共 3张照片"),
       withTargetPersons({QStringLiteral("按目标人物分片")}), FcProjectDetailPage::Body::Unclustered},
      {"running", 3, false, false, false, true, QStringLiteral("共 3张照片"), {QStringLiteral("处理中... (disabled)")},
       FcProjectDetailPage::Body::Unclustered},
      {"running with a target person", 3, false, false, true, true, QStringLiteral("共 3张照片"),
       withTargetPersons({QStringLiteral("处理中... (disabled)")}), FcProjectDetailPage::Body::Unclustered},
      {"clustered", 3, true, false, false, false, {}, kClusteredActions, FcProjectDetailPage::Body::Clustered},
      {"clustered with a target person", 3, true, false, true, false, {}, withTargetPersons(kClusteredActions),
       FcProjectDetailPage::Body::Clustered},
      {"clustered and split into scenes", 3, true, true, false, false, {}, sceneSplitActions,
       FcProjectDetailPage::Body::Clustered},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startAfresh();
    const std::int64_t projectId = addProjectWithPhotos(QString::fromLatin1(c.name), c.photos);
    if (c.clustered) markClustered(projectId);
    if (c.sceneSplit) markSceneSplit(projectId);
    if (c.targetPerson) addTargetPerson(projectId);
    std::unique_ptr<FcProjectDetailPage> page(openLoadedPage(projectId));
    std::optional<BatchCall> run;
    if (c.running) {
      startFromPage(*page);
      // The target-person run reads its persons before its progress dialog opens.
      pumpUntil([&] { return openDialogs() == 1; }, "the run's progress dialog did not open");
      run = awaitBatchCall(c.targetPerson ? FunctionId::batch_process_with_target_persons_progress
                                          : FunctionId::batch_process_with_progress);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    EXPECT_EQ(page->titleLabel()->text(), QString::fromLatin1(c.name));
    EXPECT_EQ(page->photoCountLabel()->isVisibleTo(page.get()), !c.countText.isEmpty());
    if (!c.countText.isEmpty()) {
      EXPECT_EQ(page->photoCountLabel()->text(), c.countText);
    }
    EXPECT_EQ(actionRow(*page), c.actions);
    for (QPushButton* button : page->actionArea()->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) {
      EXPECT_EQ(button->height(), FcProjectDetailPage::kActionHeight) << button->text().toStdString();
    }
    EXPECT_EQ(page->body(), c.body);

    if (run) {
      finishEngineJob(*run, emptyResult());
      pumpUntil([&] { return !page->controller()->clustering().isRunning() && openDialogs() == 0; }, "the run did not end");
    }
  }
}

TEST_F(DetailPageTest, EachActionOpensItsScreen) {
  using Button = QPushButton* (FcProjectDetailPage::*)() const;
  using Opened = std::function<bool(FcProjectDetailPage& page)>;
  struct Case {
    const char* name;
    bool clustered;
    bool sceneSplit;
    bool targetPerson;
    bool person;  // a confirmed person to export
    Button button;
    QString text;
    Opened opened;
  };
  auto titled = [this](QString title) -> Opened {
    return [this, title](FcProjectDetailPage&) { return openContentDialogTitled(title) != nullptr; };
  };
  const Case cases[] = {
      {"import target persons", false, false, false, false, &FcProjectDetailPage::targetPersonButton,
       QStringLiteral("目标人物"),
       [this](FcProjectDetailPage&) { return openDialog<ImportTargetPersonDialog>() != nullptr; }},
      {"target person list before clustering", false, false, true, false, &FcProjectDetailPage::targetPersonButton,
       QStringLiteral("1个目标人物"),
       [this](FcProjectDetailPage&) { return openDialog<TargetPersonListDialog>() != nullptr; }},
      {"target person list after clustering", true, false, true, true, &FcProjectDetailPage::targetPersonButton,
       QStringLiteral("1个目标人物"),
       [this](FcProjectDetailPage&) { return openDialog<TargetPersonListDialog>() != nullptr; }},
      {"reset", true, false, false, true, &FcProjectDetailPage::resetButton, QStringLiteral("重新分片"),
       titled(QStringLiteral("确定重新分片吗？"))},
      {"scene split", true, false, false, true, &FcProjectDetailPage::sceneButton, QStringLiteral("拆分场景"),
       [this](FcProjectDetailPage&) {
         auto* dialog = openDialog<FcSceneSplitConfirmDialog>();
         return dialog != nullptr && dialog->title() == QStringLiteral("拆分场景");
       }},
      {"scene editor", true, true, false, true, &FcProjectDetailPage::sceneButton, QStringLiteral("编辑场景"),
       [this](FcProjectDetailPage&) { return openDialog<FcEditScenesDialog>() != nullptr; }},
      {"naming menu", true, false, false, true, &FcProjectDetailPage::namingButton, QStringLiteral("为人物命名"),
       [](FcProjectDetailPage& page) { return page.namingFlyout().isOpen(); }},
      {"avatar export", true, false, false, true, &FcProjectDetailPage::avatarExportButton, QStringLiteral("导出所有头像"),
       titled(QStringLiteral("导出所有头像"))},
      {"export", true, false, false, true, &FcProjectDetailPage::exportButton, QStringLiteral("导出分片结果"),
       [this](FcProjectDetailPage&) { return openDialog<FcExportDialog>() != nullptr; }},
      {"export without a person", true, false, false, false, &FcProjectDetailPage::exportButton,
       QStringLiteral("导出分片结果"), titled(QStringLiteral("提示"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startAfresh();
    const std::int64_t projectId = addProjectWithPhotos(QString::fromLatin1(c.name), 2);
    if (c.person) {
      const std::int64_t imageId =
          queryInt(QStringLiteral("SELECT MIN(id) FROM fc_images WHERE project_id = %1").arg(projectId));
      addFace(imageId, addCluster(projectId, 1));
    }
    if (c.clustered) markClustered(projectId);
    if (c.sceneSplit) markSceneSplit(projectId);
    if (c.targetPerson) addTargetPerson(projectId);
    std::unique_ptr<FcProjectDetailPage> page(openLoadedPage(projectId));
    QPushButton* button = (page.get()->*c.button)();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), c.text);
    ASSERT_TRUE(button->isEnabled());
    pumpUntil([&] { return button->isVisible() && button->width() > 0; }, "the action was not laid out");
    button->click();
    pumpUntil([&] { return c.opened(*page); }, "the action's screen did not open");

    page->namingFlyout().dismissIfOpen();
    closeDialogs();
    page.reset();
    QCoreApplication::processEvents();
  }
}

TEST_F(DetailPageTest, AStartedRunShowsProcessingAndItsResultSwitchesTheBodyToTheClusteredView) {
  const std::int64_t projectId = addProjectWithPhotos(QStringLiteral("运动会"), 2);
  FcProjectDetailPage* page = openLoadedPage(projectId);

  startFromPage(*page, 2, 1);  // 严格, 过滤
  EXPECT_EQ(openDialog<StartClusteringConfirmDialog>(), nullptr) << "the question closes before the run starts";
  EXPECT_EQ(openDialogs(), 1) << "the run's progress dialog";
  const BatchCall call = awaitBatchCall();
  EXPECT_EQ(call.faceQualityThreshold, 0.7f);
  EXPECT_EQ(call.enableSaliencyDetection, true);
  EXPECT_EQ(call.saliencyThreshold, 0.65f);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_NE(page->processingButton(), nullptr);
  EXPECT_FALSE(page->processingButton()->isEnabled());
  EXPECT_NE(page->processingButton()->findChild<QLabel*>(), nullptr);
  EXPECT_EQ(page->processingButton()->findChild<QLabel*>()->text(), QStringLiteral("处理中..."));
  EXPECT_EQ(page->startButton(), nullptr);
  EXPECT_EQ(clusteredViewsMade, 0);

  bridge::ClusterResult result;
  result.success = true;
  result.total_images = 2;
  result.total_faces = 2;
  result.total_clusters = 1;
  const QString newest = page->controller()->images().front().path;
  const QString oldest = page->controller()->images().back().path;
  result.image_results = {fc_clustering_test::photoResult(newest, {fc_clustering_test::face(1)}),
                          fc_clustering_test::photoResult(oldest, {fc_clustering_test::face(2)})};
  result.clusters = {fc_clustering_test::cluster(0, {0, 1}, 0)};
  finishEngineJob(call, result);
  pumpUntil([&] { return page->body() == FcProjectDetailPage::Body::Clustered; }, "the page stayed on the photos");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(clusteredViewsMade, 1);
  ASSERT_NE(page->bodyWidget(), nullptr);
  EXPECT_EQ(page->bodyWidget()->objectName(), QString::fromLatin1(kClusteredMarker));
  EXPECT_EQ(unclusterControllers(registry, projectId), 0) << "the photo view went with its controller";
  EXPECT_FALSE(page->photoCountLabel()->isVisibleTo(page));
  EXPECT_NE(page->resetButton(), nullptr);
  EXPECT_EQ(page->processingButton(), nullptr);
  pumpUntil([&] { return openDialogs() == 0; }, "the progress dialog stayed");
}

TEST_F(DetailPageTest, TheRunStartedFollowsTheTargetPersonCountReadWhenTheQuestionOpened) {
  struct Case {
    const char* name;
    bool targetBefore;       // when the question opens
    bool targetWhileAsking;  // added while it is open
    FunctionId expected;
  };
  const Case cases[] = {
      {"none", false, false, FunctionId::batch_process_with_progress},
      {"one before", true, false, FunctionId::batch_process_with_target_persons_progress},
      {"one added while asking", false, true, FunctionId::batch_process_with_progress},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startAfresh();
    const std::int64_t projectId = addProjectWithPhotos(QString::fromLatin1(c.name), 1);
    if (c.targetBefore) addTargetPerson(projectId);
    std::unique_ptr<FcProjectDetailPage> page(openLoadedPage(projectId));
    page->startButton()->click();
    auto* question = openDialog<StartClusteringConfirmDialog>();
    ASSERT_NE(question, nullptr);
    if (c.targetWhileAsking) {
      addTargetPerson(projectId);
      events.emit(QStringLiteral("fc_target_persons_updated"), QVariant::fromValue<qint64>(projectId));
      pumpUntil([&] { return page->controller()->targetPersonCount() == 1; }, "the count was not reloaded");
      ASSERT_NE(page->startButton(), nullptr);
      EXPECT_EQ(page->startButton()->text(), QStringLiteral("按目标人物分片")) << "the label follows the count at once";
    }
    question->startButton()->click();
    // The target-person run reads its persons before its progress dialog opens.
    pumpUntil([&] { return openDialogs() == 1; }, "the run's progress dialog did not open");
    const BatchCall call = awaitBatchCall(c.expected);
    EXPECT_EQ(callCount(c.expected == FunctionId::batch_process_with_progress
                            ? FunctionId::batch_process_with_target_persons_progress
                            : FunctionId::batch_process_with_progress),
              0u);
    EXPECT_EQ(call.faceQualityThreshold, 0.1f) << "the loosest filter unless another is chosen";
    EXPECT_EQ(call.enableSaliencyDetection.value_or(false), false);
    finishEngineJob(call, emptyResult());
    pumpUntil([&] { return !page->controller()->clustering().isRunning() && openDialogs() == 0; }, "the run did not end");
  }
}

TEST_F(DetailPageTest, CancellingTheQuestionStartsNothing) {
  const std::int64_t projectId = addProjectWithPhotos(QStringLiteral("合影"), 2);
  FcProjectDetailPage* page = openLoadedPage(projectId);
  page->startButton()->click();
  auto* question = openDialog<StartClusteringConfirmDialog>();
  ASSERT_NE(question, nullptr);
  question->cancelButton()->click();
  clock()->advanceBy(FcClusteringFlow::kDialogDelayMs);
  QCoreApplication::processEvents();
  EXPECT_EQ(openDialogs(), 0);
  EXPECT_TRUE(fake.dispatched.empty()) << "the engine heard nothing";
  EXPECT_FALSE(page->controller()->clustering().isRunning());
  EXPECT_NE(page->startButton(), nullptr);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT is_clustered FROM fc_projects WHERE id = %1").arg(projectId)), 0);
}

TEST_F(DetailPageTest, TheProgressDialogsCancelStopsTheRunAndBringsTheStartButtonBack) {
  const std::int64_t projectId = addProjectWithPhotos(QStringLiteral("毕业照"), 2);
  FcProjectDetailPage* page = openLoadedPage(projectId);
  startFromPage(*page);
  const BatchCall call = awaitBatchCall();
  sendProgress(call, 0.3, "检测人脸");
  pumpUntil([&] { return page->controller()->clustering().progress() == 0.3; }, "the item was not taken");

  QPushButton* cancel = dialogButton(QStringLiteral("取消"));
  ASSERT_NE(cancel, nullptr);
  cancel->click();
  pumpUntil([&] { return callCount(FunctionId::cancel_all_face_tasks) == 1; }, "the engine was not told to stop");
  EXPECT_EQ(openDialogs(), 1) << "the dialog waits for the run's last event";
  endStream(call);
  pumpUntil([&] { return !page->controller()->clustering().isRunning() && openDialogs() == 0; }, "the run did not end");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(callCount(FunctionId::get_last_cluster_result), 0u);
  ASSERT_NE(page->startButton(), nullptr);
  EXPECT_EQ(page->startButton()->text(), QStringLiteral("开始分片"));
  EXPECT_EQ(page->body(), FcProjectDetailPage::Body::Unclustered);
}

TEST_F(DetailPageTest, ClosingThePageDuringARunCancelsItAndStopsTheEngineAfterTheSettlingPause) {
  const std::int64_t projectId = addProjectWithPhotos(QStringLiteral("毕业照"), 2);
  FcProjectDetailPage* page = openLoadedPage(projectId);
  startFromPage(*page);
  const BatchCall call = awaitBatchCall();

  delete page;
  EXPECT_EQ(FcProjectDetailEntry::find(registry, projectId), nullptr);
  pumpUntil([&] { return callCount(FunctionId::cancel_all_face_tasks) == 1; }, "the run was not cancelled");
  clock()->advanceBy(FcProjectDetailController::kCloseSettleMs);
  pumpUntil([&] { return callCount(FunctionId::cancel_all_face_tasks) == 2; }, "the close did not stop the engine");
  endStream(call);
  answerPendingCalls(test_support::WireBytes().success().u64(1));
  QCoreApplication::processEvents();
}

TEST_F(DetailPageTest, TheResetAsksFirstAndThenShowsTheUnclusteredViewWithTheStartButton) {
  const std::int64_t projectId = addProjectWithPhotos(QStringLiteral("年会"), 1);
  const std::int64_t imageId = queryInt(QStringLiteral("SELECT id FROM fc_images WHERE project_id = %1").arg(projectId));
  addFace(imageId, addCluster(projectId, 1));
  markClustered(projectId);
  FcProjectDetailPage* page = openLoadedPage(projectId);
  ASSERT_EQ(page->body(), FcProjectDetailPage::Body::Clustered);

  page->resetButton()->click();
  auto* question = openDialog<ContentDialog>();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->title(), QStringLiteral("确定重新分片吗？"));
  ASSERT_NE(question->body(), nullptr);
  EXPECT_EQ(question->body()->accessibleName(), QStringLiteral("重新分片将会清除人物数据，确定继续吗？"));
  ASSERT_NE(dialogButton(QStringLiteral("取消")), nullptr);
  dialogButton(QStringLiteral("确定"))->click();

  pumpUntil([&] { return page->body() == FcProjectDetailPage::Body::Unclustered; }, "the page stayed clustered");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_NE(page->startButton(), nullptr);
  EXPECT_EQ(page->startButton()->text(), QStringLiteral("开始分片"));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_clusters WHERE project_id = %1").arg(projectId)), 0);
  EXPECT_EQ(page->photoCountLabel()->text(), QStringLiteral("共 1张照片"));
}

TEST_F(DetailPageTest, APageOpenedFromADropImportsTheDroppedPhotosOnceItHasLoaded) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString dropped = folder.filePath(QStringLiteral("dropped.png"));
  QImage photo(8, 6, QImage::Format_RGB32);
  photo.fill(Qt::gray);
  ASSERT_TRUE(photo.save(dropped));
  const std::int64_t projectId = addProjectWithPhotos(QStringLiteral("拖入"), 0);

  FcProjectDetailPage* page = openPage(projectId, QStringList{dropped});
  clock()->advanceBy(FcUnclusterController::kOverlayPaintDelayMs);
  QCoreApplication::processEvents();
  EXPECT_EQ(queryInt(QStringLiteral("SELECT COUNT(*) FROM fc_images WHERE project_id = %1").arg(projectId)), 0)
      << "nothing is imported before the page has loaded";

  finishLoading(*page);
  ASSERT_NE(page->unclusterView(), nullptr);
  pumpUntil([&] { return page->unclusterView()->controller()->isImporting(); }, "the dropped photos were not taken up");
  clock()->advanceBy(FcUnclusterController::kOverlayPaintDelayMs);
  pumpUntil([&] { return page->unclusterView()->images().size() == 1; }, "the page did not show the imported photo");
  EXPECT_EQ(page->unclusterView()->images().front().path, dropped);
  ASSERT_NE(page->startButton(), nullptr) << "a project with photos can be clustered";
}

TEST_F(DetailPageTest, WithoutAClusteredViewWiredInThePageShowsThePlaceholder) {
  const std::int64_t projectId = addProjectWithPhotos(QStringLiteral("年会"), 1);
  markClustered(projectId);
  FcProjectDetailPageDeps plain = deps();
  plain.makeClusteredView = nullptr;
  Project project;
  project.id = projectId;
  auto page = std::make_unique<FcProjectDetailPage>(std::move(plain), project, std::nullopt, window.get());
  finishLoading(*page);
  ASSERT_EQ(page->body(), FcProjectDetailPage::Body::Clustered);
  auto* placeholder = qobject_cast<QLabel*>(page->bodyWidget());
  ASSERT_NE(placeholder, nullptr);
  EXPECT_TRUE(placeholder->text().contains(QStringLiteral("年会")));
}

}  // namespace
}  // namespace fc_page_test
