// The open inpaint editor's state: which photo opens, imports with their texts and overlay, the model check
// and download with the paths handed over, undo, redo and clearing against the repaired preview and its
// files, removals, the debounced save of the photo drawn on, the memory cache of previews, and strokes kept
// in the photo's pixels across displays of another ratio.
#include <gtest/gtest.h>

#include "ip_detail_state_fixture.h"
#include "support/pump_until.h"

namespace {

using ip_test::IpDetailStateFixture;

// Drives the editor state through the fixture and checks each action from several sides: the state
// itself, the calls and messages recorded by the scripted engine and the view, and the project
// rows and edit files on disk. Sizes, missing files and failures must be scripted before open() or
// the import that reads them. Saves and repairs finish later than the call that starts them, so
// the order of the waits matters: a check placed before settle() sees the file as it was, and one
// after it sees the debounced save. Calling open() again rebuilds the state from what was stored.
class IpProjectDetailStateTest : public IpDetailStateFixture {
 protected:
  // An open project holding the photos, the model present.
  void openWith(const QStringList& paths) {
    open();
    importPhotos(paths);
  }
  // The current photo with `count` strokes, repaired.
  void repairCurrentWith(int count) {
    // Each stroke is shifted by one unit, so no two are equal: (5,5)–(10,8), then (6,5)–(11,8),
    // and so on.
    for (int i = 0; i < count; ++i) draw({{5.0 + i, 5}, {10.0 + i, 8}});
    await(state->runInpaint());
    settle();
    // ASSERT_EQ returns without a value when it fails, so this helper has to stay void.
    ASSERT_EQ(currentPhoto().confirmedStrokeCount, count);
  }
};

TEST_F(IpProjectDetailStateTest, OpeningSelectsTheStoredPhotoOrElseTheFirst) {
  openWith(numberedPhotos(3));
  const std::int64_t third = state->images()[2].imageId;
  struct Case {
    const char* name;
    std::int64_t stored;
    int expectedIndex;
  };
  // The first two rows must fall back to index 0. The last expects 2, which a state that ignored
  // the stored id could not give.
  const Case cases[] = {{"a removed photo", third + 100, 0}, {"none", 0, 0}, {"the third photo", third, 2}};
  for (const Case& entry : cases) {
    // Read anew each round, because the previous open() may have written its own selection;
    // copyWith then changes the selected id alone.
    const IpProject stored = *await(projects->getProject(projectId));
    await(projects->updateProject(stored.copyWith({.currentSelectedImageId = entry.stored})));
    open();
    EXPECT_EQ(state->currentIndex(), entry.expectedIndex) << entry.name;
    EXPECT_TRUE(currentPhoto().dimensionsLoaded) << entry.name << ": the opened photo is measured";
  }
}

TEST_F(IpProjectDetailStateTest, ImportsDropRepeatsWithTheirTexts) {
  const QStringList two = numberedPhotos(2);
  openWith({two[0], two[0], two[1]});
  ASSERT_EQ(state->images().size(), 2u) << "the same path twice in one import is added once";
  EXPECT_EQ(view.lastInfoBar(), QStringLiteral("成功导入2张照片"));
  struct Case {
    QStringList paths;
    const char* text;
  };
  // The wording depends on how many paths were offered: one known path gets the first text,
  // several that are all known get the second.
  const Case cases[] = {{{two[0]}, "照片重复了，请重新导入"}, {two, "照片均已存在，无需导入"}};
  for (const Case& entry : cases) {
    await(state->importPaths(entry.paths));
    EXPECT_EQ(view.lastInfoBar(), QString::fromUtf8(entry.text));
  }
  EXPECT_EQ(state->images().size(), 2u);
  // The count in the project row is kept apart from the list in memory, so refused imports must
  // leave both at 2.
  EXPECT_EQ(await(projects->getProject(projectId))->imageCount, 2);
}

TEST_F(IpProjectDetailStateTest, TwelvePhotosShowTheImportOverlayElevenDoNot) {
  openWith(numberedPhotos(11, QStringLiteral("a")));
  EXPECT_TRUE(view.progress.isEmpty());
  // The project already holds 11 photos, yet the texts run from 1/12 to 12/12: threshold and total
  // both go by the photos of this import, not by the project's 23.
  importPhotos(numberedPhotos(12, QStringLiteral("b")));
  ASSERT_EQ(view.progress.size(), 12);
  EXPECT_EQ(view.progress.front(), QStringLiteral("正在导入照片 1/12"));
  EXPECT_EQ(view.progress.back(), QStringLiteral("正在导入照片 12/12"));
  EXPECT_EQ(view.overlays, 0) << "released at the end";
}

TEST_F(IpProjectDetailStateTest, TheFirstImportSelectsAndMeasuresTheFirstPhotoLaterOnesKeepTheSelection) {
  // Scripted before the import, since the engine looks the size up by path when the photo is
  // measured; an unlisted path would give 40 × 30.
  engine.sizes[photos.filePath("p00.jpg")] = QSize(400, 300);
  view.ratio = 2;
  openWith(numberedPhotos(3));
  EXPECT_EQ(state->currentIndex(), 0);
  EXPECT_EQ(currentPhoto().pixelWidth, 400);
  EXPECT_DOUBLE_EQ(currentPhoto().width, 200) << "display units are pixels over the ratio";
  state->selectImage(2);
  settle();
  importPhotos({photo("more.jpg")});
  EXPECT_EQ(state->currentIndex(), 2);
  EXPECT_EQ(await(projects->getProject(projectId))->currentSelectedImageId, state->images()[2].imageId);
  // Three photos plus one make 4. A selection written from a project row read before the import
  // would put the count back to 3.
  EXPECT_EQ(await(projects->getProject(projectId))->imageCount, 4) << "writing the selection keeps the count";
}

TEST_F(IpProjectDetailStateTest, WithoutTheModelImportsWaitForTheDownloadThatHandedOverPathsFollow) {
  // Must be in place before open(), which runs the model check.
  engine.missing.insert(QStringLiteral("https://host/lama/lama_fourier_fp32.onnx"), QStringLiteral("/models/lama"));
  const QStringList handedOver = numberedPhotos(2);
  open(handedOver);
  EXPECT_FALSE(state->modelReady());
  EXPECT_TRUE(state->images().empty());
  await(state->handleDesktopDropImport({DropItem{.path = handedOver[0]}}));
  EXPECT_EQ(view.lastInfoBar(), QStringLiteral("请先下载模型后再导入照片"));
  EXPECT_TRUE(state->images().empty());

  view.downloadAnswer = false;
  await(state->onDownloadModelPressed());
  EXPECT_FALSE(state->modelReady());
  EXPECT_TRUE(state->pendingImportPaths().has_value()) << "a cancelled download keeps the paths pending";

  view.downloadAnswer = true;
  // Emptying the scripted list stands in for the downloaded files; otherwise the check would still
  // report the model as missing.
  view.onDownload = [this] { engine.missing = {}; };
  await(state->onDownloadModelPressed());
  settle();
  // Both presses are recorded, the cancelled one included.
  EXPECT_EQ(view.downloads, (QStringList{"穿帮修复", "穿帮修复"}));
  EXPECT_TRUE(state->modelReady());
  EXPECT_EQ(packs.holders.value("inpaint"), 1) << "the model is preloaded";
  ASSERT_EQ(state->images().size(), 2u);
  EXPECT_FALSE(state->pendingImportPaths().has_value());
}

TEST_F(IpProjectDetailStateTest, AFailingModelCheckEndsTheCheckingWithTheError) {
  // Makes the engine's check throw. The state has to catch it and still end the checking, or the
  // editor would stay in that phase.
  engine.checkFailure = QStringLiteral("模型目录不可读");
  open();
  EXPECT_FALSE(state->checkingModel());
  EXPECT_FALSE(state->modelReady());
  EXPECT_EQ(view.lastInfoBar(), QStringLiteral("错误|模型目录不可读"));
}

TEST_F(IpProjectDetailStateTest, UndoDropsAStrokeInProgressFirstAndWithoutStrokesChangesNothing) {
  openWith(numberedPhotos(1));
  state->undo();
  EXPECT_TRUE(currentPhoto().strokes.empty());
  EXPECT_TRUE(currentPhoto().redoStrokes.empty());
  draw({{3, 3}, {6, 6}});
  // Begun but never ended, so this stroke is not yet in the photo's list and its undo must leave
  // nothing to redo.
  state->beginStroke(IpStroke{.points = {{9, 9}}, .brushRadius = 3});
  state->undo();
  EXPECT_FALSE(state->currentStroke().has_value());
  EXPECT_EQ(currentPhoto().strokes.size(), 1u) << "the committed stroke stays";
  EXPECT_TRUE(currentPhoto().redoStrokes.empty());
}

TEST_F(IpProjectDetailStateTest, UndoingARepairedStrokeRepairsTheStrokesKeptAndUndoingAllRemovesTheFiles) {
  openWith(numberedPhotos(1));
  repairCurrentWith(3);
  const std::int64_t id = currentPhoto().imageId;
  ASSERT_TRUE(previewFileExists(id));
  ASSERT_TRUE(state->repairedPreview().has_value());

  // With the gate closed the repair started by the undo stays pending, which lets the checks below
  // see the state between dropping the old preview and receiving the new one.
  engine.repairGate.close();
  state->undo();
  // No timer: the preview file goes at once, and the remaining strokes are sent to be repaired again.
  ASSERT_TRUE(test_support::pumpUntil([&] { return engine.repairGate.heldCount() == 1; }));
  EXPECT_EQ(currentPhoto().confirmedStrokeCount, 2);
  EXPECT_TRUE(currentPhoto().hasEdits);
  EXPECT_FALSE(previewFileExists(id));
  EXPECT_FALSE(state->repairedPreview().has_value());
  EXPECT_FALSE(state->imageNeedsInpaint(currentPhoto())) << "the remaining strokes count as confirmed";
  EXPECT_FALSE(state->canRunSingleInpaint()) << "undoing a confirmed stroke does not enable the repair";
  // The stroke file already holds the lowered count while the repair is still waiting, so closing
  // at this point would not bring the third stroke back.
  EXPECT_EQ(await(IpEditStore::loadEditData(folder(), id, 1))->confirmedStrokeCount, 2);

  engine.repairGate.open();
  await(state->idle());
  ASSERT_TRUE(state->repairedPreview().has_value()) << "the canvas shows the repair the export writes";
  // The engine records strokes only after passing the gate, so the last entry belongs to the
  // repair just released.
  EXPECT_EQ(engine.previewStrokes.back().size(), 2u) << "of the strokes kept";
  EXPECT_TRUE(previewFileExists(id));
  EXPECT_EQ(currentPhoto().confirmedStrokeCount, 2);
  EXPECT_FALSE(state->canRunSingleInpaint());

  // The count goes from 2 to 1 to 0 with no wait between, so a repair begun for the single stroke
  // may still be running when the last one goes; idle() waits until that has ended, and it must
  // not leave files behind.
  state->undo();
  state->undo();
  await(state->idle());
  EXPECT_FALSE(currentPhoto().hasEdits);
  EXPECT_FALSE(strokeFileExists(id));
}

TEST_F(IpProjectDetailStateTest, UndoBeyondTheRepairKeepsThePreviewAndSavesAfterTheDelay) {
  openWith(numberedPhotos(1));
  repairCurrentWith(1);
  const std::int64_t id = currentPhoto().imageId;
  draw({{20, 20}, {22, 22}});
  settle();
  // Two strokes with one confirmed become one with one confirmed. Only the unconfirmed stroke
  // goes, so the preview still matches the rest.
  state->undo();
  EXPECT_TRUE(state->repairedPreview().has_value()) << "the preview stays";
  EXPECT_EQ(await(IpEditStore::loadEditData(folder(), id, 1))->strokes.size(), 2u) << "not saved before the delay";
  settle();
  EXPECT_EQ(await(IpEditStore::loadEditData(folder(), id, 1))->strokes.size(), 1u);
  EXPECT_TRUE(previewFileExists(id));
  EXPECT_EQ(currentPhoto().confirmedStrokeCount, 1);
  await(state->tryApplyCachedPreviewForCurrent());
  EXPECT_TRUE(state->repairedPreview().has_value()) << "caught up again, the preview shows";
}

TEST_F(IpProjectDetailStateTest, RedoAppendsAPendingStrokeAndANewStrokeEmptiesTheRedoList) {
  openWith(numberedPhotos(1));
  repairCurrentWith(2);
  // From two confirmed strokes the undo leaves one stroke, one confirmed. The redo brings back the
  // stroke but not its confirmation: two strokes, one confirmed.
  state->undo();
  state->redo();
  EXPECT_EQ(currentPhoto().strokes.size(), 2u);
  EXPECT_EQ(currentPhoto().confirmedStrokeCount, 1);
  EXPECT_TRUE(state->imageNeedsInpaint(currentPhoto())) << "the redone stroke is pending";
  state->undo();
  // One stroke is left and one is waiting in the redo list. The new stroke makes two, and the redo
  // below must not make three.
  draw({{1, 1}});
  EXPECT_TRUE(currentPhoto().redoStrokes.empty());
  state->redo();
  EXPECT_EQ(currentPhoto().strokes.size(), 2u) << "nothing left to redo";
}

TEST_F(IpProjectDetailStateTest, ClearingARepairedPhotoDeletesBothFiles) {
  openWith(numberedPhotos(1));
  repairCurrentWith(2);
  const std::int64_t id = currentPhoto().imageId;
  ASSERT_TRUE(strokeFileExists(id));
  state->clearMask();
  // The files are deleted asynchronously, so their absence can be checked only after this wait.
  await(state->idle());
  EXPECT_FALSE(strokeFileExists(id));
  EXPECT_FALSE(previewFileExists(id));
  EXPECT_FALSE(currentPhoto().hasEdits);
  EXPECT_TRUE(state->cachedPreviewIds().empty());
}

TEST_F(IpProjectDetailStateTest, RemovingAPhotoSelectsItsNeighbour) {
  struct Case {
    const char* name;
    int photos;
    int current;
    int removed;
    int expected;  // -1: no current photo
  };
  const Case cases[] = {{"current at 0", 3, 0, 0, 0},
                        {"current at 3", 5, 3, 3, 2},
                        {"before the current", 5, 3, 1, 2},
                        {"after the current", 5, 1, 3, 1},
                        {"the last one", 1, 0, 0, -1}};
  int round = 0;
  for (const Case& entry : cases) {
    // A fresh project per row keeps the image counts independent; the round number also gives each
    // row its own photo names.
    projectId = await(projects->createProject(QStringLiteral("删除%1").arg(round)));
    openWith(numberedPhotos(entry.photos, QStringLiteral("r%1_").arg(round++)));
    state->selectImage(entry.current);
    settle();
    // Translates the expected index after the removal into one before it, since later photos move
    // down by one. Removing 1 with 2 expected means old index 3, the current photo itself;
    // removing 3 with 2 expected means old index 2. It has to be read before removeImage().
    const std::int64_t keptId = entry.expected < 0 ? 0
                                : state->images()[std::size_t(entry.expected < entry.removed ? entry.expected
                                                                                              : entry.expected + 1)]
                                      .imageId;
    const std::int64_t removedId = state->images()[std::size_t(entry.removed)].imageId;
    await(state->removeImage(entry.removed));
    settle();
    EXPECT_EQ(state->images().size(), std::size_t(entry.photos - 1)) << entry.name;
    if (entry.expected < 0) {
      EXPECT_EQ(state->current(), nullptr) << entry.name;
      EXPECT_EQ(state->currentIndex(), 0) << entry.name;
    } else {
      EXPECT_EQ(state->currentIndex(), entry.expected) << entry.name;
      EXPECT_EQ(currentPhoto().imageId, keptId) << entry.name;
    }
    // Looks in the image table as well, because the list in memory could shrink while the row
    // remained.
    EXPECT_FALSE(std::ranges::any_of(await(images->getProjectImages(projectId)),
                                     [&](const IpImage& row) { return row.id == removedId; }))
        << entry.name;
    EXPECT_EQ(await(projects->getProject(projectId))->imageCount, entry.photos - 1) << entry.name;
  }
}

TEST_F(IpProjectDetailStateTest, ASwitchWithinTheDelayWritesThePhotoDrawnOn) {
  openWith(numberedPhotos(2));
  const std::int64_t first = state->images()[0].imageId;
  const std::int64_t second = state->images()[1].imageId;
  draw({{4, 4}, {8, 8}});
  // Stays short of the save delay, so the stroke is still unsaved when the selection changes. The
  // pending save must keep the first photo's id instead of asking for the current one when it
  // runs.
  clock()->advanceBy(100);
  state->selectImage(1);
  settle();
  ASSERT_TRUE(strokeFileExists(first));
  EXPECT_EQ(await(IpEditStore::loadEditData(folder(), first, 1))->strokes.size(), 1u);
  EXPECT_FALSE(strokeFileExists(second));
  EXPECT_EQ(await(projects->getProject(projectId))->currentSelectedImageId, second);
}

TEST_F(IpProjectDetailStateTest, TenPreviewsStayInMemoryWithTheCurrentOneProtected) {
  openWith(numberedPhotos(12));
  for (int i = 0; i < 12; ++i) {
    state->selectImage(i);
    settle();
    draw({{5, 5}});
    await(state->runInpaint());
    settle();
  }
  std::vector<std::int64_t> expected;
  // Twelve repairs with room for ten push out photos 0 and 1. The ids are listed from oldest to
  // newest.
  for (int i = 2; i < 12; ++i) expected.push_back(state->images()[std::size_t(i)].imageId);
  EXPECT_EQ(state->cachedPreviewIds(), expected);

  state->selectImage(2);
  settle();
  const std::int64_t current = currentPhoto().imageId;
  ASSERT_EQ(state->cachedPreviewIds().back(), current) << "a hit becomes the newest";
  // Ten more entries make the current photo the oldest: the eleventh evicts the one after it.
  constexpr std::int64_t kOthers = 1000;
  // The cache starts as photos 3 to 11, then the current one. Ids 1000 to 1008 push out those
  // nine, leaving the current photo oldest; 1009 then evicts 1000 instead of it.
  for (std::int64_t id = kOthers; id < kOthers + 10; ++id) {
    state->storeCachedPreview(id, IpCachedPreview{.image = QImage(4, 4, QImage::Format_RGBA8888)});
  }
  std::vector<std::int64_t> expectedIds{current};
  for (std::int64_t id = kOthers + 1; id < kOthers + 10; ++id) expectedIds.push_back(id);
  EXPECT_EQ(state->cachedPreviewIds(), expectedIds);

  // Evicted previews are read again from their files.
  state->selectImage(3);
  settle();
  EXPECT_TRUE(state->repairedPreview().has_value());
}

TEST_F(IpProjectDetailStateTest, AStrokeFileOfRatioTwoSendsTheSamePixelsAtRatioOne) {
  view.ratio = 2;
  engine.sizes[photos.filePath("p00.jpg")] = QSize(400, 300);
  openWith(numberedPhotos(1));
  draw({{10, 20}, {30, 40}}, false, 5);
  const std::vector<bridge::InpaintStroke> atTwo = state->buildEngineStrokesFor(currentPhoto());
  // Lets the stroke file be written while the ratio is still 2; the reopening below reads it at
  // ratio 1.
  settle();
  view.ratio = 1;
  open();
  ASSERT_EQ(currentPhoto().strokes.size(), 1u);
  EXPECT_EQ(state->buildEngineStrokesFor(currentPhoto()), atTwo);
  // Display units times the ratio: (10,20) and (30,40) become 20, 40, 60, 80, and the brush of 5
  // becomes 10. Comparing with fixed numbers also rules out both ratios being wrong in the same
  // way.
  EXPECT_EQ(atTwo.front().points, (std::vector<float>{20, 40, 60, 80}));
  EXPECT_FLOAT_EQ(atTwo.front().brush_radius, 10);
}

}  // namespace
