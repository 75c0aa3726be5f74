// The detail controller's scene split against the fake engine: what it sends, how it stores the labels,
// the checks that stop it before the engine, the label-count mismatch and engine failures shown by the
// progress dialog, and the scene editor that follows (also after a re-split that was cancelled).
#include <gtest/gtest.h>

#include <QRadioButton>

#include "face_cluster/data/fc_scene_repository.h"
#include "face_cluster_scenes/scene_split_fixture.h"
#include "page/component/common/runner_progress_dialog.h"
#include "face_cluster/page/component/fc_scene_list_panel.h"

namespace fc_scenes_test {
namespace {

using bridge::FunctionId;

// Gives each test one project with five photos and records the project-updated events, so a test
// can tell a split that was saved from one that left the project alone.
class SceneSplitFlowTest : public SceneSplitTest {
 protected:
  void SetUp() override {
    SceneSplitTest::SetUp();
    projectId = addProject(QStringLiteral("春游"));
    // The last argument rises with i, which makes /p/5.jpg the newest photo. `photos` therefore
    // runs opposite to the controller's list: the first path sent belongs to photos[4], the last
    // to photos[0].
    for (int i = 1; i <= 5; ++i) photos.push_back(addImage(projectId, QStringLiteral("/p/%1.jpg").arg(i), i));
  }

  std::vector<QVariant> projectUpdates;
  // Declared after projectUpdates so that it is destroyed first; the callback can then never write
  // into a vector that is already gone.
  EventSubscription updated =
      events.on(QStringLiteral("fc_project_updated"), [this](const QVariant& id) { projectUpdates.push_back(id); });
  std::int64_t projectId = 0;
  std::vector<std::int64_t> photos;  // oldest first
};

// Follows one successful split from the options dialog to the closed editor. The labels are chosen
// so that label order, path order and photo id order all differ, and a mix-up of them changes the
// stored groups.
TEST_F(SceneSplitFlowTest, ASplitSendsThePhotosStoresTheLabelsAsGroupsAndOpensTheEditor) {
  auto controller = makeSplitController(projectId);
  // The task is kept and awaited only at the end, because the flow stays suspended in its dialogs
  // while the test plays the user and the engine.
  QCoro::Task<bool> run = controller->sceneSplit().run(windowPage(*controller));
  // Fetched here only to check the title; startSplit below looks up the same open dialog again and
  // clicks it.
  FcSceneSplitConfirmDialog* options = awaitContent<FcSceneSplitConfirmDialog>("no options dialog");
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->title(), QStringLiteral("拆分场景"));
  startSplit();
  const SplitCall call = awaitSplitCall();
  // The /models/ prefix comes from the fixture's resolve function, so the rest of the path is what
  // the flow itself asked for.
  EXPECT_EQ(call.sceneModel, "/models/dinov2/dinov2_vits14_fp16.onnx");
  EXPECT_EQ(call.saliencyModel, std::optional<std::string>("/models/u2net/u2net_human_seg_fp16.onnx"))
      << "the default background mode needs the saliency model";
  EXPECT_EQ(call.mode, 1u);
  EXPECT_EQ(call.sensitivity, 0.5);
  EXPECT_EQ(call.paths, (std::vector<std::string>{"/p/5.jpg", "/p/4.jpg", "/p/3.jpg", "/p/2.jpg", "/p/1.jpg"}))
      << "the controller's photo list, newest first";
  EXPECT_NE(openContent<FcSceneSplitProgressDialog>(), nullptr);

  // Labels in path order: 5 → 2, 4 → 0, 3 → -1, 2 → 0, 1 → 2.
  finishSplit(call, {2, 0, -1, 0, 2});
  FcEditScenesDialog* editor = awaitContent<FcEditScenesDialog>("the editor did not open after the split");
  ASSERT_NE(editor, nullptr);
  // Label 0 covers paths 4 and 2, which are photos[3] and photos[1], and becomes 场景一. Label 2
  // covers paths 5 and 1 and becomes 场景二, although it comes first in the list; the unused label 1
  // leaves no gap in the numbering. The photo labelled -1 goes to 其他, sorted last.
  EXPECT_EQ(storedGroups(projectId), (std::vector<StoredGroup>{{QStringLiteral("场景一"), 0, {photos[1], photos[3]}},
                                                               {QStringLiteral("场景二"), 1, {photos[0], photos[4]}},
                                                               {QStringLiteral("其他"), 2, {photos[2]}}}));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT is_scene_split FROM fc_projects WHERE id = %1").arg(projectId)), 1);
  // Exactly one event: a second one would mean that the project is announced twice for a single
  // split.
  ASSERT_EQ(projectUpdates.size(), 1u);
  EXPECT_EQ(projectUpdates[0].toLongLong(), projectId);
  EXPECT_EQ(barTexts(), (std::vector<QString>{QStringLiteral("完成/场景拆分已保存")}));
  // The editor opens before its rows are loaded, and sceneRows stays empty until then.
  pumpUntil([&] { return editor->sceneRows().has_value(); }, "the editor did not load");
  EXPECT_EQ(editor->sceneRows()->size(), 3u);

  closeEditor();
  // The flow returns only after the editor is closed, so awaiting it any earlier would never
  // finish.
  EXPECT_TRUE(await(std::move(run)));
  EXPECT_TRUE(controller->project().isSceneSplit) << "the project was reloaded";
  EXPECT_EQ(openDialogs(), 0);
}

// Three labels for five photos cannot be matched up. The group stored beforehand shows that the
// refusal comes before the old groups are replaced, not after.
TEST_F(SceneSplitFlowTest, ALabelCountThatDiffersFromThePhotoCountIsShownAndNothingIsStored) {
  const std::int64_t earlier = addScene(projectId, QStringLiteral("旧场景"), 0);
  link(photos[0], earlier);
  auto controller = makeSplitController(projectId);
  QCoro::Task<bool> run = controller->sceneSplit().run(windowPage(*controller));
  startSplit();
  finishSplit(awaitSplitCall(), {0, 1, 0});

  // No wait is needed for the dialog, since it was already open while the split ran; only its
  // error text arrives later.
  FcSceneSplitProgressDialog* progress = openContent<FcSceneSplitProgressDialog>();
  ASSERT_NE(progress, nullptr);
  pumpUntil([&] { return progress->errorText().has_value(); }, "the mismatch was not shown");
  EXPECT_EQ(*progress->errorText(), QStringLiteral("场景拆分结果长度(3)与图片数(5)不一致"));
  EXPECT_EQ(storedGroups(projectId), (std::vector<StoredGroup>{{QStringLiteral("旧场景"), 0, {photos[0]}}}));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT is_scene_split FROM fc_projects WHERE id = %1").arg(projectId)), 0);

  QPushButton* close = nullptr;
  // The button is found by its caption, so the test depends on the text 关闭 and stops at the
  // assertion below if no button bears it.
  for (QPushButton* button : progress->body()->findChildren<QPushButton*>()) {
    if (button->text() == QStringLiteral("关闭")) close = button;
  }
  ASSERT_NE(close, nullptr);
  QTest::mouseClick(close, Qt::LeftButton);
  // The flow stays suspended until the error has been dismissed, which is why the click comes
  // before this await.
  EXPECT_FALSE(await(std::move(run)));
  EXPECT_EQ(openContent<FcEditScenesDialog>(), nullptr) << "no editor after a failed split";
  EXPECT_TRUE(projectUpdates.empty());
  EXPECT_TRUE(view.bars.empty());
}

// Here the stream itself delivers the error, so the flow has to stop one step earlier than with a
// label mismatch: before it asks for any labels.
TEST_F(SceneSplitFlowTest, AnEngineFailureIsShownByTheProgressDialogAndNothingIsStored) {
  auto controller = makeSplitController(projectId);
  QCoro::Task<bool> run = controller->sceneSplit().run(windowPage(*controller));
  startSplit();
  const SplitCall call = awaitSplitCall();
  ASSERT_TRUE(fake.post(call.port, test_support::errorMessage("模型加载失败")));
  FcSceneSplitProgressDialog* progress = openContent<FcSceneSplitProgressDialog>();
  ASSERT_NE(progress, nullptr);
  pumpUntil([&] { return progress->errorText().has_value(); }, "the failure was not shown");
  EXPECT_TRUE(progress->errorText()->contains(QStringLiteral("模型加载失败")));
  EXPECT_FALSE(callIndex(FunctionId::fc_take_scene_split_labels).has_value()) << "no labels after a failure";
  // Finishes the dialog's route directly with a false result instead of looking for its close
  // button; the flow then ends as it does after a click.
  DialogRoute::finishOf(progress, false);
  EXPECT_FALSE(await(std::move(run)));
  EXPECT_TRUE(storedGroups(projectId).empty());
}

// What a background or subject split is refused with once the basic models failed to load.
const QString kSaliencyRefusal = QStringLiteral("模型未就绪/按背景/按主体需显著性模型，但模型加载失败，请重启软件后再试。");

// Flows that stop before the engine is asked, with what the user is told.
struct EarlyStop {
  // Also becomes the test's name suffix, so it must be unique and hold only letters, digits and
  // underscores, as GoogleTest requires.
  const char* name;
  bool removeAllPhotos;
  // Copied into the fixture together with sceneModelFound before the controller is built.
  bool modelsReady;
  bool sceneModelFound;
  std::optional<FcSceneSplitMode> mode;  // none: no options dialog is expected
  // In the form barTexts returns: the heading, a slash, then the message.
  QString bar;
};

// GoogleTest finds this overload through the parameter's namespace and prints the name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const EarlyStop& c, std::ostream* out) { *out << c.name; }

class SceneSplitEarlyStopTest : public SceneSplitFlowTest, public testing::WithParamInterface<EarlyStop> {};

// The rows also fix the order of the checks. With no scene model and the basic models not ready,
// the user hears about the scene model and sees no options dialog. The saliency refusal comes only
// after a mode that needs that model has been chosen.
TEST_P(SceneSplitEarlyStopTest, StopsWithItsMessageAndWithoutEngineCall) {
  const EarlyStop& c = GetParam();
  // Must run before makeSplitController, which loads the project; the flow then finds no photo
  // left to split.
  if (c.removeAllPhotos) exec(QStringLiteral("UPDATE fc_images SET is_deleted = 1"));
  modelsReady = c.modelsReady;
  sceneModelFound = c.sceneModelFound;
  auto controller = makeSplitController(projectId);
  QCoro::Task<bool> run = controller->sceneSplit().run(windowPage(*controller));
  // Rows without a mode end before the options dialog, so waiting for it here would fail them.
  if (c.mode) startSplit(c.mode);
  EXPECT_FALSE(await(std::move(run)));
  // Comparing the whole list also proves that no second bar is shown.
  EXPECT_EQ(barTexts(), (std::vector<QString>{c.bar}));
  EXPECT_FALSE(callIndex(FunctionId::fc_scene_split_with_progress).has_value());
  EXPECT_EQ(openDialogs(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, SceneSplitEarlyStopTest,
    testing::Values(
        EarlyStop{"AllPhotosRemoved", true, true, true, std::nullopt, QStringLiteral("提示/没有可处理的图片")},
        EarlyStop{"SceneModelMissingBeforeTheModelsAreReady", false, false, false, std::nullopt,
                  QStringLiteral("缺少模型/未找到 DINOv2 场景模型，请将文件放到:\n/models/dinov2/dinov2_vits14_fp16.onnx")},
        EarlyStop{"BackgroundAfterAFailedModelLoad", false, false, true, FcSceneSplitMode::background,
                  kSaliencyRefusal},
        EarlyStop{"SubjectAfterAFailedModelLoad", false, false, true, FcSceneSplitMode::subject,
                  kSaliencyRefusal}),
    [](const testing::TestParamInfo<EarlyStop>& info) { return std::string(info.param.name); });

// Whole-image mode is the counterpart of the refused rows above: the same unready models, but no
// saliency model is needed, so the split goes ahead and sends that argument as absent.
TEST_F(SceneSplitFlowTest, TheWholeImageModeRunsWithoutTheSaliencyModelBeforeTheModelsAreReady) {
  modelsReady = false;
  auto controller = makeSplitController(projectId);
  QCoro::Task<bool> run = controller->sceneSplit().run(windowPage(*controller));
  startSplit(FcSceneSplitMode::whole);
  const SplitCall call = awaitSplitCall();
  EXPECT_EQ(call.mode, 0u);
  EXPECT_FALSE(call.saliencyModel.has_value());
  // With -1 for every photo there are no numbered scenes, and 其他 becomes the only group, at sort
  // order 0 instead of after the others.
  finishSplit(call, {-1, -1, -1, -1, -1});
  closeEditor();
  EXPECT_TRUE(await(std::move(run)));
  EXPECT_EQ(storedGroups(projectId),
            (std::vector<StoredGroup>{{QStringLiteral("其他"), 0, {photos[0], photos[1], photos[2], photos[3], photos[4]}}}));
}

// A background split asked for while the basic models still load waits for the load, silent and without an
// engine call: it runs with the saliency model once they are there and is refused when the load fails.
TEST_F(SceneSplitFlowTest, ABackgroundSplitDuringTheModelLoadWaitsForItsOutcome) {
  for (const bool loads : {true, false}) {
    SCOPED_TRACE(loads ? "the models load" : "the load fails");
    // Clears what the first pass left behind. Without it the second pass would still find the
    // first split's engine call and fail the check that none was made.
    startAfresh();
    modelsReady = false;
    // Closed before the flow starts, so that the split meets a load that is still running.
    basicLoad.close();
    auto controller = makeSplitController(projectId);
    QCoro::Task<bool> run = controller->sceneSplit().run(windowPage(*controller));
    startSplit(FcSceneSplitMode::background);
    // A held count of 1 is the proof that the flow has reached the wait. Checking for silence
    // before that would pass simply because nothing had happened yet.
    pumpUntil([&] { return basicLoad.heldCount() == 1u; }, "the split did not wait for the model load");
    EXPECT_TRUE(barTexts().empty());
    EXPECT_FALSE(callIndex(FunctionId::fc_scene_split_with_progress).has_value());
    // Releases the waiting split with the outcome of this pass; all that follows depends on
    // `loads`.
    endBasicLoad(loads);
    if (loads) {
      const SplitCall call = awaitSplitCall();
      EXPECT_EQ(call.mode, 1u);
      EXPECT_EQ(call.saliencyModel, std::optional<std::string>("/models/u2net/u2net_human_seg_fp16.onnx"));
      finishSplit(call, {0, 0, 0, 0, 0});
      closeEditor();
    }
    // One value decides three results: with a successful load the flow returns true, reports the
    // save and has called the engine; with a failed one it returns false, shows the refusal and
    // has not.
    EXPECT_EQ(await(std::move(run)), loads);
    EXPECT_EQ(barTexts(), loads ? std::vector<QString>{QStringLiteral("完成/场景拆分已保存")}
                                : std::vector<QString>{kSaliencyRefusal});
    EXPECT_EQ(callIndex(FunctionId::fc_scene_split_with_progress).has_value(), loads);
  }
}

TEST_F(SceneSplitFlowTest, CancellingTheOptionsEndsTheFlowAndASplitProjectAsksToSplitAgain) {
  // Set before the controller is built, because the dialog's title follows the flag of the project
  // loaded there.
  exec(QStringLiteral("UPDATE fc_projects SET is_scene_split = 1 WHERE id = %1").arg(projectId));
  auto controller = makeSplitController(projectId);
  QCoro::Task<bool> run = controller->sceneSplit().run(windowPage(*controller));
  FcSceneSplitConfirmDialog* options = awaitContent<FcSceneSplitConfirmDialog>("no options dialog");
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(options->title(), QStringLiteral("重新拆分场景"));
  QTest::mouseClick(options->cancelButton(), Qt::LeftButton);
  EXPECT_FALSE(await(std::move(run)));
  EXPECT_FALSE(callIndex(FunctionId::fc_scene_split_with_progress).has_value());
}

// Walks the loop of editor, options dialog and editor again. Cancelling the options must lead back
// to the editor with the stored groups unchanged, not end the whole task.
TEST_F(SceneSplitFlowTest, ReSplittingFromTheEditorAndCancellingReopensTheEditorWithTheEarlierGroups) {
  const std::int64_t kept = addScene(projectId, QStringLiteral("海边"), 0);
  link(photos[0], kept);
  exec(QStringLiteral("UPDATE fc_projects SET is_scene_split = 1 WHERE id = %1").arg(projectId));
  auto controller = makeSplitController(projectId);
  // Unlike run, editScenes yields no value, so its outcome is judged by the dialogs and by the
  // task finishing.
  QCoro::Task<> editing = controller->sceneSplit().editScenes(windowPage(*controller));
  FcEditScenesDialog* first = awaitContent<FcEditScenesDialog>("the editor did not open");
  ASSERT_NE(first, nullptr);
  QTest::mouseClick(first->resplitButton(), Qt::LeftButton);
  FcSceneSplitConfirmDialog* options = awaitContent<FcSceneSplitConfirmDialog>("no options dialog after re-split");
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(openContent<FcEditScenesDialog>(), nullptr) << "the editor closes before the split flow starts";
  QTest::mouseClick(options->cancelButton(), Qt::LeftButton);

  // Finished routes are skipped by the lookup, so this is a newly opened editor; `first` must not
  // be used from here on.
  FcEditScenesDialog* again = awaitContent<FcEditScenesDialog>("the editor did not reopen");
  ASSERT_NE(again, nullptr);
  pumpUntil([&] { return again->sceneRows().has_value(); }, "the reopened editor did not load");
  // One row named 海边 shows that the cancelled re-split neither removed the earlier group nor added
  // another.
  ASSERT_EQ(again->sceneRows()->size(), 1u);
  EXPECT_EQ(again->sceneRows()->front().scene.name, QStringLiteral("海边"));
  QTest::mouseClick(again->closeButton(), Qt::LeftButton);
  // Completes only because the reopened editor was closed on the line before.
  await(std::move(editing));
  EXPECT_EQ(openDialogs(), 0);
}

}  // namespace
}  // namespace fc_scenes_test
