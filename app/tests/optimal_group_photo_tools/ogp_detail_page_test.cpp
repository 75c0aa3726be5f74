// The best-group detail page over a real database and the engine double: the controllers it registers and
// gives back, the photos it imports when it opens, its answer to imports into its project (the defect
// highlight question, its conditions and the eye check behind it), the keyboard during the celebration and
// the size a photo is laid out at.
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>

#include "ogp_detail_page_fixture.h"
#include "optimal_group_photo/controller/ogp_export_format_memory.h"
#include "optimal_group_photo/page/actions/ogp_detail_engine_hold.h"
#include "optimal_group_photo/page/detail/ogp_detail_controller_tags.h"
#include "optimal_group_photo/page/detail/ogp_detail_top_bar.h"
#include "optimal_group_photo/page/dialogs/ogp_export_dialog.h"
#include "optimal_group_photo/page/strip/ogp_photo_strip.h"
#include "optimal_group_photo/preview/ogp_image_face_overlay.h"
#include "optimal_group_photo/tools/ogp_eraser_protection_overlay.h"
#include "optimal_group_photo/tools/ogp_shape_toggle_button.h"
#include "page/component/common/dialog_route.h"
#include "page/component/common/info_bar.h"
#include "page/component/common/zoomable_viewport.h"
#include "support/database_hold.h"
#include "utils/app_key_value_store.h"

namespace ogp_import_test {
namespace {

using test_support::pumpUntil;

// answer() and questionShows() compare a label's whole text or accessible name with this, so the
// wording and the line break must match the dialog's exactly or the wait for the question fails.
const QString kPrompt =
    QStringLiteral("照片已导入完成。是否开启瑕疵高亮？\n开启后将高亮闭眼、侧脸、仰头、低头、歪头等待修整人脸，便于挑选与合成。");
const QString kEyeQuestion = QStringLiteral("高亮闭眼瑕疵需要先检测眼睛状态，当前照片尚未检测，是否现在进行？");
// The content of an info bar, not of a question; barShown() looks for it among the bars the
// recording view has kept.
const QString kNoIssue = QStringLiteral("该照片未检测到明显瑕疵");

// Adds helpers that write rows straight into the database. Rows written before openPage() are part
// of the page's first load; rows written later are brought in by announceImport().
class DetailPageFlowTest : public DetailPageTest {
 protected:
  void clustered(bool on = true) {
    // The page is built from the project row as storedProject() reads it inside openPage(), so
    // this has to run before the page is opened.
    exec(QStringLiteral("UPDATE ogp_projects SET is_clustered = %1 WHERE id = %2").arg(on ? 1 : 0).arg(projectId));
  }
  // One sized photo with one frontal face; its eyes measured open, or not measured at all.
  std::int64_t photoWithAFace(bool eyesMeasured) {
    const std::int64_t photo = addSizedPhotos(1)[0];
    faceId = addMarkedFace(photo);
    // 0.9 counts as open eyes. Without the update the face keeps what addMarkedFace() stored,
    // which the page treats as not yet measured and answers with the eye question.
    if (eyesMeasured) exec(QStringLiteral("UPDATE ogp_faces SET min_eye_open_prob = 0.9 WHERE id = %1").arg(faceId));
    return photo;
  }
  void announceImport(std::int64_t project) {
    // The payload is a 64-bit project id inside a QVariant. Another project's id may be passed to
    // show that the page ignores it.
    events.emit(QStringLiteral("ogp_images_imported"), QVariant::fromValue(project));
    ogp_test::settle();
  }
  // The recorded bars are not cleared between steps, so a match may come from an earlier step of
  // the same test. With barsOnThePage set the page is not given this view.
  bool barShown(const QString& content) const {
    return std::ranges::any_of(view.bars, [&content](const InfoBarOptions& bar) { return bar.content == content; });
  }
  // Switches the highlight on as the overlay's switch does, and returns the pending answer.
  QCoro::Task<bool> askForHighlight() { return page->setIssueMarkHighlight(true); }
  // The task is taken by reference and merely polled, so the caller still owns it and can move it
  // into QCoro::waitFor afterwards to read the answer.
  bool finished(QCoro::Task<bool>& task) { return pumpUntil([&task] { return task.isReady(); }); }

  std::int64_t faceId = 0;
};

// The registry holds at most the current page's controllers under a project's two tags. The
// QPointers turn null when their object is deleted, which tells deletion apart from a mere
// replacement in the registry.
TEST_F(DetailPageTest, OpeningReplacesTheControllersLeftUnderTheTagsAndClosingGivesEverythingBack) {
  const OgpProject project = storedProject();
  const QString ucTag = ogpUnclusterControllerTag(projectId);
  const QString detailTag = ogpDetailControllerTag(projectId);
  // The tags are spelled out literally here so that a change in the tag functions shows up, rather
  // than both sides of the later lookups changing together.
  EXPECT_EQ(ucTag, QStringLiteral("ogp-%1").arg(projectId));
  EXPECT_EQ(detailTag, QStringLiteral("ogp-detail-%1").arg(projectId));
  QPointer<OgpUnclusterController> leftUncluster = registry.put(makeUncluster(project), ucTag);
  QPointer<OgpProjectDetailController> leftDetail = registry.put(makeDetail(project, view), detailTag);
  ASSERT_TRUE(leftUncluster && leftDetail);

  openPage();
  EXPECT_TRUE(leftUncluster.isNull()) << "an earlier page's controller is deleted, not reused";
  EXPECT_TRUE(leftDetail.isNull());
  ASSERT_NE(page->controller(), nullptr);
  EXPECT_EQ(registry.find<OgpUnclusterController>(ucTag), page->unclusterController());
  EXPECT_EQ(registry.find<OgpProjectDetailController>(detailTag), page->controller());
  EXPECT_EQ(ensured, QStringList{QString::fromLatin1(kOgpDetailModelPack)}) << "the pack is taken after the first frame";

  closePage();
  EXPECT_EQ(registry.find<OgpUnclusterController>(ucTag), nullptr);
  EXPECT_EQ(registry.find<OgpProjectDetailController>(detailTag), nullptr);
  EXPECT_EQ(layerCacheClears, 1) << "cleared even though nothing was edited";
  EXPECT_EQ(released, QStringList{QString::fromLatin1(kOgpDetailModelPack)});
}

// Each case opens a fresh page with another answer from the pack doubles, then compares the bars
// visible in the window and the packs whose models were asked about.
TEST_F(DetailPageTest, OnStandInsOfTheFaceAnimationModelsThePageSaysTheEditsNeedTheStudiosModels) {
  const QString notice = QStringLiteral("提示|当前为演示模型，表情编辑和智能替换的效果需安装工作室提供的模型");
  const struct {
    const char* what;
    std::optional<bool> onStandIns;
    std::optional<QString> loadFailure;
    QStringList bars;
    QStringList checks;
  } cases[] = {
      {"stand-ins", true, std::nullopt, {notice}, {"live_portrait"}},
      {"the studio's models", false, std::nullopt, {}, {"live_portrait"}},
      {"nothing to ask", std::nullopt, std::nullopt, {}, {}},
      {"a failed load", true, QStringLiteral("模型文件缺失"), {QStringLiteral("错误|合照模型加载失败：模型文件缺失")}, {}},
  };
  // pageDeps() reads this when the page is opened. With it set, no recording view is handed over
  // and the bars become real InfoBar widgets that can be found in the window.
  barsOnThePage = true;
  for (const auto& c : cases) {
    // When this holds no value, pageDeps() leaves packRunsOnStandIns unset, so the page has no way
    // to ask and the expected list of checks is empty.
    packOnStandIns = c.onStandIns;
    packLoadFailure = c.loadFailure;
    standInChecks.clear();
    openPage();
    // The pack is taken after the first frame, which may come later than the controller's load
    // that openPage() waits for. The settle that follows lets the load's outcome reach the bars.
    ASSERT_TRUE(pumpUntil([this] { return !ensured.isEmpty(); })) << c.what;
    ogp_test::settle();
    QStringList shown;
    for (const InfoBar* bar : pageWindow->findChildren<InfoBar*>()) {
      // Title and content are joined with a bar character, the form in which the expected strings
      // of the table are written.
      if (bar->isVisible()) shown << bar->title() + QStringLiteral("|") + bar->content();
    }
    EXPECT_EQ(shown, c.bars) << c.what;
    // After a failed load the list stays empty although the double would have answered true: the
    // question about the models follows a successful load.
    EXPECT_EQ(standInChecks, c.checks) << c.what;
    closePage();
    // An entry left from this case would satisfy the next case's wait for the pack at once, before
    // its own load had begun.
    ensured.clear();
    clock()->advanceBy(10'000);  // the bars of this case run out
    ogp_test::settle();
  }
}

TEST_F(DetailPageTest, APageClosedBeforeItsFirstFrameGivesBackNoPackItNeverTook) {
  // The page is never shown, so no first frame comes and the step that takes the pack does not
  // run. The layer cache is cleared all the same, as the count of 1 below checks.
  delete new OgpProjectDetailPage(pageDeps(), storedProject(), std::nullopt, pageWindow.get());
  ogp_test::settle();
  EXPECT_TRUE(ensured.isEmpty());
  EXPECT_TRUE(released.isEmpty()) << "releasing would drop another page's reference";
  EXPECT_EQ(layerCacheClears, 1);
  EXPECT_FALSE(registry.isRegistered<OgpProjectDetailController>(ogpDetailControllerTag(projectId)));
}

// An absent list and an empty one must behave alike: neither starts the import runner. One path
// gives one run holding just that path.
TEST_F(DetailPageTest, OnlyANonEmptyListOfInitialPhotosIsImportedOnceThePageIsUp) {
  const QString photo = projectFolder + QStringLiteral("/dropped.jpg");
  writeFile(photo, "jpeg");
  struct Case {
    const char* name;
    std::optional<QStringList> initial;
    std::vector<QStringList> runs;
  };
  const std::vector<Case> cases = {
      {"none", std::nullopt, {}},
      {"an empty list", QStringList{}, {}},
      {"one photo", QStringList{photo}, {QStringList{photo}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture's record lasts for the whole test, so it is emptied before each page opens;
    // otherwise the third case would be compared with earlier runs as well.
    importRuns.clear();
    openPage(c.initial);
    ogp_test::settle();
    EXPECT_EQ(importRuns, c.runs);
    closePage();
  }
}

TEST_F(DetailPageFlowTest, AnotherProjectsImportChangesNothing) {
  clustered();
  photoWithAFace(true);
  openPage();
  waitForPreview();
  // Taken after the preview is up, so the first read of the faces is already counted and any
  // further load must come from the announcement.
  const int loads = page->facesCache().loadsStarted();
  announceImport(projectId + 1);
  // Runs the whole span in which a prompt could still appear, 80 polls of 50 ms, so a late
  // question would be caught too.
  advancePolls(OgpIssueMarkFlow::kReadyTries);
  EXPECT_EQ(question(), nullptr);
  EXPECT_EQ(page->facesCache().loadsStarted(), loads) << "the faces of the photo are not read again";
  EXPECT_EQ(page->facesCache().loadImageId(), shown().selectedImage()->id);
}

// The prompt has two conditions, and the two failing cases each break one of them. The unprompted
// cases also check that polling stops by itself and leaves no timer behind.
TEST_F(DetailPageFlowTest, ThePromptNeedsPhotosAndClusteredFacesAndGivesUpAfterFourSeconds) {
  struct Case {
    const char* name;
    bool clustered;
    bool photos;
    bool prompted;
  };
  const Case cases[] = {
      {"clustered with photos", true, true, true},
      {"not clustered yet", false, true, false},
      {"no photos", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The database is shared by the three cases. The faces go before the images they belong to,
    // and both are removed so that the last case really has no photos.
    exec(QStringLiteral("DELETE FROM ogp_faces"));
    exec(QStringLiteral("DELETE FROM ogp_images"));
    clustered(c.clustered);
    if (c.photos) photoWithAFace(true);
    openPage();
    announceImport(projectId);
    // The announcement starts a reload. Polls are counted from a settled controller, so that the
    // number of tries below is exact.
    ASSERT_TRUE(pumpUntil([this] { return !shown().isLoading() && shown().importRefresh() == nullptr; }));
    ogp_test::settle();
    if (c.prompted) {
      answer(kPrompt, QStringLiteral("暂不"));
      EXPECT_FALSE(page->issueMarkHighlight());
    } else {
      // 79 polls bring the manual clock to 3950 ms with one try left, so a timer must still be
      // pending. The 80th, at 4000 ms, ends the wait.
      advancePolls(OgpIssueMarkFlow::kReadyTries - 1);
      EXPECT_EQ(question(), nullptr);
      EXPECT_GT(clock()->pendingTimers(), 0U) << "still waiting on the last try";
      advancePolls(1);
      EXPECT_EQ(question(), nullptr);
      EXPECT_EQ(clock()->pendingTimers(), 0U) << "the wait ends after 80 tries of 50 ms";
    }
    closePage();
  }
}

// The page opens on an empty project, so the prompt has to wait for the reload that brings in the
// new photo instead of being judged on the empty list.
TEST_F(DetailPageFlowTest, AFirstImportIsPromptedOnlyOnceTheReloadHasThePhotos) {
  clustered();
  openPage();
  EXPECT_EQ(page->body(), OgpProjectDetailPage::Body::empty);
  photoWithAFace(true);  // what the import stored
  std::size_t photosWhenAsked = 0;
  announceImport(projectId);
  // The predicate also records how many photos the controller holds the first time the question is
  // seen. Reading the count after the wait could hide a prompt that came before the reload.
  ASSERT_TRUE(pumpUntil([&] {
    if (question() != nullptr && photosWhenAsked == 0) photosWhenAsked = shown().images().size();
    return question() != nullptr;
  }));
  EXPECT_EQ(photosWhenAsked, 1U);
  EXPECT_EQ(page->body(), OgpProjectDetailPage::Body::photos);
  answer(kPrompt, QStringLiteral("开启"));
  // Measured open eyes and a frontal face: nothing to mark.
  ASSERT_TRUE(pumpUntil([this] { return barShown(kNoIssue); }));
  EXPECT_FALSE(page->issueMarkHighlight());
}

// The same request is made twice on one photo. Skipping stores no eye state, so the second request
// meets the same question and can take the other answer.
TEST_F(DetailPageFlowTest, UnmeasuredEyesAreCheckedFirstOrSkippedForThePoseAlone) {
  clustered();
  photoWithAFace(false);
  // The engine double reports every face as closed with a probability of 0.1, so once the check
  // has run there is something to mark.
  detailEngine.eyeResultOf = [](const std::vector<bridge::FaceBox>& boxes) {
    bridge::EyeStateWithFaceMinOpenResult result;
    result.closed_per_face.assign(boxes.size(), true);
    result.min_open_per_face.assign(boxes.size(), 0.1f);
    return result;
  };
  openPage();
  waitForPreview();

  // The task is kept while the dialog is open: it stays pending until answer() presses a button,
  // and then yields whether the highlight is on.
  QCoro::Task<bool> skipped = askForHighlight();
  answer(kEyeQuestion, QStringLiteral("跳过"));
  ASSERT_TRUE(finished(skipped));
  EXPECT_FALSE(QCoro::waitFor(std::move(skipped)));
  EXPECT_TRUE(barShown(kNoIssue)) << "a frontal face without a known closed eye has no mark";
  // Skipping judges by the head pose alone, so the engine must not have been called; the later
  // count of 1 therefore belongs to the check.
  EXPECT_TRUE(detailEngine.eyeCalls.empty());
  EXPECT_FALSE(page->issueMarkHighlight());

  QCoro::Task<bool> checked = askForHighlight();
  answer(kEyeQuestion, QStringLiteral("检测"));
  ASSERT_TRUE(finished(checked));
  EXPECT_TRUE(QCoro::waitFor(std::move(checked)));
  EXPECT_EQ(detailEngine.eyeCalls.size(), 1U);
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0) << "the check's overlay is given back";
  // The answer may be ready before the page has been rebuilt with it; the preview's inputs are
  // read after the pending events have run.
  ogp_test::settle();
  EXPECT_TRUE(page->issueMarkHighlight());
  EXPECT_TRUE(page->preview()->inputs().issueHighlight) << "the preview marks the closed eyes";

  // Switching off asks nothing, so no answer() is needed for the task to finish.
  QCoro::Task<bool> off = page->setIssueMarkHighlight(false);
  ASSERT_TRUE(finished(off));
  EXPECT_FALSE(page->issueMarkHighlight());
}

TEST_F(DetailPageFlowTest, ClosingThePageDuringTheEyeCheckGivesTheOverlayBackAndChangesNothingElse) {
  clustered();
  photoWithAFace(false);
  openPage();
  waitForPreview();
  // The gate is closed before the request, so the engine call is held inside the double and the
  // page can be closed at a known point.
  detailEngine.eyeGate.close();
  QCoro::Task<bool> checking = askForHighlight();
  answer(kEyeQuestion, QStringLiteral("检测"));
  ASSERT_TRUE(pumpUntil([this] { return detailEngine.eyeGate.heldCount() == 1; }));
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 1);
  // Recorded while the check is held. An equal count at the end means that the resumed check added
  // no bar after the page was deleted.
  const std::size_t bars = view.bars.size();

  closePage();
  // Opened after the page has been deleted, so the rest of the check runs without its page and has
  // to end with false rather than touch it.
  detailEngine.eyeGate.open();
  ASSERT_TRUE(finished(checking));
  EXPECT_FALSE(QCoro::waitFor(std::move(checking)));
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
  EXPECT_EQ(view.bars.size(), bars) << "no bar about a page that has gone";
}

TEST_F(DetailPageFlowTest, APhotoWithoutAKnownSizeIsLaidOutAt800By600) {
  clustered();
  const std::int64_t sized = photoWithAFace(true);
  const std::int64_t unknown = addPhotos(1)[0];
  // Both sides are set to NULL, so the layout size cannot come from the row and the fallback of
  // 800 by 600 applies.
  exec(QStringLiteral("UPDATE ogp_images SET width = NULL, height = NULL WHERE id = %1").arg(unknown));
  openPage();
  struct Case {
    std::int64_t photo;
    int width;
    int height;
  };
  for (const Case& c : {Case{sized, 1000, 800}, Case{unknown, 800, 600}}) {
    SCOPED_TRACE(c.photo);
    // handleThumbTap() takes a position in the list and not an id, so the photo's index is looked
    // up in the controller's current order.
    const auto row = std::ranges::find(shown().images(), c.photo, &OgpImageModel::id) - shown().images().begin();
    shown().handleThumbTap(static_cast<int>(row));
    // The state alone is not enough, as the pane may still show the photo chosen before; the id
    // makes sure the sizes read below belong to this case.
    ASSERT_TRUE(pumpUntil([&] {
      return page->previewState() == OgpProjectDetailPage::PreviewState::pane &&
             page->preview()->inputs().image.id == c.photo;
    }));
    EXPECT_EQ(page->preview()->inputs().logicalWidth, c.width);
    EXPECT_EQ(page->preview()->inputs().logicalHeight, c.height);
  }
}

// Ctrl+Z is sent twice with the same focus, during the celebration and after it, so the flight is
// what decides whether the replacement is undone.
TEST_F(DetailPageFlowTest, TheUndoKeysRestWhileTheCelebrationFliesAndTheStripIsInvisible) {
  clustered();
  const std::vector<std::int64_t> ids = addSizedPhotos(2);
  const std::int64_t person = addCluster(projectId);
  const std::int64_t closedFace = addMarkedFace(ids[0], person);
  addMarkedFace(ids[1], person);
  // The order matters: all faces are set to open first, then the one on the base photo is set to
  // closed. The other way round, both would end up open and the run would have nothing to replace.
  exec(QStringLiteral("UPDATE ogp_faces SET min_eye_open_prob = 0.9"));
  exec(QStringLiteral("UPDATE ogp_faces SET has_closed_eye = 1, min_eye_open_prob = 0.1 WHERE id = %1").arg(closedFace));
  openPage();
  waitForPreview();
  OgpAutoBestGroupOptions run;
  // The base is the photo with the closed eyes; the same person's open-eyed face on the second
  // photo can stand in for it, which gives the single replacement row.
  run.manualBaseImageId = ids[0];
  run.replaceRange = 2.0;
  await(shown().runAutoBestGroup(run));
  ASSERT_EQ(count(QStringLiteral("ogp_face_replacements")), 1);
  ASSERT_TRUE(shown().showMergeCelebration());
  ASSERT_TRUE(pumpUntil([this] { return page->celebrationFlying(); })) << "the celebration never measured";
  ASSERT_NE(page->celebration(), nullptr);
  const auto* fade = qobject_cast<const QGraphicsOpacityEffect*>(page->strip()->graphicsEffect());
  ASSERT_NE(fade, nullptr);
  EXPECT_TRUE(fade->isEnabled());
  EXPECT_EQ(fade->opacity(), 0.0);
  EXPECT_TRUE(page->preview()->inputs().hidePhoto);

  // The key goes to whichever widget has the focus, so the preview pane must be given the focus
  // before each call.
  const auto undoKey = [] {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Z, Qt::ControlModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &release);
    ogp_test::settle();
  };
  page->previewPane()->setFocus(Qt::OtherFocusReason);
  ogp_test::settle();
  undoKey();
  // Waits for the controller's work to end, so an undo that had been started would already have
  // removed the row when it is counted.
  await(shown().idle());
  EXPECT_EQ(count(QStringLiteral("ogp_face_replacements")), 1) << "Ctrl+Z does nothing while the celebration flies";

  // The celebration runs on the manual clock, so it does not end until the clock is moved; the
  // extra 100 ms takes it past its last moment.
  clock()->advanceBy(OgpAutoBestMergeCelebration::kDurationMs + 100);
  ASSERT_TRUE(pumpUntil([this] { return !shown().showMergeCelebration(); })) << "the end dismisses the celebration";
  EXPECT_FALSE(page->celebrationFlying());
  EXPECT_FALSE(fade->isEnabled());
  page->previewPane()->setFocus(Qt::OtherFocusReason);
  ogp_test::settle();
  undoKey();
  ASSERT_TRUE(pumpUntil([this] { return count(QStringLiteral("ogp_face_replacements")) == 0; }))
      << "after it the same key undoes the run";
}

// loadsStarted() is compared with one baseline throughout: three tool changes add 0, the reload
// that keeps the faces adds 1, and the one that forgets them adds another, which makes loads + 2.
TEST_F(DetailPageFlowTest, RebuildsShareOneFacesLoadAndKeepTheFacesShownUntilAnImportDropsThem) {
  clustered();
  const std::int64_t photo = photoWithAFace(true);
  openPage();
  waitForPreview();
  OgpDetailFacesCache& faces = page->facesCache();
  const int loads = faces.loadsStarted();
  // Each change of tool rebuilds the page.
  for (OgpRetouchTool tool : {OgpRetouchTool::blur, OgpRetouchTool::select, OgpRetouchTool::eraser}) {
    shown().setRetouchTool(tool);
    ogp_test::settle();
  }
  EXPECT_EQ(faces.display(shown(), photo).kind, OgpFacesDisplay::Kind::faces);
  EXPECT_EQ(faces.loadsStarted(), loads) << "the same photo and version reuse the load";

  {
    // The database holds its answers back: the loads started now are pending.
    test_support::DatabaseHold hold(database());
    // Adding or deleting a face: the reload keeps the faces on screen meanwhile.
    shown().clearFaceCache();
    faces.invalidate(true);
    // display() is what starts the load after an invalidation. With the database held it returns
    // the single face remembered from before.
    const OgpFacesDisplay reloading = faces.display(shown(), photo);
    EXPECT_EQ(faces.loadsStarted(), loads + 1);
    ASSERT_EQ(reloading.kind, OgpFacesDisplay::Kind::faces);
    EXPECT_EQ(reloading.faces.size(), 1U);
    // A new import: nothing remembered, a ring until the faces are read again.
    faces.invalidate();
    // Without the argument the remembered faces go too, so the same call has nothing to show while
    // its load is pending.
    EXPECT_EQ(faces.display(shown(), photo).kind, OgpFacesDisplay::Kind::pending);
  }
  // The hold ended with the block, so the answers can arrive. The predicate calls display()
  // repeatedly, yet the count below shows that no further load is started.
  ASSERT_TRUE(pumpUntil([&] { return faces.display(shown(), photo).kind == OgpFacesDisplay::Kind::faces; }));
  EXPECT_EQ(faces.loadsStarted(), loads + 2);
}

// Checks what the page hands to the preview for each tool: the options bar comes with the three
// brush-like tools, the protection layer with the eraser alone.
TEST_F(DetailPageFlowTest, ThePreviewIsHandedTheToolWidgetsAndActionsThatCanRunNow) {
  clustered();
  photoWithAFace(true);
  openPage();
  waitForPreview();
  struct Case {
    OgpRetouchTool tool;
    bool brush;
    bool eraser;
  };
  const Case cases[] = {{OgpRetouchTool::select, false, false},
                        {OgpRetouchTool::cloneStamp, true, false},
                        {OgpRetouchTool::blur, true, false},
                        {OgpRetouchTool::eraser, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.tool));
    shown().setRetouchTool(c.tool);
    ogp_test::settle();
    const OgpImageFaceOverlayInputs& in = page->preview()->inputs();
    EXPECT_EQ(in.tool, c.tool);
    EXPECT_EQ(in.retouchToolActive, c.brush);
    EXPECT_EQ(!in.cloneOptionsBar.isNull(), c.brush);
    EXPECT_EQ(!in.eraserProtectionOverlay.isNull(), c.eraser);
    // The fixture's aiInpaintOffered answers false, so the panel must be absent for all four
    // tools.
    EXPECT_TRUE(in.aiInpaintPanel.isNull());
    // These are callbacks, and an empty one means that the action is not available at the moment.
    EXPECT_TRUE(in.onUndo && in.onRedo && in.onFaceTap && in.onIssueHighlightChanged);
    EXPECT_TRUE(in.onDeleteFace && in.onRestoreFace && in.onAddFaceInRegion) << "no faces are being added";
    EXPECT_FALSE(in.onBake || in.onRestoreAll || in.onCompareHoldChanged) << "an unedited photo has nothing to bake";
  }
}

TEST_F(DetailPageFlowTest, TheTopBarsActionsNeedPhotosAndTheOneClickDialogSortedFaces) {
  openPage();
  EXPECT_FALSE(page->topBar()->oneClickButton()->isEnabled()) << "an empty project";
  EXPECT_FALSE(page->topBar()->exportButton()->isEnabled());
  EXPECT_TRUE(page->topBar()->editedLabel()->isHidden());
  closePage();

  // The project is left unclustered on purpose: a photo is enough to enable the button, but the
  // click must end in a bar instead of a dialog.
  photoWithAFace(true);
  openPage();
  ASSERT_TRUE(page->topBar()->oneClickButton()->isEnabled());
  QTest::mouseClick(page->topBar()->oneClickButton(), Qt::LeftButton);
  ogp_test::settle();
  EXPECT_TRUE(barShown(QStringLiteral("正在按人脸整理照片，请稍后再试")));
  EXPECT_EQ(question(), nullptr) << "no dialog before the faces are sorted into persons";

  // Export depends on photos and not on sorted faces, so its dialog opens in the same state that
  // held back the one-click dialog.
  QTest::mouseClick(page->topBar()->exportButton(), Qt::LeftButton);
  ogp_test::settle();
  EXPECT_NE(ogp_test::openDialog<OgpExportDialog>(*pageWindow), nullptr);
}

// The export dialog opens on the format last exported, after a restart too; JPG while none is kept or what is
// kept is no format.
TEST_F(DetailPageFlowTest, TheExportDialogOpensOnTheLastFormatExported) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  photoWithAFace(true);
  struct Case {
    const char* name;
    std::function<void(AppKeyValueStore&)> before;
    OgpExportFormat shown;
  };
  const Case cases[] = {
      {"nothing kept", [](AppKeyValueStore&) {}, OgpExportFormat::jpg},
      {"a PSD export", [](AppKeyValueStore& s) { ogpRememberExportFormat(s, OgpExportFormat::psd); }, OgpExportFormat::psd},
      {"a material pack", [](AppKeyValueStore& s) { ogpRememberExportFormat(s, OgpExportFormat::materialPack); },
       OgpExportFormat::materialPack},
      {"nonsense kept", [](AppKeyValueStore& s) { s.write(QLatin1String(kOgpExportFormatKey), 7); }, OgpExportFormat::jpg},
  };
  for (const Case& c : cases) {
    {
      // The first store lives in its own block: it is flushed and then destroyed before the same
      // directory is opened again, which stands for a restart.
      std::unique_ptr<AppKeyValueStore> before = test_support::runUntilDone(AppKeyValueStore::open(dir.path(), "settings"));
      c.before(*before);
      test_support::runUntilDone(before->flush());
    }
    std::unique_ptr<AppKeyValueStore> restarted = test_support::runUntilDone(AppKeyValueStore::open(dir.path(), "settings"));
    // The page gets a plain pointer while this local keeps the ownership. It is set before
    // openPage(), which copies it into the page's dependencies.
    settings = restarted.get();
    openPage();
    QTest::mouseClick(page->topBar()->exportButton(), Qt::LeftButton);
    ogp_test::settle();
    OgpExportDialog* dialog = ogp_test::openDialog<OgpExportDialog>(*pageWindow);
    ASSERT_NE(dialog, nullptr) << c.name;
    EXPECT_TRUE(dialog->formatButton(c.shown)->isChecked()) << c.name;
    EXPECT_EQ(dialog->choice().format, c.shown) << c.name;
    // The quality setting applies to JPG, so its section must be hidden for the other formats.
    EXPECT_EQ(dialog->qualitySection()->isVisibleTo(dialog), c.shown == OgpExportFormat::jpg) << c.name;
    DialogRoute::finishOf(dialog);
    ogp_test::settle();
    closePage();
    // The store is destroyed at the end of this pass, so the fixture must not keep pointing to it.
    settings = nullptr;
  }
}

// On the eraser, each protection rectangle the user drags out over a real photo is drawn as soon as the
// button is let go, the first one too, and under the protection panel: a rectangle dragged in beside the panel
// leaves the panel as it was.
TEST_F(DetailPageFlowTest, ProtectionRectanglesAreDrawnAtOnceAndUnderTheProtectionPanel) {
  const QString astronaut = QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/astronaut.png");
  clustered();
  photoWithAFace(true);
  ASSERT_TRUE(QImage(astronaut).scaled(1000, 800).save(projectFolder + QStringLiteral("/p0.jpg")));
  // Must be set before openPage(), which copies it. The answer is an 8-byte header with width and
  // height, then four bytes per pixel: 1000 by 800 gives 8 + 3,200,000 bytes.
  loader = [astronaut](QString, int width, int height) -> QCoro::Task<std::optional<QByteArray>> {
    const QImage photo = QImage(astronaut).scaled(width, height).convertToFormat(QImage::Format_RGBA8888);
    QByteArray packed(8, '\0');
    const std::uint32_t header[2] = {std::uint32_t(width), std::uint32_t(height)};
    std::memcpy(packed.data(), header, sizeof header);
    packed.append(reinterpret_cast<const char*>(photo.constBits()), photo.sizeInBytes());
    co_return packed;
  };
  openPage();
  waitForPreview();
  shown().setRetouchTool(OgpRetouchTool::eraser);
  ogp_test::settle();
  auto* layer = qobject_cast<OgpEraserProtectionOverlay*>(page->preview()->inputs().eraserProtectionOverlay.data());
  ASSERT_NE(layer, nullptr);
  ASSERT_TRUE(layer->isVisible());
  QWidget* panel = layer->panel();
  QWindow* handle = pageWindow->windowHandle();
  // Clicks and pixel reads share this mapping from the layer's coordinates to the window's, so
  // both refer to the same point on screen.
  const auto inWindow = [handle, layer](QPointF at) { return handle->mapFromGlobal(layer->mapToGlobal(at.toPoint())); };
  // Grabs the whole window with its children in their stacking order, so a pixel shows whichever
  // of the outline and the panel is on top.
  const auto seen = [this, &inWindow](QPointF at) { return pageWindow->grab().toImage().pixelColor(inWindow(at)); };
  // The outline's teal (45, 212, 191) at 88 % over whatever lies under it.
  const auto teal = [](const QColor& c) {
    // The tolerances allow for the photo showing through. Over white, red becomes 0.88 × 45 + 0.12
    // × 255, about 70, which is 25 away; over black, green falls to about 187, also 25 away.
    return std::abs(c.red() - 45) < 30 && std::abs(c.green() - 212) < 40 && std::abs(c.blue() - 191) < 60;
  };
  const std::optional<QRectF> photo = layer->clipArea();
  ASSERT_TRUE(photo.has_value());
  // Shifted into the layer's coordinates, in which the drags and the clip area are given.
  const QRectF panelBox = QRectF(panel->geometry()).translated(-QPointF(layer->pos()));
  // The first beside the panel; the second dragged from beside it in over its top right corner.
  const QRectF drags[] = {
      QRectF(panelBox.topRight() + QPointF(120, 60), QSizeF(90, 70)),
      QRectF(panelBox.topRight() + QPointF(-40, 6), QSizeF(100, 50)),
  };
  // Where the second's top edge runs under the panel.
  const QPointF onPanel = drags[1].topLeft() + QPointF(12, 0);
  // The point lies 28 to the left of the panel's right edge (-40 + 12) and 6 below its top. If it
  // missed the panel, the check for an outline drawn over it would prove nothing.
  ASSERT_TRUE(panelBox.contains(onPanel));
  for (std::size_t i = 0; i < std::size(drags); ++i) {
    SCOPED_TRACE(i);
    const QRectF& drag = drags[i];
    ASSERT_TRUE(photo->contains(drag)) << "the drag lies on the photo";
    OgpShapeToggleButton* rect = layer->panel()->rectButton();
    // The shape is picked again before each drag through a real click on the window, and the drag
    // goes ahead only if the layer then reports that it is drawing.
    QTest::mouseClick(handle, Qt::LeftButton, {}, handle->mapFromGlobal(rect->mapToGlobal(rect->rect().center())));
    ogp_test::settle();
    ASSERT_TRUE(layer->rules().drawing) << "the rectangle shape is chosen";
    // Dragged from top right to bottom left. The second drag starts 60 to the right of the panel
    // (-40 + 100), so the press lands on the layer and just the movement goes in over the panel.
    QTest::mousePress(handle, Qt::LeftButton, {}, inWindow(drag.topRight()));
    QTest::mouseMove(handle, inWindow(drag.center()));
    QTest::mouseMove(handle, inWindow(drag.bottomLeft()));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, inWindow(drag.bottomLeft()));
    ogp_test::settle();
    // The count is checked after each release, so a rectangle that is stored only with the next
    // drag fails at i = 0.
    ASSERT_EQ(shown().eraserProtectionRegionsFor(shown().selectedImage()->id).size(), i + 1);
    // The outline is two units wide about the edge.
    const auto outlinedAt = [&](QPointF edge, QPointF across) {
      // Also looks one unit to either side, since rounding to whole pixels can move the sampled
      // point off the thin line.
      return teal(seen(edge)) || teal(seen(edge - across)) || teal(seen(edge + across));
    };
    const std::vector<OgpViewportRegion> drawn = layer->paint().regions;
    ASSERT_EQ(drawn.size(), i + 1);
    for (const OgpViewportRegion& region : drawn) {
      // Its right edge, which lies beside the panel for both.
      const QPointF edge(region.rect.right(), region.rect.center().y());
      EXPECT_TRUE(outlinedAt(edge, QPointF(1, 0))) << "no outline at " << edge.x() << ", " << edge.y();
    }
    // In the first pass no rectangle reaches this point, which shows that the panel's own colour
    // is not taken for teal; in the second pass the top edge runs beneath it.
    EXPECT_FALSE(outlinedAt(onPanel, QPointF(0, 1))) << "the outline is drawn over the panel";
  }
  // Leaves a picture of the final state in the temporary directory for a person to look at; the
  // test's result does not depend on it.
  pageWindow->grab().save(QDir::temp().filePath(QStringLiteral("vexilo_protection_regions.png")));
}

}  // namespace
}  // namespace ogp_import_test
