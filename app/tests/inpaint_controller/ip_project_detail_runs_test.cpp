// The inpaint editor's runs on the scripted engine: which photos have a mask and are pending, the single
// repair with its refusals of bad preview bytes, the batch with a failing photo and a stroke in progress, the
// export's photos, names, summary and telemetry, closing during a run, and the strokes the engine receives.
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include "ip_detail_state_fixture.h"

namespace {

using ip_test::IpDetailStateFixture;
using ip_test::IpScriptedEngine;

// The helpers settle after each step, so due saves and background work are finished before the
// next step or check.
class IpProjectDetailRunsTest : public IpDetailStateFixture {
 protected:
  void openWith(const QStringList& paths) {
    open();
    importPhotos(paths);
  }
  // Strokes go to the current photo, so the switch has to finish before drawing starts.
  void drawOn(int index, std::vector<QPointF> points, bool erase = false) {
    state->selectImage(index);
    settle();
    draw(std::move(points), erase);
    settle();
  }
  // Leaves the photo repaired with one confirmed stroke, the starting point of the export tests.
  void repair(int index) {
    drawOn(index, {{10, 10}, {20, 12}});
    await(state->runInpaint());
    settle();
  }
  // The export into "<folder>/修复结果", run to its end.
  QString exportAll() {
    // This is the folder the scripted picker answers with; the export makes its own folder inside
    // it.
    exportParent = photos.filePath("out");
    await(state->startExport());
    settle();
    return QDir(*exportParent).filePath(QStringLiteral("修复结果"));
  }
  static QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
  }
};

TEST_F(IpProjectDetailRunsTest, EraseOnlyPhotosHaveNoMaskAndAreNeverPending) {
  openWith(numberedPhotos(2));
  drawOn(0, {{5, 5}, {9, 9}}, true);
  EXPECT_FALSE(state->hasMask());
  EXPECT_FALSE(state->canRunSingleInpaint());
  EXPECT_EQ(state->countPhotosPendingInpaint(), 0);
  // Begun but not committed. It has to be cancelled afterwards, or the first photo would no longer
  // be erase-only when the batch runs.
  state->beginStroke(IpStroke{.points = {{3, 3}}, .brushRadius = 2});
  EXPECT_TRUE(state->hasMask()) << "a paint stroke in progress is a mask";
  state->cancelStroke();
  drawOn(1, {{5, 5}});
  await(state->runBatchInpaint());
  settle();
  EXPECT_EQ(engine.previewPaths, (QStringList{state->images()[1].path})) << "the batch skips the erase-only photo";
}

TEST_F(IpProjectDetailRunsTest, ARepairConfirmsItsStrokesAndWritesBothFiles) {
  openWith(numberedPhotos(1));
  drawOn(0, {{10, 10}, {20, 12}});
  EXPECT_TRUE(state->canRunSingleInpaint());
  await(state->runInpaint());
  settle();
  const std::int64_t id = currentPhoto().imageId;
  EXPECT_EQ(currentPhoto().confirmedStrokeCount, 1);
  EXPECT_TRUE(currentPhoto().hasEdits);
  EXPECT_FALSE(state->canRunSingleInpaint()) << "disabled until a new stroke";
  EXPECT_FALSE(state->isRepairing());
  ASSERT_TRUE(state->repairedPreview().has_value());
  // The test photos are grey, so black at a point of the stroke shows that the preview comes from
  // the engine's answer.
  EXPECT_EQ(state->repairedPreview()->pixelColor(10, 10), QColor(Qt::black));
  EXPECT_TRUE(previewFileExists(id));
  EXPECT_EQ(QImage(IpEditStore::previewCachePath(folder(), id)).size(), QSize(40, 30));
  // Read back from disk, so this checks what was saved and not the state in memory.
  const std::optional<IpImageEditData> stored = await(IpEditStore::loadEditData(folder(), id, 1));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->confirmedStrokeCount, 1);
  EXPECT_TRUE(stored->hasEdits);
  // A second stroke against one confirmed makes the photo pending again.
  draw({{30, 20}});
  EXPECT_TRUE(state->canRunSingleInpaint());
}

TEST_F(IpProjectDetailRunsTest, PreviewBytesOfTheWrongShapeAreRefused) {
  openWith(numberedPhotos(1));
  const QByteArray good = IpScriptedEngine::packed(QImage(4, 3, QImage::Format_RGBA8888));
  QByteArray zeroWidth = good;
  // The width of 4 fits in the header's first byte, so clearing that byte makes it 0 while the
  // length stays right.
  zeroWidth[0] = 0;
  struct Case {
    const char* name;
    QByteArray bytes;
  };
  const Case cases[] = {{"one byte short", good.left(good.size() - 1)}, {"width 0", zeroWidth}, {"no header", "abc"}};
  for (const Case& entry : cases) {
    drawOn(0, {{5, 5}});
    engine.nextPreview = entry.bytes;
    await(state->runInpaint());
    EXPECT_EQ(view.lastInfoBar(), QStringLiteral("修复失败|预览数据无效")) << entry.name;
    EXPECT_FALSE(currentPhoto().hasEdits) << entry.name;
    EXPECT_FALSE(state->isRepairing()) << entry.name;
  }
  // No new stroke is needed: the refused previews confirmed nothing, so the photo can still be
  // run. The engine now fails to read the file, which gives a different message from bad bytes.
  engine.unreadable << currentPhoto().path;
  await(state->runInpaint());
  EXPECT_EQ(view.lastInfoBar(), QStringLiteral("修复失败|无法读取图片"));
}

// Three presses of the batch button: one with a failing photo, one that repairs only that photo,
// and one with nothing left to do.
TEST_F(IpProjectDetailRunsTest, ABatchWithADeletedPhotoRepairsTheOthersAndCountsTheFailure) {
  openWith(numberedPhotos(3));
  for (int i = 0; i < 3; ++i) drawOn(i, {{5, 5}, {15, 15}});
  state->selectImage(0);
  settle();
  engine.unreadable << state->images()[1].path;  // deleted: neither measured nor repaired
  // Left uncommitted on the first photo, which already has one stroke, so the batch must commit it
  // to send two.
  state->beginStroke(IpStroke{.points = {{30, 20}, {33, 22}}, .brushRadius = 2});
  await(state->onBatchRepairPressed());
  settle();
  EXPECT_EQ(view.confirms, (QStringList{"批量修复|当前有 3 张照片存在待修复的涂抹，确认后将依次修复。"}));
  EXPECT_EQ(view.lastInfoBar(), QStringLiteral("批量修复完成|成功 2 张，失败 1 张"));
  EXPECT_EQ(currentPhoto().strokes.size(), 2u) << "the stroke in progress is committed first";
  ASSERT_FALSE(engine.previewStrokes.empty());
  EXPECT_EQ(engine.previewStrokes.front().size(), 2u) << "and included";
  for (int i : {0, 2}) {
    const IpImageEditState& photo = state->images()[std::size_t(i)];
    EXPECT_TRUE(photo.hasEdits) << i;
    EXPECT_TRUE(previewFileExists(photo.imageId)) << i;
  }
  EXPECT_FALSE(state->images()[1].hasEdits);
  EXPECT_EQ(view.progress.front(), QStringLiteral("批量修复 0/3"));
  // The failed photo counts as done too, so the progress still reaches the total.
  EXPECT_EQ(view.progress.back(), QStringLiteral("批量修复 3/3"));
  EXPECT_EQ(view.overlays, 0);
  EXPECT_FALSE(state->isBatchRepairing());

  engine.unreadable.clear();  // the failed photo stays pending for the next batch
  await(state->onBatchRepairPressed());
  settle();
  EXPECT_EQ(view.confirms.back(), QStringLiteral("批量修复|当前有 1 张照片存在待修复的涂抹，确认后将依次修复。"));
  // With no failure the summary has a different title and text from the mixed result above.
  EXPECT_EQ(view.lastInfoBar(), QStringLiteral("完成|已修复 1 张照片"));
  await(state->onBatchRepairPressed());
  EXPECT_EQ(view.lastInfoBar(), QStringLiteral("暂无待批量修复的照片，请先涂抹新区域"));
  EXPECT_EQ(view.confirms.size(), 2) << "no dialog without pending photos";
}

TEST_F(IpProjectDetailRunsTest, TheExportWritesRepairedPhotosUnderFreeJpegNames) {
  // Two sources share a file name in different folders, so the second export name must take the
  // photo's id.
  const QString first = photo("one/a.jpg");
  const QString second = photo("two/a.jpg");
  const QString png = photo("b.png");
  const QString untouched = photo("c.jpg");
  openWith({first, second, png, untouched});
  for (int i = 0; i < 3; ++i) repair(i);
  drawOn(0, {{30, 25}});  // repaired, then painted again: exported with every stroke
  drawOn(3, {{5, 5}});    // painted, never repaired: not exported
  const QString out = exportAll();
  const std::int64_t secondId = state->images()[1].imageId;
  // The list is sorted by name, which puts the id's digits before the letters.
  EXPECT_EQ(filesIn(out), (QStringList{QStringLiteral("%1_a.jpg").arg(secondId), "a.jpg", "b.jpg"}));
  // JPEG is lossy, so lightness is checked against a bound: near black on the stroke, near the
  // original grey away from it.
  EXPECT_LT(QImage(QDir(out).filePath("a.jpg")).pixelColor(30, 25).lightness(), 20) << "the later stroke is applied";
  EXPECT_GT(QImage(QDir(out).filePath("a.jpg")).pixelColor(3, 28).lightness(), 100) << "elsewhere the photo stays";
  EXPECT_EQ(view.lastInfoBar(), QStringLiteral("成功|保存完成：成功处理 3 张图片"));
  EXPECT_EQ(view.openedFolders, (QStringList{out}));
  ASSERT_EQ(telemetry.named("inpaint_task_finish").size(), 1);
  EXPECT_EQ(telemetry.named("inpaint_task_finish").front().fields.result, 1);
  EXPECT_EQ(telemetry.named("inpaint_task_start").size(), 1);
  EXPECT_EQ(view.progress.back(), QStringLiteral("已导出 3/3"));

  // A second export into the same folder replaces its files instead of adding to them.
  exportAll();
  EXPECT_EQ(filesIn(out).size(), 3);
}

// Of three repaired photos one is undone and one becomes unreadable. The undone one counts neither
// as success nor as failure, so the summary adds up to two.
TEST_F(IpProjectDetailRunsTest, AnExportWithAFailingPhotoSummarisesAndPhotosUndoneAreLeftOut) {
  openWith(numberedPhotos(3));
  for (int i = 0; i < 3; ++i) repair(i);
  state->selectImage(2);
  settle();
  state->undo();  // every stroke of the repair undone: no longer repaired
  settle();
  // The photo is already repaired and has a preview, yet the export still fails on it: it reads
  // the source again.
  engine.unreadable << state->images()[1].path;
  const QString out = exportAll();
  EXPECT_EQ(filesIn(out), (QStringList{"p00.jpg"}));
  EXPECT_EQ(view.lastInfoBar(), QStringLiteral("完成|保存完成：成功 1 张，失败 1 张\np01.jpg：无法读取图片"))
      << "the photo that failed and why";
  ASSERT_EQ(telemetry.named("inpaint_task_finish").size(), 1);
  // The event reports success although one photo failed; 0 is what the test below gets when the
  // folder cannot be made.
  EXPECT_EQ(telemetry.named("inpaint_task_finish").front().fields.result, 1);
  EXPECT_EQ(view.openedFolders.size(), 1);
}

TEST_F(IpProjectDetailRunsTest, AnExportFolderThatCannotBeMadeEndsWithTheFailureEvent) {
  openWith(numberedPhotos(1));
  repair(0);
  QFile blocker(photos.filePath("out"));
  // Opening for writing creates the file, and no folder can be made beneath a plain file.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the parent folder should be
  blocker.close();
  exportAll();
  ASSERT_EQ(telemetry.named("inpaint_task_finish").size(), 1);
  EXPECT_EQ(telemetry.named("inpaint_task_finish").front().fields.result, 0);
  EXPECT_TRUE(view.lastInfoBar().startsWith(QStringLiteral("错误|保存失败: "))) << view.lastInfoBar().toStdString();
  EXPECT_FALSE(state->isExporting());
  EXPECT_EQ(view.overlays, 0);
}

// The gate holds the engine inside the first photo, the page is closed while it waits, and opening
// the gate shows what the run still does.
TEST_F(IpProjectDetailRunsTest, ClosingDuringARunStopsAfterThePhotoInWork) {
  struct Case {
    const char* name;
    bool batch;
  };
  for (const Case entry : {Case{"export", false}, Case{"batch", true}}) {
    projectId = await(projects->createProject(QString::fromUtf8(entry.name)));
    openWith(numberedPhotos(3, QString::fromUtf8(entry.name)));
    // A batch needs strokes that are pending, an export needs photos already repaired.
    for (int i = 0; i < 3; ++i) entry.batch ? drawOn(i, {{5, 5}}) : repair(i);
    telemetry.events.clear();
    // The repairs of the setup also called the engine, so its record is emptied before the run
    // under test.
    engine.previewPaths.clear();
    // Closed only now, since a closed gate would have held the setup's repairs as well.
    engine.repairGate.close();
    exportParent = photos.filePath(QStringLiteral("out_%1").arg(entry.name));
    // Not awaited yet: the run goes as far as the closed gate and waits there, which the held
    // count confirms.
    QCoro::Task<> run = entry.batch ? state->runBatchInpaint() : state->startExport();
    ASSERT_EQ(engine.repairGate.heldCount(), 1u) << entry.name;
    await(state->tryClose());
    EXPECT_EQ(view.confirms.back(), QStringLiteral("确定关闭吗？|关闭后将停止当前任务")) << entry.name;
    EXPECT_TRUE(state->cancelRequested()) << entry.name;
    EXPECT_EQ(view.overlays, 0) << entry.name << ": the overlay goes with the page";
    view.mounted = false;
    engine.repairGate.open();
    // The run has to end before closeState destroys the state it works on.
    await(std::move(run));
    EXPECT_EQ(engine.repairGate.heldCount(), 0u) << entry.name;
    if (entry.batch) {
      EXPECT_EQ(engine.previewPaths.size(), 1) << "no photo after the one in work";
    } else {
      EXPECT_EQ(engine.writtenImages.size(), 1u) << "no photo after the one in work";
      EXPECT_TRUE(telemetry.named("inpaint_task_finish").isEmpty());
      EXPECT_TRUE(view.openedFolders.isEmpty());
    }
    closeState();
    // Mounts the page again and empties its records for the second case.
    view = {};
    engine.writtenImages.clear();
  }
}

TEST_F(IpProjectDetailRunsTest, EngineStrokesAreClampedToTheMeasuredPhotoOnly) {
  // Set before the import, so the photo is measured as 40 by 30.
  engine.sizes[photos.filePath("p00.jpg")] = QSize(40, 30);
  openWith(numberedPhotos(1));
  state->beginStroke(IpStroke{.points = {{-0.3, 5}, {55, 40}}, .brushRadius = 2});
  const std::vector<bridge::InpaintStroke> measured = state->buildEngineStrokesFor(currentPhoto());
  ASSERT_EQ(measured.size(), 1u) << "the stroke in progress is sent";
  // Points are sent as a flat list of x and y, held to 0 up to size minus 1: -0.3 becomes 0, 55
  // becomes 39 and 40 becomes 29.
  EXPECT_EQ(measured.front().points, (std::vector<float>{0, 5, 39, 29}));
  IpImageEditState unmeasured = currentPhoto();
  // Size 0 stands for a photo not measured. With no bounds to hold them to, -0.5 and 50 go through
  // unchanged.
  unmeasured.pixelWidth = 0;
  unmeasured.pixelHeight = 0;
  unmeasured.strokes = {IpStroke{.points = {{-0.5, 50}}, .brushRadius = 2}};
  EXPECT_EQ(state->buildEngineStrokesFor(unmeasured).front().points, (std::vector<float>{-0.5f, 50}));
}

}  // namespace
