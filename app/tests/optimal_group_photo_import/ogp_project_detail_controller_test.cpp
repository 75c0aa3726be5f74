// The detail controller of one best-group project on a real database with an engine double: loading and the
// strip's selection, photo deletion, fused previews in memory and on disk, undo and redo, retouch tools and
// the debounced stroke saves.
#include "ogp_detail_controller_fixture.h"

namespace ogp_import_test {
namespace {

// ---- State and selection ----

TEST_F(DetailControllerTest, DeletingAnEarlierPhotoKeepsThePreviewOnTheIndexClampedToTheList) {
  const std::vector<std::int64_t> ids = addPhotos(5);
  open();
  tap(4);
  ASSERT_EQ(controller->selectedIndex(), 4);
  // Photo 2 goes while index 4 is previewed. Four photos are left, so 4 is clamped to 3, and since
  // the later photos moved up by one, that is still the photo the user was looking at.
  await(controller->deleteImageIds({ids[2]}));
  await(controller->idle());
  ASSERT_EQ(controller->images().size(), 4u);
  EXPECT_EQ(controller->selectedIndex(), 3);
  EXPECT_EQ(controller->selectedImage()->id, ids[4]);
  // Deletion only marks the row, while the project's image_count is brought down in step with it.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT is_deleted FROM ogp_images WHERE id = %1").arg(ids[2])), 1);
  EXPECT_EQ(queryInt(QStringLiteral("SELECT image_count FROM ogp_projects WHERE id = %1").arg(projectId)), 4);
}

// One row of the click table: startIndex is previewed by a plain click, then taps are played in
// order. The set in extra holds the selected indexes other than the previewed one, which is
// expected in selected.
struct TapCase {
  const char* name;
  int startIndex;
  std::vector<std::pair<int, Qt::KeyboardModifiers>> taps;
  int selected;
  std::set<int> extra;
};

TEST_F(DetailControllerTest, StripClicksMoveThePreviewAndTheSelectionByTheirModifiers) {
  addPhotos(6);
  open();
  // The fourth row shows how the preview is handed on. From 3, ctrl on 5 and 2 makes the extras
  // {2, 5}; ctrl on 3 itself then drops 3, moves the preview to the smallest extra, 2, and leaves
  // {5}.
  const std::vector<TapCase> cases = {
      {"shift range", 1, {{4, Qt::ShiftModifier}}, 1, {2, 3, 4}},
      {"plain click inside the selection moves the focus", 1, {{4, Qt::ShiftModifier}, {3, Qt::NoModifier}}, 3, {1, 2, 4}},
      {"plain click outside clears the selection", 1, {{4, Qt::ShiftModifier}, {0, Qt::NoModifier}}, 0, {}},
      {"ctrl on the previewed photo takes the smallest extra", 3,
       {{5, Qt::ControlModifier}, {2, Qt::ControlModifier}, {3, Qt::ControlModifier}}, 2, {5}},
      {"ctrl on the previewed photo without extras changes nothing", 3, {{3, Qt::ControlModifier}}, 3, {}},
      {"ctrl toggles another photo", 0, {{2, Qt::ControlModifier}, {2, Qt::ControlModifier}}, 0, {}},
      {"shift on the previewed photo clears", 2, {{4, Qt::ControlModifier}, {2, Qt::ShiftModifier}}, 2, {}},
      {"an index out of range is ignored", 2, {{6, Qt::NoModifier}, {-1, Qt::NoModifier}}, 2, {}},
  };
  for (const TapCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One click is not enough to start afresh. The second case ends on 3 with 1, 2 and 4 selected,
    // so a click on 1 would only move the focus; the click on 0 falls outside and clears, and the
    // last one returns to 1.
    tap(c.startIndex);
    tap(c.startIndex == 0 ? 1 : 0);  // plain clicks clear any selection left by the case before
    tap(c.startIndex);
    for (const auto& [index, mods] : c.taps) tap(index, mods);
    EXPECT_EQ(controller->selectedIndex(), c.selected);
    EXPECT_EQ(extra(), c.extra);
  }
}

TEST_F(DetailControllerTest, ThePreviewChangeAskedBeforeATapMatchesTheTap) {
  addPhotos(4);
  open();
  // This leaves photo 0 previewed with 2 as an extra, so a ctrl click on 0 would hand the preview
  // to 2. Without an extra it would change nothing.
  tap(2, Qt::ControlModifier);
  struct Case {
    int index;
    Qt::KeyboardModifiers mods;
    bool changes;
  };
  // None of these cases taps, so each is asked from the same state. A shift or ctrl click on
  // another photo only touches the selection, and a plain click on the photo already shown or on
  // an index past the end changes nothing.
  for (const Case& c : {Case{1, Qt::ShiftModifier, false}, Case{0, Qt::ControlModifier, true},
                        Case{1, Qt::ControlModifier, false}, Case{3, Qt::NoModifier, true},
                        Case{0, Qt::NoModifier, false}, Case{9, Qt::NoModifier, false}}) {
    // The question takes only an index; the keys held down reach the controller through this
    // fixture member.
    modifiers = c.mods;
    EXPECT_EQ(controller->thumbTapWouldChangePreview(c.index), c.changes) << c.index;
  }
}

TEST_F(DetailControllerTest, DeletionIdsAreTheSelectionOnlyForASelectedItem) {
  const std::vector<std::int64_t> ids = addPhotos(5);
  open();
  tap(1);
  tap(4, Qt::ControlModifier);
  tap(2, Qt::ControlModifier);
  // Item 3 is not in the selection, so acting on it must not take the selected photos with it.
  EXPECT_EQ(controller->imageIdsToDeleteForItem(3), std::vector<std::int64_t>{ids[3]});
  // The previewed photo comes first and the extras follow in the order they were clicked, 4 before
  // 2, not sorted by index.
  EXPECT_EQ(controller->imageIdsToDeleteForItem(2), (std::vector<std::int64_t>{ids[1], ids[4], ids[2]}));
  EXPECT_TRUE(controller->imageIdsToDeleteForItem(5).empty());
}

TEST_F(DetailControllerTest, DeletingThePrimaryPhotoClearsItAndRatingsAreHeldToFive) {
  const std::vector<std::int64_t> ids = addPhotos(3);
  // The primary photo is set before open, so that the controller reads it with the project.
  exec(QStringLiteral("UPDATE ogp_projects SET primary_image_id = %1 WHERE id = %2").arg(ids[1]).arg(projectId));
  open();
  // A rating of 9 is cut to 5 before it is used, so the stored row and the photo in memory agree.
  await(controller->setImageStarRating(ids[0], 9));
  EXPECT_EQ(queryInt(QStringLiteral("SELECT star_rating FROM ogp_images WHERE id = %1").arg(ids[0])), 5);
  EXPECT_EQ(controller->images()[0].starRating, 5);
  await(controller->deleteImageIds({ids[1]}));
  await(controller->idle());
  EXPECT_FALSE(controller->project().primaryImageId.has_value());
  EXPECT_EQ(queryInt(QStringLiteral("SELECT primary_image_id FROM ogp_projects WHERE id = %1").arg(projectId)), -1);
}

TEST_F(DetailControllerTest, AnEmptyProjectWarmsTheImportModelsOnceAndAnUnclusteredOneHasNoLeastDefectPhoto) {
  open();
  // The project is still empty on both of these loads, so each would have a reason to warm the
  // models again; the count of 1 covers them and the load made by open.
  await(controller->initData());
  await(controller->initData(true));
  await(controller->idle());
  EXPECT_EQ(detailEngine.warmups, 1);
  EXPECT_FALSE(controller->isLoading());
  const std::vector<std::int64_t> ids = addPhotos(2);
  // A face is stored so that the missing least-defect photo is due to the project not being
  // clustered and not to a lack of faces.
  addFace(ids[1]);
  await(controller->initData(true));
  EXPECT_EQ(controller->images().size(), 2u);
  EXPECT_FALSE(controller->leastDefectImageId().has_value());
}

TEST_F(DetailControllerTest, AClusteredProjectSelectsItsLeastDefectPhotoAfterAnImport) {
  exec(QStringLiteral("UPDATE ogp_projects SET is_clustered = 1 WHERE id = %1").arg(projectId));
  const std::vector<std::int64_t> ids = addPhotos(3);
  // Only the third photo has a face to judge, which makes it the expected choice; the other two
  // must not win by having no defects.
  addFace(ids[2]);
  open();
  std::shared_ptr<SharedCompletion> refresh;
  {
    test_support::DatabaseHold hold(database());  // the refresh cannot end inside the event's delivery
    events.emit(QStringLiteral("ogp_images_imported"), QVariant::fromValue(projectId));
    // The handle is taken while the database is still held, because the controller drops it once
    // the refresh has ended, as the last check shows.
    refresh = controller->importRefresh();
  }
  ASSERT_TRUE(refresh);
  // The wait stands outside the block on purpose: inside it the hold would keep the refresh from
  // reading, and neither would ever end.
  await(SharedCompletion::wait(refresh));
  await(controller->idle());
  EXPECT_EQ(controller->leastDefectImageId(), ids[2]);
  EXPECT_EQ(controller->selectedIndex(), 2);
  EXPECT_FALSE(controller->importRefresh());
}

// ---- Deletion mends ----

TEST_F(DetailControllerTest, DeletingADonorPhotoRemovesTheReplacementsOfOtherPhotosInTheSameStep) {
  // Photo 0 has nothing but a face from photo 1; photo 2 has a face from it and a repaint.
  const std::vector<std::int64_t> ids = addPhotos(3, true);
  const std::int64_t onlyReplaced = addFace(ids[0]);
  const std::int64_t donor = addFace(ids[1]);
  const std::int64_t alsoRepainted = addFace(ids[2]);
  OgpReplacementRepository replacements(database(), clock());
  await(replacements.upsert(projectId, onlyReplaced, std::nullopt, donor, OgpReplacementWeights{}, 1));
  await(replacements.upsert(projectId, alsoRepainted, std::nullopt, donor, OgpReplacementWeights{}, 1));
  // The repaint gets sequence 2, after the replacement's 1. Its patch file does not exist, which
  // is enough here because the composing is done by the double.
  addAiEdit(ids[2], 2, QStringLiteral("missing.png"));
  // Stale previews are put on disk for both photos, so that removing one and rewriting the other
  // can each be seen.
  writeFile(ogpFusedPreviewPath(projectFolder, ids[0]), "old fused");
  writeFile(ogpFusedPreviewPath(projectFolder, ids[2]), "old fused");
  open();
  // The history is loaded before the deletion on purpose. With two steps already in memory, the
  // controller has to rebuild it; a history first loaded afterwards would be right without that.
  await(controller->ensureEditHistoryLoaded(ids[2]));  // the replacement and the repaint
  // This guards the later check: photo 0 counts as edited now, through its replacement alone.
  ASSERT_TRUE(controller->imageIsEdited(ids[0]));
  await(controller->deleteImageIds({ids[1]}));
  await(controller->idle());
  EXPECT_EQ(count(QStringLiteral("ogp_face_replacements")), 0);
  // Photo 0 has nothing left to compose: its fused preview goes and it is no longer edited.
  EXPECT_FALSE(QFileInfo::exists(ogpFusedPreviewPath(projectFolder, ids[0])));
  EXPECT_FALSE(controller->imageIsEdited(ids[0]));
  // Photo 2 is composed again from its repaint alone.
  EXPECT_EQ(detailEngine.composes, 1);
  // The replacement was the only face operation, so the compose gets none; the repaint does not
  // travel in this list.
  EXPECT_TRUE(detailEngine.lastOps.empty());
  // The file is written apart from the compose, so the deletion and idle are followed by a wait
  // for this photo's write before it is read.
  await(controller->waitFusedPreviewJpegWrite(ids[2]));
  QFile fused(ogpFusedPreviewPath(projectFolder, ids[2]));
  ASSERT_TRUE(fused.open(QIODevice::ReadOnly));
  EXPECT_EQ(fused.readAll(), QByteArray("composed1"));
  EXPECT_TRUE(controller->imageIsEdited(ids[2]));
  // Its history was rebuilt from what is stored: the repaint is its only step.
  ASSERT_EQ(controller->images().size(), 2u);
  // With the donor photo gone, photo 2 has moved up to index 1. Undo works on the previewed photo,
  // so it has to be selected first.
  tap(1);
  ASSERT_EQ(controller->selectedImage()->id, ids[2]);
  ASSERT_TRUE(controller->canUndo());
  await(controller->undo());
  EXPECT_EQ(count(QStringLiteral("ogp_ai_inpaint_edits")), 0);
  EXPECT_FALSE(controller->canUndo()) << "the removed replacement left a step behind";
}

TEST_F(DetailControllerTest, ARawPhotosWorkingJpegIsDeletedOnlyInsideTheProjectCache) {
  const QString cache = AppPaths::projectSubdir(projectFolder, app_project_subdirs::kCache);
  const QString ownJpeg = cache + QStringLiteral("/raw_1.jpg");
  // This JPEG lies in the project folder but outside its cache folder. Being within the project is
  // not enough for a file to be deleted, since it may be the user's own.
  const QString userJpeg = projectFolder + QStringLiteral("/user.jpg");
  writeFile(ownJpeg, "jpeg");
  writeFile(userJpeg, "jpeg");
  // The second path is the raw original and the first the JPEG worked on in its place. Both photos
  // are set up alike, so that only the JPEG's folder can tell them apart.
  const std::int64_t own = addPhoto(projectId, ownJpeg, QStringLiteral("/raw/a.nef"));
  const std::int64_t user = addPhoto(projectId, userJpeg, QStringLiteral("/raw/b.nef"));
  open();
  await(controller->deleteImageIds({own, user}));
  EXPECT_FALSE(QFileInfo::exists(ownJpeg));
  EXPECT_TRUE(QFileInfo::exists(userJpeg));
}

// ---- Fused previews ----

TEST_F(DetailControllerTest, AnUnreadableWorkBaseWithoutRecordedSizeFallsBackTo800By600) {
  const std::vector<std::int64_t> ids = addPhotos(1, true);
  open();
  EXPECT_EQ(await(controller->ensureWorkBaseLogicalForId(ids[0])), (OgpLogicalSize{600, 800}));
  // An id that belongs to no photo gets the same fallback and not an error.
  EXPECT_EQ(await(controller->ensureWorkBaseLogicalForId(9999)), (OgpLogicalSize{600, 800}));
  // A real size becomes available only after the first answer. The fallback was kept for this
  // photo like any measured size, so the answer stays the same.
  detailEngine.dimensions[QStringLiteral("p0.jpg")] = {4000, 3000};
  EXPECT_EQ(await(controller->ensureWorkBaseLogicalForId(ids[0])), (OgpLogicalSize{600, 800})) << "cached";
}

TEST_F(DetailControllerTest, AComposedPreviewIsSavedAndAnEmptiedTimelineDeletesIt) {
  const std::vector<std::int64_t> ids = addPhotos(1, true);
  const std::int64_t editId = addAiEdit(ids[0], 1, QStringLiteral("missing.png"));
  (void)editId;
  open();
  ASSERT_TRUE(controller->imageHasFusionEdits(ids[0]));
  const QString jpeg = ogpFusedPreviewPath(projectFolder, ids[0]);
  // The composed pixels are in memory when this ends, but the file is saved on its own afterwards,
  // hence the separate wait.
  await(controller->regenerateFusedPreviewForImage(ids[0]));
  await(controller->waitFusedPreviewJpegWrite(ids[0]));
  EXPECT_EQ(controller->fusedPreviewRgbaFor(ids[0]), QByteArray("composed1"));
  EXPECT_TRUE(QFileInfo::exists(jpeg));
  EXPECT_EQ(controller->fusedPreviewEpochFor(ids[0]), 2) << "the compose and the save";
  EXPECT_EQ(controller->fusedPreviewStateFor(controller->images()[0]).displayPath, jpeg);

  // The rows are removed behind the controller's back, so the next regeneration can find the
  // timeline empty only by reading the database again.
  exec(QStringLiteral("DELETE FROM ogp_ai_inpaint_edits"));
  await(controller->regenerateFusedPreviewForImage(ids[0]));
  EXPECT_FALSE(QFileInfo::exists(jpeg));
  EXPECT_FALSE(controller->fusedPreviewRgbaFor(ids[0]).has_value());
  // Clearing counts as a change of the preview too: 2 from before plus 1. A view that watches the
  // epoch would otherwise keep showing the deleted picture.
  EXPECT_EQ(controller->fusedPreviewEpochFor(ids[0]), 3);
  EXPECT_FALSE(controller->imageHasFusionEdits(ids[0]));
  EXPECT_FALSE(controller->imageIsEdited(ids[0]));
}

TEST_F(DetailControllerTest, OfSavesQueuedBehindAWriteOnlyTheNewestWritesAndRaisesTheEpoch) {
  const std::vector<std::int64_t> ids = addPhotos(1, true);
  addAiEdit(ids[0], 1, QStringLiteral("missing.png"));
  open();
  // The gate must be in place before the first compose, so that its save stalls and the later ones
  // have something to queue behind.
  detailEngine.saveGate = std::make_shared<SharedCompletion>();
  // Regeneration does not wait for its save; if it did, the first round would never end while the
  // gate is closed.
  for (int i = 0; i < 3; ++i) await(controller->regenerateFusedPreviewForImage(ids[0]));
  // Each of the three composes has raised the epoch by one, and no save has ended yet.
  EXPECT_EQ(controller->fusedPreviewEpochFor(ids[0]), 3);
  detailEngine.saveGate->complete();
  await(controller->waitFusedPreviewJpegWrite(ids[0]));
  // The first was already writing; the second never starts; only the third's end raises the epoch.
  EXPECT_EQ(detailEngine.saved, (QStringList{QStringLiteral("composed1"), QStringLiteral("composed3")}));
  EXPECT_EQ(controller->fusedPreviewEpochFor(ids[0]), 4);
  QFile written(ogpFusedPreviewPath(projectFolder, ids[0]));
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), QByteArray("composed3"));
}

TEST_F(DetailControllerTest, ASavedPreviewIsLoadedIntoMemoryOncePerSelection) {
  const std::vector<std::int64_t> ids = addPhotos(2, true);
  writeFile(ogpFusedPreviewPath(projectFolder, ids[0]), "saved");
  writeFile(ogpFusedPreviewPath(projectFolder, ids[1]), "saved");
  open();
  EXPECT_EQ(detailEngine.loads, 1) << "the start-up's load and the first load share one read";
  // Photo 1 is selected for the first time, so its file is read once, bringing the count from 1 to
  // 2.
  tap(1);
  await(controller->idle());
  EXPECT_EQ(detailEngine.loads, 2);
  EXPECT_EQ(controller->fusedPreviewRgbaFor(ids[1]), QByteArray("loaded"));
  // Going away and back finds the pixels of photo 1 still in memory, so the count must not reach
  // 3.
  tap(0);
  tap(1);
  await(controller->idle());
  EXPECT_EQ(detailEngine.loads, 2);
}

TEST_F(DetailControllerTest, ADiskLoadFinishingAfterANewerComposeIsDropped) {
  const std::vector<std::int64_t> ids = addPhotos(2, true);
  addAiEdit(ids[1], 1, QStringLiteral("missing.png"));
  writeFile(ogpFusedPreviewPath(projectFolder, ids[1]), "saved");
  open();
  // Photo 0, shown at the start, has no saved preview, so open reads nothing. The gate set here
  // catches the first disk load, the one that the next tap starts.
  detailEngine.loadGate = std::make_shared<SharedCompletion>();
  tap(1);
  // The compose runs to its end while the older load is still stopped at the gate.
  await(controller->regenerateFusedPreviewForImage(ids[1]));
  detailEngine.loadGate->complete();
  await(controller->idle());
  // This shows that a disk load did take place; without it, the check of the pixels would pass
  // even if nothing had been there to drop.
  EXPECT_EQ(detailEngine.loads, 1);
  EXPECT_EQ(controller->fusedPreviewRgbaFor(ids[1]), QByteArray("composed1"));
}

// ---- History ----

TEST_F(DetailControllerTest, UndoLoadsTheHistoryFirstAndUndoesTheNewestStoredEdit) {
  const std::vector<std::int64_t> ids = addPhotos(1, true);
  addAiEdit(ids[0], 1, QStringLiteral("missing.png"));
  open();
  // The stored repaint does not count until the history has been loaded, so canUndo is still
  // false. Calling undo must therefore load first and not rely on canUndo.
  EXPECT_FALSE(controller->canUndo());
  EXPECT_FALSE(controller->canRedo());
  await(controller->undo());
  EXPECT_EQ(count(QStringLiteral("ogp_ai_inpaint_edits")), 0);
  EXPECT_FALSE(controller->canUndo());
  EXPECT_TRUE(controller->canRedo());
  EXPECT_FALSE(controller->imageIsEdited(ids[0]));
  await(controller->redo());
  EXPECT_EQ(count(QStringLiteral("ogp_ai_inpaint_edits")), 1);
  EXPECT_TRUE(controller->imageIsEdited(ids[0]));
  // The undo leaves nothing to compose, so the single compose comes from the redo.
  EXPECT_EQ(detailEngine.composes, 1);
}

TEST_F(DetailControllerTest, FiftyOnePushesKeepFiftyAndAStrokeUndoNeitherComposesNorLeavesItsStroke) {
  const std::vector<std::int64_t> ids = addPhotos(1, true);
  open();
  // The strokes carry the sequences 1 to 51. The history holds 50 steps, so the 51st push drops
  // the oldest step, but not the stroke that it stood for.
  for (int i = 1; i <= 51; ++i) await(controller->commitCloneStampStroke(ogpDetailTestStroke(i)));
  // Fifty undos take back strokes 51 down to 2. Stroke 1 remains because its step is gone, and it
  // can no longer be undone.
  for (int i = 0; i < 50; ++i) await(controller->undo());
  EXPECT_FALSE(controller->canUndo()) << "the first push fell out of the history";
  EXPECT_EQ(controller->cloneStampStrokesFor(ids[0]).size(), 1u);
  EXPECT_EQ(controller->cloneStampStrokesFor(ids[0])[0].commitSeq, 1);
  EXPECT_EQ(detailEngine.composes, 0);
  // The redo returns stroke 2, so strokes 1 and 2 are present and the steps for 3 to 51 still wait
  // to be redone.
  await(controller->redo());
  // A stroke with sequence 0 has none yet and is given the next one, 2 + 1 = 3. The numbers of the
  // dropped redo steps are not skipped.
  await(controller->commitCloneStampStroke(ogpDetailTestStroke(0)));
  EXPECT_FALSE(controller->canRedo()) << "a push after an undo drops the redo branch";
  EXPECT_EQ(controller->cloneStampStrokesFor(ids[0]).back().commitSeq, 3);
}

// ---- Retouch ----

TEST_F(DetailControllerTest, ToolSwitchesSoftenOnlyAHardOpaqueBrushAndRefuseAiRepaintWhileOff) {
  addPhotos(1);
  open();
  struct Case {
    const char* name;
    double hardness, opacity;
    OgpRetouchTool tool;
    double expectedHardness, expectedOpacity;
  };
  // The brush is softened only when hardness and opacity are both at 1. A hardness of 0.5 or an
  // opacity of 0.8 means a brush that was already adjusted, and it is kept as it is; the clone
  // stamp takes the hard brush unchanged.
  for (const Case& c : {Case{"default brush to blur", 0.5, 1, OgpRetouchTool::blur, 0.5, 1},
                        Case{"hard brush to blur", 1, 1, OgpRetouchTool::blur, 0.35, 0.5},
                        Case{"hard brush to eraser", 1, 1, OgpRetouchTool::eraser, 0.25, 0.55},
                        Case{"translucent brush to eraser", 1, 0.8, OgpRetouchTool::eraser, 1, 0.8},
                        Case{"hard brush to clone stamp", 1, 1, OgpRetouchTool::cloneStamp, 1, 1}}) {
    SCOPED_TRACE(c.name);
    // Each case starts from the select tool, so that a real switch takes place. The two eraser
    // cases follow each other and would otherwise set a tool that is already active.
    controller->setRetouchTool(OgpRetouchTool::select);
    controller->setBrush(0.015, c.opacity, c.hardness);
    controller->setRetouchTool(c.tool);
    EXPECT_EQ(controller->brushHardness(), c.expectedHardness);
    EXPECT_EQ(controller->brushOpacity(), c.expectedOpacity);
  }
  controller->setRetouchTool(OgpRetouchTool::aiInpaint);
  // The refused switch leaves the tool of the last case in the table, the clone stamp, and does
  // not fall back to select.
  EXPECT_EQ(controller->retouchTool(), OgpRetouchTool::cloneStamp);
  // The setting is changed on the live configuration, and the same call then succeeds, so the tool
  // check reads the current value at each switch.
  aiConfig.apply({{QStringLiteral("ai_inpait_enable"), QStringLiteral("1")}});
  controller->setRetouchTool(OgpRetouchTool::aiInpaint);
  EXPECT_EQ(controller->retouchTool(), OgpRetouchTool::aiInpaint);
}

TEST_F(DetailControllerTest, LeavingTheEraserDropsTheProtectionRegionsOfEveryPhoto) {
  const std::vector<std::int64_t> ids = addPhotos(2);
  open();
  controller->setRetouchTool(OgpRetouchTool::eraser);
  controller->addEraserProtectionRegion(OgpEraserProtectionShape::rect, QRectF(0, 0, 20, 20));
  // The second region goes to another photo, to show later that leaving the tool also clears
  // photos that are not on display.
  tap(1);
  controller->setEraserProtectionShape(OgpEraserProtectionShape::ellipse);
  controller->addEraserProtectionRegion(OgpEraserProtectionShape::ellipse, QRectF(5, 5, 30, 30));
  // A chosen shape is good for one region: adding the region clears it.
  EXPECT_FALSE(controller->eraserProtectionShape().has_value());
  ASSERT_EQ(controller->eraserProtectionRegionsFor(ids[1]).size(), 1u);
  // Region ids run on across photos. The rectangle on photo 0 took 1, so the first region of photo
  // 1 is 2.
  EXPECT_EQ(controller->eraserProtectionRegionsFor(ids[1])[0].id, 2);
  controller->setRetouchTool(OgpRetouchTool::blur);
  EXPECT_TRUE(controller->eraserProtectionRegionsFor(ids[0]).empty());
  EXPECT_TRUE(controller->eraserProtectionRegionsFor(ids[1]).empty());
}

TEST_F(DetailControllerTest, TheBrushRadiusFollowsThePreviewShortSideWithinItsLimits) {
  const std::vector<std::int64_t> ids = addPhotos(2);
  // The sizes are written before open, since the radius is worked out from the photo models the
  // controller loads there.
  exec(QStringLiteral("UPDATE ogp_images SET width = 3000, height = 2000 WHERE id = %1").arg(ids[0]));
  exec(QStringLiteral("UPDATE ogp_images SET width = 12000, height = 10000 WHERE id = %1").arg(ids[1]));
  open();
  const OgpImageModel small = controller->images()[0];
  const OgpImageModel large = controller->images()[1];
  // The radius is the ratio times the short side: 0.015 * 2000 = 30.
  EXPECT_DOUBLE_EQ(controller->cloneStampBrushRadiusFor(small), 30);
  // A step in pixels is turned back into a ratio of the photo on display: 32 / 2000 = 0.016. The
  // ratio is what is kept, so the radius differs from photo to photo.
  controller->adjustCloneStampBrushRadiusPx(2);
  EXPECT_DOUBLE_EQ(controller->cloneStampBrushRadiusFor(small), 32);
  EXPECT_NEAR(controller->cloneBrushRadiusRatio(), 0.016, 1e-12);
  // Unbounded, 200 steps of 2 would bring 32 to 432. The ratio stops at 0.12, which is 240 pixels
  // on a short side of 2000.
  for (int i = 0; i < 200; ++i) controller->adjustCloneStampBrushRadiusPx(2);
  EXPECT_NEAR(controller->cloneStampBrushRadiusFor(small), 240, 1e-9);
  EXPECT_NEAR(controller->cloneBrushRadiusRatio(), 0.12, 1e-12);
  // The pixel limit applies on top of the ratio's: 0.12 * 10000 would be 1200, and 512 is used.
  EXPECT_DOUBLE_EQ(controller->cloneStampBrushRadiusFor(large), 512);
}

TEST_F(DetailControllerTest, TenStrokesWithinTheDelayAreWrittenOnceAndAPendingSaveIsFlushedOnClose) {
  const std::vector<std::int64_t> ids = addPhotos(2);
  open();
  const QString strokes0 = ogpRetouchStrokesPath(projectFolder, ids[0]);
  for (int i = 1; i <= 10; ++i) {
    await(controller->commitCloneStampStroke(ogpDetailTestStroke(i)));
    // The clock is the fixture's own and moves only when told to, so the strokes lie 30 ms apart
    // whatever the machine's speed.
    clock()->advanceBy(30);
  }
  EXPECT_FALSE(QFileInfo::exists(strokes0));
  clock()->advanceBy(OgpProjectDetailController::kStrokeSaveDelayMs);
  // The timer only starts the save; idle waits until it has been written.
  await(controller->idle());
  EXPECT_EQ(ogpLoadCloneStampStrokes(strokes0).size(), 10u);
  // The file is removed so that a second write would show by bringing it back.
  QFile::remove(strokes0);
  clock()->advanceBy(1000);
  await(controller->idle());
  EXPECT_FALSE(QFileInfo::exists(strokes0)) << "written once";

  tap(1);
  await(controller->commitCloneStampStroke(ogpDetailTestStroke(1)));
  // The clock has not moved since the stroke, so the timer cannot have fired. The file is read
  // right after onClose with no wait between, so closing must have written it by the time it
  // returns.
  controller->onClose();
  EXPECT_EQ(ogpLoadCloneStampStrokes(ogpRetouchStrokesPath(projectFolder, ids[1])).size(), 1u);
}

TEST_F(DetailControllerTest, AStrokeWithoutSequenceGetsOneAboveEveryEditOfThePhoto) {
  const std::vector<std::int64_t> ids = addPhotos(1);
  // The highest sequences are 3 among the strokes and 9 among the repaints, so the next edit gets
  // 9 + 1 = 10. Counting the strokes alone would give 4 and place the new stroke beneath the
  // repaint.
  ASSERT_TRUE(ogpSaveCloneStampStrokes(ogpRetouchStrokesPath(projectFolder, ids[0]),
                                       {ogpDetailTestStroke(1), ogpDetailTestStroke(3)}));
  addAiEdit(ids[0], 9, QStringLiteral("missing.png"));
  open();
  EXPECT_TRUE(controller->hasRetouchEditsFor(ids[0])) << "a never-opened photo with a strokes file";
  await(controller->commitCloneStampStroke(ogpDetailTestStroke(0)));
  EXPECT_EQ(controller->cloneStampStrokesFor(ids[0]).back().commitSeq, 10);
}

TEST_F(DetailControllerTest, DeletingAPhotoWithASavePendingLeavesNoStrokesFile) {
  const std::vector<std::int64_t> ids = addPhotos(2);
  open();
  await(controller->commitCloneStampStroke(ogpDetailTestStroke(1)));
  await(controller->deleteImageIds({ids[0]}));
  // This is well past the delay. A timer that survived the deletion would fire here and write a
  // strokes file for a photo that is gone.
  clock()->advanceBy(1000);
  await(controller->idle());
  EXPECT_FALSE(QFileInfo::exists(ogpRetouchStrokesPath(projectFolder, ids[0])));
}

TEST_F(DetailControllerTest, RestoringAPhotoWithASavePendingDeletesItsStrokesFileForGood) {
  const std::vector<std::int64_t> ids = addPhotos(1);
  const QString path = ogpRetouchStrokesPath(projectFolder, ids[0]);
  ASSERT_TRUE(ogpSaveCloneStampStrokes(path, {ogpDetailTestStroke(1)}));
  open();
  // The photo now has both a file on disk and a save that is pending, so restoring must remove the
  // one and cancel the other.
  await(controller->commitCloneStampStroke(ogpDetailTestStroke(0)));
  await(controller->restoreAllFaceReplacementsForImage(ids[0]));
  EXPECT_FALSE(QFileInfo::exists(path));
  clock()->advanceBy(1000);
  await(controller->idle());
  EXPECT_FALSE(QFileInfo::exists(path)) << "the cancelled save does not write it back";
  EXPECT_FALSE(controller->hasRetouchEditsFor(ids[0]));
  EXPECT_EQ(view.bars.back().content, QStringLiteral("已还原到原始底图"));
}

TEST_F(DetailControllerTest, AFailedStrokeSaveIsShownOnceAndTheNextSaveWritesTheStrokes) {
  const std::vector<std::int64_t> ids = addPhotos(1);
  const QString path = ogpRetouchStrokesPath(projectFolder, ids[0]);
  QDir().mkpath(path);  // a folder where the file belongs: the write fails
  open();
  await(controller->commitCloneStampStroke(ogpDetailTestStroke(1)));
  clock()->advanceBy(OgpProjectDetailController::kStrokeSaveDelayMs);
  await(controller->idle());
  await(controller->commitCloneStampStroke(ogpDetailTestStroke(2)));
  clock()->advanceBy(OgpProjectDetailController::kStrokeSaveDelayMs);
  await(controller->idle());
  // Both saves failed but only the first showed a bar; otherwise each stroke would bring up the
  // same error again.
  ASSERT_EQ(view.bars.size(), 1u);
  EXPECT_EQ(view.bars[0].severity, InfoBarSeverity::Error);
  // A failed save must not cost the user any work, so the strokes stay in memory.
  EXPECT_EQ(controller->cloneStampStrokesFor(ids[0]).size(), 2u);
  // With the folder out of the way, the path can be written again. The next save writes the whole
  // list and not just the new stroke, so all three strokes reach the disk.
  QDir(path).removeRecursively();
  await(controller->commitCloneStampStroke(ogpDetailTestStroke(3)));
  clock()->advanceBy(OgpProjectDetailController::kStrokeSaveDelayMs);
  await(controller->idle());
  EXPECT_EQ(ogpLoadCloneStampStrokes(path).size(), 3u);
}

// A save whose timer has fired may still be writing when the photo's strokes change again, the page closes or
// the photo is cleared: the later action has the last word on the file.
TEST_F(DetailControllerTest, WhatFollowsASaveStillWritingHasTheLastWordOnTheStrokesFile) {
  enum class Then { close, deletePhoto, restoreAll };
  struct Case {
    const char* name;
    Then then;
    std::size_t strokesOnDisk;  // 0: no file
  };
  for (const Case& c : {Case{"a second stroke, then close", Then::close, 2}, Case{"delete", Then::deletePhoto, 0},
                        Case{"restore all", Then::restoreAll, 0}}) {
    SCOPED_TRACE(c.name);
    // Each case starts anew: the controller of the case before is closed before its photos are
    // deleted beneath it.
    closeController();
    exec(QStringLiteral("DELETE FROM ogp_images"));
    const std::vector<std::int64_t> ids = addPhotos(1);
    const QString path = ogpRetouchStrokesPath(projectFolder, ids[0]);
    HoldingFileSystem files(path);
    // The file system is put in place before open, so that the controller's writes pass through
    // it. It is declared after files and so is taken out before the object it refers to is
    // destroyed.
    ScopedAppFileSystem installed(files);
    open();
    commitAStrokeWhoseSaveIsWriting(files);
    // A fatal failure inside a helper ends only the helper. Without this return the test would go
    // on with no save being held, and prove nothing.
    if (HasFatalFailure()) return;
    {
      // The release comes from another thread, because an action below may block this one until
      // the held write has finished. The jthread joins at the end of the block, so the hold is
      // over before idle is awaited.
      std::jthread releasing = files.releaseSoon();
      switch (c.then) {
        case Then::close:
          // The second stroke is not in the data being written. Close has to write again after
          // that save, which makes two strokes on disk and not one.
          await(controller->commitCloneStampStroke(ogpDetailTestStroke(2)));
          controller->onClose();
          break;
        case Then::deletePhoto:
          await(controller->deleteImageIds({ids[0]}));
          break;
        case Then::restoreAll:
          await(controller->restoreAllFaceReplacementsForImage(ids[0]));
          break;
      }
    }
    await(controller->idle());
    EXPECT_EQ(QFileInfo::exists(path), c.strokesOnDisk > 0) << "the save that was writing landed last";
    // A missing file loads as an empty list, so 0 fits the two cases that expect no file.
    EXPECT_EQ(ogpLoadCloneStampStrokes(path).size(), c.strokesOnDisk);
  }
}

// ---- Face replacement and expression edits ----

TEST_F(DetailFaceEditTest, ASecondReplacementKeepsOneRowAndUndoBringsTheEarlierDonorBack) {
  const std::vector<std::int64_t> ids = addSizedPhotos(3);
  const std::int64_t target = addMarkedFace(ids[0]);
  const std::int64_t donor1 = addMarkedFace(ids[1]);
  const std::int64_t donor2 = addMarkedFace(ids[2]);
  open();
  ASSERT_TRUE(await(controller->applyFaceReplace(face(ids[0], target), face(ids[1], donor1), {}, mode(0))));
  // The same target face gets another donor. Its row is overwritten, with a new sequence above its
  // old one, so the compose still gets a single operation for this face.
  ASSERT_TRUE(await(controller->applyFaceReplace(face(ids[0], target), face(ids[2], donor2), {}, mode(0))));
  EXPECT_EQ(count(QStringLiteral("ogp_face_replacements")), 1);
  EXPECT_EQ(rowInt(QStringLiteral("source_face_id"), target), donor2);
  EXPECT_EQ(rowInt(QStringLiteral("blend_seq"), target), 2);
  EXPECT_TRUE(controller->hasReplacementForFace(target));
  EXPECT_EQ(detailEngine.lastOps.size(), 1u);
  // The step remembers the row it replaced, so the undo writes donor1 back and does not merely
  // delete the row.
  await(controller->undo());
  EXPECT_EQ(rowInt(QStringLiteral("source_face_id"), target), donor1);
  EXPECT_TRUE(controller->hasReplacementForFace(target));
  await(controller->undo());
  EXPECT_EQ(count(QStringLiteral("ogp_face_replacements")), 0);
  EXPECT_FALSE(controller->hasReplacementForFace(target));
  EXPECT_FALSE(controller->imageIsEdited(ids[0]));
}

TEST_F(DetailFaceEditTest, DirectModeStoresIdentityOffAndPrunesNothingWhileSmartModePrunesAndRemembers) {
  // Mode 1 stores identity_enhance as 0 and keeps both strokes; mode 0 stores 1 and prunes one of
  // the two.
  struct Case {
    int fusionMode;
    std::int64_t identityStored;
    std::size_t strokesLeft;
  };
  for (const Case& c : {Case{1, 0, 2}, Case{0, 1, 1}}) {
    SCOPED_TRACE(c.fusionMode);
    // Rows are cleared from the outside in: replacements name faces, and faces name photos.
    exec(QStringLiteral("DELETE FROM ogp_face_replacements"));
    closeController();
    exec(QStringLiteral("DELETE FROM ogp_faces"));
    exec(QStringLiteral("DELETE FROM ogp_images"));
    const std::vector<std::int64_t> ids = addSizedPhotos(2);
    const std::int64_t target = addMarkedFace(ids[0]);
    const std::int64_t donor = addMarkedFace(ids[1]);
    // The first stroke, at 24, lies on the marked face and the second, at 900, far from it.
    // Pruning on the replaced face can therefore take only the first.
    ASSERT_TRUE(ogpSaveCloneStampStrokes(ogpRetouchStrokesPath(projectFolder, ids[0]),
                                         {ogpDetailTestStroke(1, 24), ogpDetailTestStroke(2, 900)}));
    open();
    ASSERT_TRUE(await(controller->applyFaceReplace(face(ids[0], target), face(ids[1], donor), {}, mode(c.fusionMode))));
    EXPECT_EQ(rowInt(QStringLiteral("identity_enhance"), target), c.identityStored);
    EXPECT_EQ(controller->cloneStampStrokesFor(ids[0]).size(), c.strokesLeft);
    await(controller->undo());
    EXPECT_EQ(controller->cloneStampStrokesFor(ids[0]).size(), 2u) << "undo puts the pruned strokes back";
  }
}

TEST_F(DetailFaceEditTest, TheEditSequenceIsAboveTheStrokesTheReplacementsAndTheRepaints) {
  // An empty optional means that no such row is stored, so each case shows that a missing kind of
  // edit does not disturb the maximum.
  struct Case {
    std::int64_t strokeSeq;
    std::optional<std::int64_t> replacementSeq;
    std::optional<std::int64_t> aiSeq;
    std::int64_t expected;
  };
  // In the first case the strokes hold the highest number, 12 over 5, giving 13. In the second the
  // repaint does, 9 over 3, giving 10.
  for (const Case& c : {Case{12, 5, std::nullopt, 13}, Case{3, std::nullopt, 9, 10}}) {
    SCOPED_TRACE(c.expected);
    closeController();
    exec(QStringLiteral("DELETE FROM ogp_face_replacements"));
    exec(QStringLiteral("DELETE FROM ogp_ai_inpaint_edits"));
    exec(QStringLiteral("DELETE FROM ogp_faces"));
    exec(QStringLiteral("DELETE FROM ogp_images"));
    const std::vector<std::int64_t> ids = addSizedPhotos(2);
    const std::int64_t target = addMarkedFace(ids[0]);
    // The earlier replacement sits on a second face of the same photo, so the new edit makes a row
    // of its own and its sequence must be counted across the photo's faces.
    const std::int64_t other = addMarkedFace(ids[0]);
    const std::int64_t donor = addMarkedFace(ids[1]);
    ASSERT_TRUE(ogpSaveCloneStampStrokes(ogpRetouchStrokesPath(projectFolder, ids[0]),
                                         {ogpDetailTestStroke(c.strokeSeq, 900)}));
    OgpReplacementRepository replacements(database(), clock());
    if (c.replacementSeq) {
      await(replacements.upsert(projectId, other, std::nullopt, donor, mode(1), *c.replacementSeq));
    }
    if (c.aiSeq) addAiEdit(ids[0], *c.aiSeq, QStringLiteral("missing.png"));
    open();
    ASSERT_TRUE(await(controller->applyFaceReplace(face(ids[0], target), face(ids[1], donor), {}, mode(1))));
    EXPECT_EQ(rowInt(QStringLiteral("blend_seq"), target), c.expected);
  }
}

TEST_F(DetailFaceEditTest, AnExpressionEditStoresItsRowAndComposesTheFaceOnItself) {
  const std::vector<std::int64_t> ids = addSizedPhotos(1);
  const std::int64_t target = addMarkedFace(ids[0]);
  open();
  OgpExpressionControls controls = defaultOgpExpressionControls();
  // Slot 0 is the pitch slider, as the stored JSON and the operation given to the engine both
  // show. The value must come out the same in each.
  controls.values[0] = 0.5;
  ASSERT_TRUE(await(controller->applyFaceExpressionEdit(face(ids[0], target), controls, {}, 0.4)));
  EXPECT_EQ(rowInt(QStringLiteral("fusion_mode"), target), 2);
  // An expression edit has no donor, so the face is stored as its own source. The operation for
  // the engine is built the same way, with equal donor and target faces and the photo's own path.
  EXPECT_EQ(rowInt(QStringLiteral("source_face_id"), target), target);
  EXPECT_EQ(queryReal(QStringLiteral("SELECT replace_range FROM ogp_face_replacements")), 2.3);
  // The amount is compared with a tolerance, since 0.4 has no exact binary form and may pass
  // through a narrower type on its way.
  EXPECT_NEAR(*queryReal(QStringLiteral("SELECT face_sharpen_amount FROM ogp_face_replacements")), 0.4, 1e-9);
  EXPECT_TRUE(queryText(QStringLiteral("SELECT expression_controls_json FROM ogp_face_replacements"))
                  ->contains(QStringLiteral("\"rotate_pitch\":0.5")));
  ASSERT_EQ(detailEngine.lastOps.size(), 1u);
  const bridge::OgpReplaceOp& op = detailEngine.lastOps[0];
  EXPECT_EQ(op.fusion_mode, 2u);
  EXPECT_EQ(op.donor_face, op.target_face);
  EXPECT_EQ(QString::fromStdString(op.donor_image_path), QFileInfo(projectFolder + QStringLiteral("/p0.jpg")).absoluteFilePath());
  ASSERT_TRUE(op.expression_controls.has_value());
  EXPECT_FLOAT_EQ(op.expression_controls->rotate_pitch, 0.5F);
}

TEST_F(DetailFaceEditTest, AStoredExpressionEditWithoutJsonComposesWithDefaultSliders) {
  const std::vector<std::int64_t> ids = addSizedPhotos(1);
  const std::int64_t target = addMarkedFace(ids[0]);
  OgpReplacementRepository replacements(database(), clock());
  // The row is stored in mode 2 with no slider values. Composing must still hand the engine a full
  // set of controls, so the defaults fill in: a crop factor of 2.3 and a smile of 0.
  await(replacements.upsert(projectId, target, std::nullopt, target, mode(2), 1));
  open();
  await(controller->regenerateFusedPreviewForImage(ids[0]));
  ASSERT_EQ(detailEngine.lastOps.size(), 1u);
  ASSERT_TRUE(detailEngine.lastOps[0].expression_controls.has_value());
  EXPECT_FLOAT_EQ(detailEngine.lastOps[0].expression_controls->crop_factor, 2.3F);
  EXPECT_FLOAT_EQ(detailEngine.lastOps[0].expression_controls->smile, 0.0F);
}

TEST_F(DetailFaceEditTest, AFailedRowWriteKeepsTheRepaintsItWouldHaveRemoved) {
  const std::vector<std::int64_t> ids = addSizedPhotos(2);
  const std::int64_t donor = addMarkedFace(ids[1]);
  const std::int64_t editId = addAiEdit(ids[0], 1, QStringLiteral("missing.png"));
  open();
  // The target is a copy of a marked face, so it passes the check for points, but its id 999 is in
  // no table. The edit thus gets as far as writing its row and fails there.
  OgpFaceModel gone = face(ids[1], donor);
  gone.id = 999;
  gone.imageId = ids[0];
  OgpAiInpaintEdit edit;
  edit.id = editId;
  // The repaint is passed as one to be removed by this edit. It may go only once the new row is
  // stored, or a failed edit would destroy earlier work.
  EXPECT_FALSE(await(controller->applyFaceReplace(gone, face(ids[1], donor), {edit}, mode(1))));
  EXPECT_EQ(count(QStringLiteral("ogp_ai_inpaint_edits")), 1);
  ASSERT_FALSE(view.bars.empty());
  EXPECT_EQ(view.bars.back().title, QStringLiteral("错误"));
  // No step was pushed: the newest step is still the stored repaint, and it is the only one.
  ASSERT_EQ(controller->selectedImage()->id, ids[0]);
  await(controller->undo());
  EXPECT_EQ(count(QStringLiteral("ogp_ai_inpaint_edits")), 0);
  EXPECT_FALSE(controller->canUndo());
}

TEST_F(DetailFaceEditTest, EditsAreRefusedBeforeTheModelsAreReadyOrOnFacesWithoutPoints) {
  const std::vector<std::int64_t> ids = addSizedPhotos(2);
  const std::int64_t target = addMarkedFace(ids[0]);
  const std::int64_t blank = addFace(ids[1]);
  open();
  modelsReady = false;
  // The donor has no points either, yet the message speaks of the models: readiness is checked
  // first. The same call with the models ready then reaches the check of the face.
  EXPECT_FALSE(await(controller->applyFaceReplace(face(ids[0], target), face(ids[1], blank), {}, mode(0))));
  EXPECT_EQ(view.bars.back().content, QStringLiteral("识别功能还未就绪，请稍后再试"));
  modelsReady = true;
  EXPECT_FALSE(await(controller->applyFaceReplace(face(ids[0], target), face(ids[1], blank), {}, mode(0))));
  EXPECT_EQ(view.bars.back().content, QStringLiteral("这张脸角度或清晰度不够，暂时无法替换"));
  EXPECT_EQ(count(QStringLiteral("ogp_face_replacements")), 0);
}

TEST_F(DetailFaceEditTest, ABakedFaceGetsOneAnchorAndRedoShowsItsReplacement) {
  const std::vector<std::int64_t> ids = addSizedPhotos(2);
  const std::int64_t donor = addMarkedFace(ids[1]);
  const std::int64_t bakedImage = addBakedImage(ids[0]);
  // This baked face is linked to no original, as a face found only after the bake would be. A
  // replacement is stored under an original face, so the edit must first create one as an anchor.
  const std::int64_t bakedFace = addMarkedBakedFace(bakedImage, ids[0], std::nullopt);
  open();
  const std::int64_t facesBefore = count(QStringLiteral("ogp_faces"));
  ASSERT_TRUE(await(controller->applyFaceReplace(face(ids[0], bakedFace), face(ids[1], donor), {}, mode(1))))
      << view.bars.back().content.toStdString();
  // The second edit finds the link left by the first and uses the same anchor; a new one each time
  // would leave two rows for one face.
  ASSERT_TRUE(await(controller->applyFaceReplace(face(ids[0], bakedFace), face(ids[1], donor), {}, mode(0))))
      << view.bars.back().content.toStdString();
  EXPECT_EQ(count(QStringLiteral("ogp_faces")), facesBefore + 1) << "one anchor for both edits";
  const std::int64_t anchor = queryInt(QStringLiteral("SELECT original_face_id FROM ogp_baked_faces WHERE id = %1").arg(bakedFace));
  // The row is filed under the anchor but also names the baked face, which is how the face on
  // display can be found to have a replacement.
  EXPECT_EQ(queryInt(QStringLiteral("SELECT target_baked_face_id FROM ogp_face_replacements WHERE target_face_id = %1").arg(anchor)),
            bakedFace);
  await(controller->undo());
  await(controller->undo());
  EXPECT_FALSE(controller->hasReplacementForFace(bakedFace));
  // Redo writes the row anew, so it has to restore the link to the baked face as well; with the
  // anchor alone, the question asked by the baked id would fail.
  await(controller->redo());
  EXPECT_TRUE(controller->hasReplacementForFace(bakedFace));
}

TEST_F(DetailFaceEditTest, ADonorOnABakedPhotoIsUsedAsItsBakedFaceAndStoredAsItsOriginal) {
  const std::vector<std::int64_t> ids = addSizedPhotos(2);
  const std::int64_t target = addMarkedFace(ids[0]);
  const std::int64_t donor = addMarkedFace(ids[1]);
  // The baked face is linked to the donor from the start, so no anchor is needed and the number of
  // rows in ogp_faces must stay at 2.
  const std::int64_t bakedDonor = addMarkedBakedFace(addBakedImage(ids[1]), ids[1], donor);
  const QString bakedFile = ogpBakedImagePath(projectFolder, ids[1]);
  writeFile(bakedFile, "baked");
  open();
  OgpClusterRepository clusters(database(), clock());
  // The original is read by its id from the repository, since the face on display for this photo
  // is the baked one.
  const std::optional<OgpFaceModel> originalDonor = await(clusters.getRepresentativeFace(donor));
  ASSERT_TRUE(originalDonor.has_value());
  struct Case {
    const char* name;
    OgpFaceModel handedIn;
  };
  // Callers may hand in either form of the donor, and both must lead to the same stored row and
  // the same operation.
  for (const Case& c : {Case{"the baked face on display", face(ids[1], bakedDonor)},
                        Case{"its original face", *originalDonor}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(await(controller->applyFaceReplace(face(ids[0], target), c.handedIn, {}, mode(1))))
        << view.bars.back().content.toStdString();
    EXPECT_EQ(rowInt(QStringLiteral("source_face_id"), target), donor);
    EXPECT_EQ(count(QStringLiteral("ogp_faces")), 2) << "the baked donor already had its anchor";
    ASSERT_EQ(detailEngine.lastOps.size(), 1u);
    const bridge::OgpReplaceOp& op = detailEngine.lastOps[0];
    // The two boxes tell the faces apart: 1, 2, 3, 4 is the baked donor's, not the original's. Box
    // and image path must come from the same picture, or the engine would cut the wrong place.
    EXPECT_EQ(op.donor_face.box, (bridge::FaceBox{1, 2, 3, 4}));
    EXPECT_EQ(op.target_face.box, (bridge::FaceBox{10, 20, 30, 40}));
    EXPECT_EQ(QString::fromStdString(op.donor_image_path), QFileInfo(bakedFile).absoluteFilePath());
  }
}

TEST_F(DetailFaceEditTest, ARebuiltHistoryUndoesTheRepaintThenTheReplacementAndRestoreAllClearsStrokes) {
  const std::vector<std::int64_t> ids = addSizedPhotos(2);
  const std::int64_t target = addMarkedFace(ids[0]);
  const std::int64_t donor = addMarkedFace(ids[1]);
  OgpReplacementRepository replacements(database(), clock());
  // The replacement and the repaint share the sequence 3. On a tie the rebuilt history puts the
  // repaint last, so it is the first to be undone.
  await(replacements.upsert(projectId, target, std::nullopt, donor, mode(1), 3));
  addAiEdit(ids[0], 3, QStringLiteral("missing.png"));
  ASSERT_TRUE(ogpSaveCloneStampStrokes(ogpRetouchStrokesPath(projectFolder, ids[0]), {ogpDetailTestStroke(2, 900)}));
  open();
  await(controller->undo());
  EXPECT_EQ(count(QStringLiteral("ogp_ai_inpaint_edits")), 0);
  EXPECT_EQ(count(QStringLiteral("ogp_face_replacements")), 1);
  await(controller->undo());
  EXPECT_EQ(count(QStringLiteral("ogp_face_replacements")), 0);
  // A stroke read from disk gets no step in the rebuilt history, so two undos use it up and leave
  // the stroke in place.
  EXPECT_EQ(controller->cloneStampStrokesFor(ids[0]).size(), 1u);
  // The count is noted here because the undos before it may have composed. Only the stroke is left
  // by now, and restoring must remove it without another compose.
  const int composes = detailEngine.composes;
  await(controller->restoreAllFaceReplacementsForImage(ids[0]));
  EXPECT_EQ(detailEngine.composes, composes) << "strokes alone compose nothing";
  EXPECT_FALSE(QFileInfo::exists(ogpRetouchStrokesPath(projectFolder, ids[0])));
  EXPECT_FALSE(controller->canUndo());
  EXPECT_FALSE(controller->imageIsEdited(ids[0]));
}

TEST_F(DetailFaceEditTest, DeletingAReplacedFaceDropsItsRowItsStrokesAndItsFusedPreview) {
  const std::vector<std::int64_t> ids = addSizedPhotos(2);
  const std::int64_t target = addMarkedFace(ids[0]);
  const std::int64_t donor = addMarkedFace(ids[1]);
  ASSERT_TRUE(ogpSaveCloneStampStrokes(ogpRetouchStrokesPath(projectFolder, ids[0]),
                                       {ogpDetailTestStroke(1, 24), ogpDetailTestStroke(2, 900)}));
  open();
  // Mode 1 prunes no strokes, so both are still there when the face is deleted, and the loss of
  // one is the deletion's doing.
  ASSERT_TRUE(await(controller->applyFaceReplace(face(ids[0], target), face(ids[1], donor), {}, mode(1))));
  // Waiting here ensures that the file is there to be deleted, and that no write still under way
  // can put it back afterwards.
  await(controller->waitFusedPreviewJpegWrite(ids[0]));
  ASSERT_TRUE(QFileInfo::exists(ogpFusedPreviewPath(projectFolder, ids[0])));
  await(controller->deleteFace(face(ids[0], target)));
  EXPECT_EQ(count(QStringLiteral("ogp_face_replacements")), 0);
  EXPECT_FALSE(QFileInfo::exists(ogpFusedPreviewPath(projectFolder, ids[0])));
  EXPECT_FALSE(controller->hasReplacementForFace(target));
  ASSERT_EQ(controller->cloneStampStrokesFor(ids[0]).size(), 1u);
  // The stroke at 24 went with its face; the one at 900 belongs to another part of the photo and
  // stays.
  EXPECT_EQ(controller->cloneStampStrokesFor(ids[0])[0].commitSeq, 2);
  EXPECT_EQ(view.bars.back().content, QStringLiteral("已删除人脸"));
}

TEST_F(DetailFaceEditTest, WarmUpsWarmTheTargetsBaseAndNeverFail) {
  const std::vector<std::int64_t> ids = addSizedPhotos(2);
  const std::int64_t target = addMarkedFace(ids[0]);
  const std::int64_t donor = addMarkedFace(ids[1]);
  open();
  // Opening the project may warm bases of its own, so the list is emptied to hold only what the
  // next two calls add.
  detailEngine.warmedBases.clear();
  await(controller->warmSmartReplaceTargetFace(face(ids[0], target)));
  await(controller->warmSmartReplaceDonorFace(face(ids[1], donor)));
  // Only the target's photo is warmed as a base. Both faces have their landmarks warmed, marked 1
  // for the target and 0 for the donor.
  EXPECT_EQ(detailEngine.warmedBases, QStringList{QStringLiteral("p0.jpg")});
  EXPECT_EQ(detailEngine.warmedFaces, (QStringList{QStringLiteral("%1:p0.jpg:1").arg(target),
                                                   QStringLiteral("%1:p1.jpg:0").arg(donor)}));
  detailEngine.failWarmLandmarks = true;
  // Warming only saves time later, so an engine error ends up in the log and must not reach the
  // caller; this await would throw if it did.
  await(controller->warmExpressionEditPreview(face(ids[0], target)));
  ASSERT_FALSE(log.isEmpty());
  EXPECT_TRUE(log.back().startsWith(QStringLiteral("OGP 预热目标脸 landmark: no pack")));
  EXPECT_EQ(await(controller->expressionEditSourceCropPreview(face(ids[0], target), 2.3)), QByteArray("source crop"));
}

TEST_F(DetailFaceEditTest, PickSectionsNeedAClusterAndCropPreviewsHoldTheSharpeningToOne) {
  const std::vector<std::int64_t> ids = addSizedPhotos(3);
  const std::int64_t cluster = addCluster(projectId);
  const std::int64_t lone = addMarkedFace(ids[0]);
  const std::int64_t member = addMarkedFace(ids[0], cluster);
  const std::int64_t other1 = addMarkedFace(ids[1], cluster);
  const std::int64_t other2 = addMarkedFace(ids[2], cluster);
  open();
  // A face without a cluster cannot be matched to the same person elsewhere, so nothing is offered
  // for it, although the photo has a clustered face too.
  EXPECT_TRUE(await(controller->replacementPickSections(face(ids[0], lone))).sameClusterFaces.empty());
  std::vector<std::int64_t> picked;
  for (const OgpFaceModel& f : await(controller->replacementPickSections(face(ids[0], member))).sameClusterFaces) {
    picked.push_back(f.id);
  }
  // The face itself is left out, and the others of its cluster follow in the order of their
  // photos.
  EXPECT_EQ(picked, (std::vector<std::int64_t>{other1, other2}));
  // The amount 1.4 is held to 1 before it reaches the engine, which records what it was given.
  EXPECT_EQ(await(controller->expressionEditCropPreview(face(ids[0], member), defaultOgpExpressionControls(), 1.4)),
            QByteArray("crop"));
  EXPECT_EQ(detailEngine.cropSharpens, std::vector<float>{1.0F});
}

TEST(OgpPickSectionsTest, RepeatedCandidatesAppearOnceAtTheirFirstPlace) {
  struct Case {
    const char* name;
    std::vector<std::int64_t> candidates;
    std::vector<std::int64_t> offered;
  };
  for (const Case& c : {Case{"none", {}, {}}, Case{"distinct ones keep their order", {7, 3, 5}, {7, 3, 5}},
                        Case{"repeats", {4, 2, 4, 9, 2, 2}, {4, 2, 9}}}) {
    SCOPED_TRACE(c.name);
    std::vector<OgpFaceModel> candidates;
    for (std::int64_t id : c.candidates) {
      OgpFaceModel face;
      face.id = id;
      // Each candidate gets an image id from its position. For 4, 2, 4, 9, 2, 2 these are 100 to
      // 105, so the kept 4, 2 and 9 must carry 100, 101 and 103; a later repeat would carry
      // another number.
      face.imageId = 100 + static_cast<std::int64_t>(candidates.size());  // tells repeats apart
      candidates.push_back(face);
    }
    std::vector<std::int64_t> offered;
    std::vector<std::int64_t> offeredImages;
    for (const OgpFaceModel& face : OgpReplacementPickSections::fromCandidates(candidates).sameClusterFaces) {
      offered.push_back(face.id);
      offeredImages.push_back(face.imageId);
    }
    EXPECT_EQ(offered, c.offered);
    // Each kept entry is the first of its id.
    for (std::size_t i = 0; i < offered.size(); ++i) {
      const auto first = std::ranges::find(c.candidates, offered[i]);
      EXPECT_EQ(offeredImages[i], 100 + (first - c.candidates.begin()));
    }
  }
}

}  // namespace
}  // namespace ogp_import_test
