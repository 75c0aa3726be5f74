// The one-click best group on the detail controller with an engine double: its refusals, the eye check of
// the faces without a state, the plan's outcomes that change nothing, a run that writes its rows with one
// undo step, a cancel that leaves the photo untouched, and its telemetry.
#include "ogp_detail_controller_fixture.h"
#include "page/component/common/view_util_loading.h"
#include "support/recording_telemetry.h"

namespace ogp_import_test {
namespace {

// Tests start from a project already marked as clustered, so a run gets past that refusal unless a
// test takes the mark away. The helpers build the rows with SQL first and open the controller
// last.
class DetailOneClickTest : public DetailFaceEditTest {
 protected:
  // The base SetUp has to come first, because projectId is the row this update marks.
  void SetUp() override {
    DetailFaceEditTest::SetUp();
    exec(QStringLiteral("UPDATE ogp_projects SET is_clustered = 1 WHERE id = %1").arg(projectId));
  }
  // The loading overlay is reached through static calls, so a reference left by one test would be
  // counted by the referenceCount checks of the next. It is released while the base fixture still
  // stands.
  void TearDown() override {
    ViewUtilLoading::releaseAll();
    DetailFaceEditTest::TearDown();
  }
  // Replaces the fixture's controller by one that reports to the recorder. The project is read
  // again from the database, so SQL changes to its row must be made before this call; the
  // controller gets a copy of what the row said at that moment.
  void openWithTelemetry() {
    closeController();
    OgpProjectRepository projects(database(), clock());
    const std::optional<OgpProject> project = await(projects.getProject(projectId));
    ASSERT_TRUE(project.has_value());
    // The readiness callback captures the fixture and reads modelsReady when it is called, not
    // when the controller is built.
    OgpProjectDetailControllerDeps deps{database(), events, view, detailEngine, engine, packs,
                                        [this] { return modelsReady; }, clock(), &aiConfig};
    deps.telemetry = &telemetry;
    controller = std::make_unique<OgpProjectDetailController>(*project, std::move(deps));
    controller->onInit();
    // Both waits finish before the helper returns, so a test starts its run on a loaded controller
    // with no opening work still under way.
    await(controller->initData());
    await(controller->idle());
  }
  // Photo 0 with a closed-eyed face of person 1, photo 1 with the same person's open face; both checked.
  std::vector<std::int64_t> closedEyeOnFirstOpenOnSecond() {
    const std::vector<std::int64_t> ids = addSizedPhotos(2);
    const std::int64_t person = addCluster(projectId);
    closedFace = addMarkedFace(ids[0], person);
    openFace = addMarkedFace(ids[1], person);
    // Every face first gets a state, then the closed one its own. In the other order the general
    // update would overwrite the 0.1 with 0.9. With no null probability left, a run on these
    // photos needs no eye batch.
    exec(QStringLiteral("UPDATE ogp_faces SET min_eye_open_prob = 0.9"));
    exec(QStringLiteral("UPDATE ogp_faces SET has_closed_eye = 1, min_eye_open_prob = 0.1 WHERE id = %1").arg(closedFace));
    return ids;
  }
  // The closed face already replaced, with the first blend, by another open face on the donor photo; its id.
  std::int64_t replaceClosedFaceEarlier(std::int64_t donorPhoto, int fusionMode) {
    // No person is passed for this donor, while openFace shares the person of closedFace. A later
    // run therefore picks openFace, and source_face_id tells which of the two replacements is
    // stored.
    const std::int64_t other = addMarkedFace(donorPhoto);
    // A freshly added face has no eye state; without this value the next run would start an eye
    // batch for it.
    exec(QStringLiteral("UPDATE ogp_faces SET min_eye_open_prob = 0.9 WHERE id = %1").arg(other));
    OgpReplacementRepository replacements(database(), clock());
    // The last argument becomes the row's blend_seq, the place in the photo's timeline that the
    // undo test expects back as 1.
    await(replacements.upsert(projectId, closedFace, std::nullopt, other, mode(fusionMode), 1));
    return other;
  }
  // Identity enhancement is asked for on purpose: the test of a direct replacement can then show
  // that the run itself stores it as off. An empty base leaves the choice of the base photo to the
  // run.
  OgpAutoBestGroupOptions options(std::optional<std::int64_t> base) const {
    OgpAutoBestGroupOptions o;
    o.manualBaseImageId = base;
    o.identityEnhance = true;
    o.expressionWeight = 0.4;
    o.replaceRange = 2.0;
    return o;
  }
  // Joins title and content with a slash, so one comparison covers both. Without any bar it gives
  // an empty string, which matches none of the expected texts.
  QString lastBar() const { return view.bars.empty() ? QString() : view.bars.back().title + u'/' + view.bars.back().content; }

  RecordingTelemetry telemetry;
  // Both ids stay 0 until closedEyeOnFirstOpenOnSecond has added the faces;
  // replaceClosedFaceEarlier relies on closedFace and must be called after it.
  std::int64_t closedFace = 0;
  std::int64_t openFace = 0;
};

TEST_F(DetailOneClickTest, RefusalsShowTheirReasonAndOpenNothing) {
  struct Case {
    const char* name;
    bool ready;
    bool clustered;
    bool photos;
    QString bar;
  };
  // Each case breaks exactly one condition and keeps the other two, so the bar can only come from
  // the check that is named.
  for (const Case& c : {Case{"models not ready", false, true, true, QStringLiteral("提示/识别功能还未就绪，请稍后再试")},
                        Case{"not clustered", true, false, true, QStringLiteral("提示/正在按人脸整理照片，请稍后再试")},
                        Case{"no photos", true, true, false, QStringLiteral("提示/请先导入照片")}}) {
    SCOPED_TRACE(c.name);
    // The cases share one database. Without the delete, the photos added for the first two cases
    // would still be there in the third, which needs none.
    exec(QStringLiteral("DELETE FROM ogp_images"));
    if (c.photos) addPhotos(1);
    exec(QStringLiteral("UPDATE ogp_projects SET is_clustered = %1").arg(c.clustered ? 1 : 0));
    modelsReady = c.ready;
    openWithTelemetry();
    await(controller->runAutoBestGroup(options(std::nullopt)));
    EXPECT_EQ(lastBar(), c.bar);
    // No event at all, not even the start: a refusal comes before the run counts as started.
    EXPECT_TRUE(telemetry.events.isEmpty());
    EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
  }
}

TEST_F(DetailOneClickTest, ABaseWithoutDefectsNeedsNoEyeBatchAndChangesNothing) {
  const std::vector<std::int64_t> ids = addSizedPhotos(2);
  addMarkedFace(ids[0]);
  addMarkedFace(ids[1]);
  exec(QStringLiteral("UPDATE ogp_faces SET min_eye_open_prob = 0.95"));
  openWithTelemetry();
  await(controller->runAutoBestGroup(options(ids[0])));
  EXPECT_TRUE(detailEngine.eyeBatches.empty()) << "every face has a state";
  EXPECT_EQ(lastBar(), QStringLiteral("提示/底图上未检测到闭眼、侧脸、歪头、仰头或低头的人脸"));
  EXPECT_EQ(count(QStringLiteral("ogp_face_replacements")), 0);
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
  // A run that finds nothing to repair has started but does not report a finish, so the start
  // event is the only one.
  ASSERT_EQ(telemetry.events.size(), 1);
  EXPECT_EQ(telemetry.events[0].eventName, QStringLiteral("optimal_group_photo_task_start"));
  EXPECT_EQ(telemetry.events[0].moduleCode, QStringLiteral("optimal_group_photo"));
}

TEST_F(DetailOneClickTest, FacesWithoutAStateAreCheckedOnceAndTheirVerdictsStored) {
  const std::vector<std::int64_t> ids = addSizedPhotos(2);
  const std::int64_t unchecked = addMarkedFace(ids[0]);
  addMarkedFace(ids[0]);
  addMarkedFace(ids[1]);
  // Leaves a single face without a state. Photo 0 then holds one unchecked and one checked face,
  // and photo 1 only a checked one.
  exec(QStringLiteral("UPDATE ogp_faces SET min_eye_open_prob = 0.95 WHERE id <> %1").arg(unchecked));
  // One entry for each face of photo 0, in the order they were added. The first pair, closed with
  // 0.2, belongs to the unchecked face and is what the row must hold afterwards.
  detailEngine.eyeClosed = {true, false};
  detailEngine.eyeProbabilities = {0.2f, 0.97f};
  detailEngine.eyeBatchItems = {bridge::ClusterProgress{}, bridge::ClusterProgress{}};
  detailEngine.eyeBatchItems[0].progress = 45;
  detailEngine.eyeBatchItems[1].progress = 0.5;
  std::vector<std::optional<double>> shown;
  // Runs before each item is delivered, so it sees the overlay as the previous item left it. With
  // two items, shown[1] holds the effect of the first one's 45, and the second one's progress is
  // never looked at.
  detailEngine.beforeEyeItem = [&] { shown.push_back(ViewUtilLoading::ui().progress); };
  openWithTelemetry();
  await(controller->runAutoBestGroup(options(ids[1])));

  ASSERT_EQ(detailEngine.eyeBatches.size(), 1u);
  EXPECT_EQ(detailEngine.eyeBatchLockHeldAtTake, std::vector<bool>{true});
  ASSERT_EQ(detailEngine.eyeBatches[0].size(), 1u) << "only the photo with an unchecked face";
  EXPECT_EQ(QFileInfo(QString::fromStdString(detailEngine.eyeBatches[0][0].image_path)).fileName(), QStringLiteral("p0.jpg"));
  // The batch goes by photo: both boxes of photo 0 are sent although only one face lacks a state.
  EXPECT_EQ(detailEngine.eyeBatches[0][0].face_boxes.size(), 2u);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT has_closed_eye FROM ogp_faces WHERE id = %1").arg(unchecked)), 1);
  // The tolerance is needed because the engine answers with a float, and 0.2f widened to double is
  // not exactly 0.2.
  EXPECT_NEAR(*queryReal(QStringLiteral("SELECT min_eye_open_prob FROM ogp_faces WHERE id = %1").arg(unchecked)), 0.2, 1e-6);
  ASSERT_EQ(shown.size(), 2u);
  // The second item is shown after the first: 45 % of the eye phase's 18 points.
  ASSERT_TRUE(shown[1].has_value());
  EXPECT_NEAR(*shown[1], 0.18 * 0.45, 1e-9);
}

TEST_F(DetailOneClickTest, AFailedEyeBatchWarnsWithTheEngineTextAndStopsTheRun) {
  const std::vector<std::int64_t> ids = closedEyeOnFirstOpenOnSecond();
  // Taking the state from the donor face forces an eye batch, which is the step that is made to
  // fail here.
  exec(QStringLiteral("UPDATE ogp_faces SET min_eye_open_prob = NULL WHERE id = %1").arg(openFace));
  detailEngine.eyeError = "眼部模型未加载";
  openWithTelemetry();
  await(controller->runAutoBestGroup(options(ids[0])));
  await(controller->idle());
  // Two bars are expected in this order: the engine's own text as a warning, then the general
  // message that ends the run. Hence the look at the last but one.
  ASSERT_GE(view.bars.size(), 2u);
  EXPECT_EQ(view.bars[view.bars.size() - 2].content, QStringLiteral("闭眼检测失败：眼部模型未加载"));
  EXPECT_EQ(lastBar(), QStringLiteral("提示/闭眼检测失败，请稍后重试"));
  EXPECT_EQ(count(QStringLiteral("ogp_face_replacements")), 0);
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
  EXPECT_TRUE(telemetry.named(QStringLiteral("optimal_group_photo_task_finish")).isEmpty());
}

TEST_F(DetailOneClickTest, ADefectWithoutADonorChangesNothingAndSaysWhetherAnEditWasTried) {
  const std::vector<std::int64_t> ids = addSizedPhotos(2);
  // The two faces get two different persons, so the closed-eyed one has no other shot of the same
  // person to take a replacement from.
  const std::int64_t alone = addMarkedFace(ids[0], addCluster(projectId));
  addMarkedFace(ids[1], addCluster(projectId));
  exec(QStringLiteral("UPDATE ogp_faces SET min_eye_open_prob = 0.9"));
  exec(QStringLiteral("UPDATE ogp_faces SET has_closed_eye = 1, min_eye_open_prob = 0.1 WHERE id = %1").arg(alone));
  openWithTelemetry();
  // Both passes use the same controller, so the first must end cleanly, with the overlay released,
  // before the second can show its own message.
  for (const auto& [allowEdits, bar] :
       {std::pair{false, QStringLiteral("提示/未找到无瑕疵的人脸用来替换，未修改照片")},
        std::pair{true, QStringLiteral("提示/未找到更合适的人脸照片，也无法自动编辑，未修改照片")}}) {
    OgpAutoBestGroupOptions o = options(ids[0]);
    o.allowAutoFaceEdit = allowEdits;
    await(controller->runAutoBestGroup(o));
    EXPECT_EQ(lastBar(), bar) << allowEdits;
    EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
  }
  EXPECT_EQ(count(QStringLiteral("ogp_face_replacements")), 0);
  EXPECT_FALSE(controller->canUndo());
  EXPECT_TRUE(telemetry.named(QStringLiteral("optimal_group_photo_task_finish")).isEmpty());
}

TEST_F(DetailOneClickTest, ARunOverEarlierPairsKeepsTheRepaintsAndOneUndoBringsThePairsBack) {
  const std::vector<std::int64_t> ids = closedEyeOnFirstOpenOnSecond();
  const std::int64_t other = replaceClosedFaceEarlier(ids[1], 0);
  // The repaint takes place 2, after the pair at 1. The run removes that pair and must put the new
  // one after the repaint, so its place has to be above 2.
  addAiEdit(ids[0], 2, QStringLiteral("missing.png"));
  openWithTelemetry();
  await(controller->runAutoBestGroup(options(ids[0])));
  await(controller->idle());
  EXPECT_EQ(rowInt(QStringLiteral("source_face_id"), closedFace), openFace);
  EXPECT_GT(rowInt(QStringLiteral("blend_seq"), closedFace), 2) << "after the repaint in the photo's timeline";
  EXPECT_EQ(count(QStringLiteral("ogp_ai_inpaint_edits")), 1);
  // The undo has to restore the old donor and its old place 1, not merely delete the new row, and
  // must not touch the repaint.
  await(controller->undo());
  EXPECT_EQ(rowInt(QStringLiteral("source_face_id"), closedFace), other);
  EXPECT_EQ(rowInt(QStringLiteral("blend_seq"), closedFace), 1);
  EXPECT_EQ(count(QStringLiteral("ogp_ai_inpaint_edits")), 1);
}

TEST_F(DetailOneClickTest, ARunWritesThePairDirectWithIdentityOffInOneUndoStepAndCelebratesTheBase) {
  const std::vector<std::int64_t> ids = closedEyeOnFirstOpenOnSecond();
  // A stroke that lies on the face about to be replaced, saved before the controller opens. It
  // would be the one to go if the run dropped strokes under a replaced face.
  OgpRetouchStroke onTheFace = ogpDetailTestStroke(1);
  onTheFace.points = {20, 35, 25, 40};
  ASSERT_TRUE(ogpSaveCloneStampStrokes(ogpRetouchStrokesPath(projectFolder, ids[0]), {onTheFace}));
  QStringList emitted;
  const EventSubscription updated =
      events.on(QStringLiteral("ogp_project_updated"), [&](const QVariant&) { emitted << QStringLiteral("updated"); });
  const EventSubscription cover =
      events.on(QStringLiteral("ogp_project_cover_updated"), [&](const QVariant&) { emitted << QStringLiteral("cover"); });
  openWithTelemetry();
  // The run starts from the other photo, so the selection of ids[0] checked below is the work of
  // the run.
  tap(1);
  await(controller->runAutoBestGroup(options(ids[0])));
  await(controller->idle());

  EXPECT_EQ(lastBar(), QStringLiteral("完成/已对底图应用一键合成"));
  EXPECT_EQ(rowInt(QStringLiteral("source_face_id"), closedFace), openFace);
  EXPECT_EQ(rowInt(QStringLiteral("fusion_mode"), closedFace), 1) << "poses alike: a direct replacement";
  EXPECT_EQ(rowInt(QStringLiteral("identity_enhance"), closedFace), 0);
  EXPECT_EQ(controller->cloneStampStrokesFor(ids[0]), std::vector<OgpRetouchStroke>{onTheFace})
      << "a direct replacement keeps the strokes on the face";
  EXPECT_EQ(controller->selectedImage()->id, ids[0]);
  EXPECT_EQ(controller->project().primaryImageId, ids[0]);
  EXPECT_TRUE(controller->showMergeCelebration());
  EXPECT_EQ(controller->mergeCelebrationImageId(), ids[0]);
  EXPECT_EQ(controller->mergeCelebrationThumbPaths().size(), 2);
  // The list also fixes the order and the number: one project update, then one cover update.
  EXPECT_EQ(emitted, (QStringList{QStringLiteral("updated"), QStringLiteral("cover")}));
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
  ASSERT_EQ(telemetry.named(QStringLiteral("optimal_group_photo_task_finish")).size(), 1);
  EXPECT_EQ(telemetry.named(QStringLiteral("optimal_group_photo_task_finish"))[0].fields.result, 1);

  await(controller->undo());
  EXPECT_EQ(count(QStringLiteral("ogp_face_replacements")), 0) << "one step takes the whole run back";
  // Dismissing clears the thumbnails along with the flag.
  controller->dismissMergeCelebration();
  EXPECT_FALSE(controller->showMergeCelebration());
  EXPECT_TRUE(controller->mergeCelebrationThumbPaths().isEmpty());
}

TEST_F(DetailOneClickTest, ACancelBeforeTheWriteLeavesTheBasePhotoAsItWas) {
  const std::vector<std::int64_t> ids = closedEyeOnFirstOpenOnSecond();
  OgpReplacementRepository replacements(database(), clock());
  // The stored pair already has the donor the run would choose, but with fusion mode 0. A finished
  // run would store mode 1, as the direct replacement test shows, so the mode tells whether the
  // row was rewritten.
  await(replacements.upsert(projectId, closedFace, std::nullopt, openFace, OgpReplacementWeights{}, 1));
  // The missing state makes the run stop for an eye batch, which gives the cancel a definite
  // moment to arrive.
  exec(QStringLiteral("UPDATE ogp_faces SET min_eye_open_prob = NULL WHERE id = %1").arg(openFace));
  detailEngine.eyeBatchItems = {bridge::ClusterProgress{}};
  // The lambda reads controller when the item arrives, so it may be set before openWithTelemetry
  // builds the controller that it cancels.
  detailEngine.beforeEyeItem = [this] { controller->cancelAutoBestGroup(); };
  openWithTelemetry();
  await(controller->runAutoBestGroup(options(ids[0])));
  await(controller->idle());

  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0) << "the cancel closed the overlay";
  EXPECT_EQ(detailEngine.eyeBatchLockHeldAtTake, std::vector<bool>{true})
      << "the stopped batch's result is still taken under the lock, so no later job takes it";
  EXPECT_TRUE(view.bars.empty()) << "a cancelled run shows nothing";
  EXPECT_EQ(count(QStringLiteral("ogp_face_replacements")), 1);
  EXPECT_EQ(rowInt(QStringLiteral("fusion_mode"), closedFace), 0);
  // The verdict of the stopped batch is not stored either: the face is still without a state.
  EXPECT_TRUE(queryReal(QStringLiteral("SELECT min_eye_open_prob FROM ogp_faces WHERE id = %1").arg(openFace)) == std::nullopt);
  EXPECT_TRUE(telemetry.named(QStringLiteral("optimal_group_photo_task_finish")).isEmpty());
  EXPECT_FALSE(controller->showMergeCelebration());
}

TEST_F(DetailOneClickTest, AFailedWriteRollsBackTheRemovalAndLeavesNoUndoStep) {
  const std::vector<std::int64_t> ids = closedEyeOnFirstOpenOnSecond();
  const std::int64_t other = replaceClosedFaceEarlier(ids[1], 1);
  // The trigger is created after the earlier pair, whose own insert it would refuse. It blocks
  // inserts only, so the run can remove the old pair and then fails on writing the new one, which
  // is the point where a rollback matters.
  exec(QStringLiteral("CREATE TRIGGER refuse_rows BEFORE INSERT ON ogp_face_replacements "
                      "BEGIN SELECT RAISE(ABORT, 'rows refused'); END"));
  openWithTelemetry();
  await(controller->ensureEditHistoryLoaded(ids[0]));
  tap(0);
  ASSERT_TRUE(controller->canUndo()) << "the earlier replacement has its step";
  await(controller->runAutoBestGroup(options(ids[0])));
  await(controller->idle());
  EXPECT_TRUE(lastBar().startsWith(QStringLiteral("失败/"))) << lastBar().toStdString();
  EXPECT_EQ(rowInt(QStringLiteral("source_face_id"), closedFace), other) << "the removal went back with the rows";
  EXPECT_EQ(count(QStringLiteral("ogp_face_replacements")), 1);
  // If the failed run had left a step, this undo would take that one and the earlier pair would
  // remain. An empty table shows that the top step was the earlier replacement; removing it needs
  // no insert, so the trigger does not interfere.
  await(controller->undo());
  EXPECT_EQ(count(QStringLiteral("ogp_face_replacements")), 0) << "the top step is still the earlier replacement";
}

TEST_F(DetailOneClickTest, AFailureReachesTelemetryCutTo200CharactersAndTheInfoBarWhole) {
  const std::vector<std::int64_t> ids = closedEyeOnFirstOpenOnSecond();
  // The character takes three bytes in UTF-8, so the text is 750 bytes long. The expected 200
  // copies show that the limit counts characters of the QString and does not cut inside one.
  const std::string text = QString(250, u'错').toStdString();
  detailEngine.composeError = text;
  openWithTelemetry();
  await(controller->runAutoBestGroup(options(ids[0])));
  await(controller->idle());
  EXPECT_EQ(lastBar(), QStringLiteral("失败/") + QString::fromStdString(text));
  const QList<RecordedTrackEvent> finish = telemetry.named(QStringLiteral("optimal_group_photo_task_finish"));
  ASSERT_EQ(finish.size(), 1);
  // Unlike a run stopped at the eye check, one that fails while composing does report a finish,
  // with result 0 and a duration.
  EXPECT_EQ(finish[0].fields.result, 0);
  EXPECT_EQ(finish[0].fields.errorMsg, QString(200, u'错'));
  EXPECT_TRUE(finish[0].fields.durationMs.has_value());
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
  EXPECT_EQ(count(QStringLiteral("ogp_face_replacements")), 1) << "rows written before the failure stay";
}

}  // namespace
}  // namespace ogp_import_test
