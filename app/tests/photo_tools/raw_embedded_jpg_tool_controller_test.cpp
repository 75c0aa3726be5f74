// The RAW embedded JPEG controller: the scan and the flat output names, the folder rules, and runs against a
// double of the engine call that answers when the test lets it (four at a time, cancellation, failures).
#include <QJsonObject>
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "answer_gate.h"
#include "photo_tools/controller/pt_raw_paths.h"
#include "photo_tools/controller/raw_embedded_jpg_tool_controller.h"
#include "pt_fixture.h"
#include "run_until_done.h"
#include "routes/service_registry.h"
#include "utils/app_file_system.h"

#include <QCoreApplication>
#include <QPointer>

namespace test_support {
namespace {

// Runs the controller without a window, with an extraction double in place of the engine. Each
// call is counted and then waits at the gate, so a test can close the gate, start a batch, look at
// the state in mid-run, open the gate and drive the task to its end. Results are checked on four
// sides: the files below target(), the controller's counters and text, the recorded telemetry, and
// the bars and opened folders. A path containing "broken" makes its extraction fail.
class RawEmbeddedJpgTest : public PtToolTest {
 protected:
  std::unique_ptr<RawEmbeddedJpgToolController> controller() {
    return std::make_unique<RawEmbeddedJpgToolController>(env(), [this](QString path) -> QCoro::Task<QByteArray> {
      // Counted before the gate and released after it, so a held call counts as in flight. The
      // decrement precedes the throw, which keeps the count balanced for failing files too.
      ++inFlight;
      maxInFlight = std::max(maxInFlight, inFlight);
      co_await gate.pass();
      --inFlight;
      if (path.contains(QStringLiteral("broken"))) throw std::runtime_error("RAW 打开失败");
      // The bytes name their source, so an output file can be traced to the RAW it came from even
      // when two sources share a base name.
      co_return QByteArray("jpeg of ") + QFileInfo(path).fileName().toUtf8();
    });
  }

  QString target() const { return folder.filePath(QStringLiteral("out/已提取JPG")); }

  QByteArray readOutput(const QString& name) const {
    QFile file(QDir(target()).filePath(name));
    // The marker keeps a file that is absent or can't be opened apart from one that was written
    // empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }

  AnswerGate gate;
  int inFlight = 0;
  int maxInFlight = 0;
};

TEST_F(RawEmbeddedJpgTest, ScanFindsRawFilesBelowTheFolderInTextOrder) {
  const QString b = touch(QStringLiteral("raw/b/IMG_1.NEF"));
  const QString a = touch(QStringLiteral("raw/a/IMG_1.CR3"));
  const QString c = touch(QStringLiteral("raw/c/IMG_1.cr3"));
  const QString top = touch(QStringLiteral("raw/DSC_2.dng"));
  touch(QStringLiteral("raw/.hidden/IMG_3.cr2"));
  touch(QStringLiteral("raw/.IMG_4.cr2"));
  touch(QStringLiteral("raw/photo.jpg"));
  const QStringList paths = runUntilDone(ptCollectRawPaths(folder.filePath(QStringLiteral("raw"))));
  // Order goes by the path's characters: DSC_2.dng comes before the subfolders because an
  // upper-case D sorts before a lower-case a. The hidden folder, the hidden file and the JPEG are
  // left out, while CR3 and cr3 both count.
  EXPECT_EQ(paths, (QStringList{top, a, b, c}));
  // The first IMG_1 keeps its plain name and later ones are numbered from 2, so the numbering
  // depends on the scan order.
  EXPECT_EQ(ptFlatJpgFileNames(paths),
            (QStringList{QStringLiteral("DSC_2.jpg"), QStringLiteral("IMG_1.jpg"), QStringLiteral("IMG_1_2.jpg"),
                         QStringLiteral("IMG_1_3.jpg")}));
  // A folder that does not exist gives an empty list, not an error.
  EXPECT_TRUE(runUntilDone(ptCollectRawPaths(folder.filePath(QStringLiteral("nowhere")))).isEmpty());
}

TEST_F(RawEmbeddedJpgTest, FlatNamesAreCaseSensitiveAndSkipTakenSuffixes) {
  // X and x are different names, so both stay plain. X_2.nef then takes X_2.jpg under its own
  // name, which makes X.nef pass over that suffix to X_3.jpg, and X.arw gets X_4.jpg.
  EXPECT_EQ(ptFlatJpgFileNames({"/r/a/X.cr2", "/r/b/x.cr2", "/r/c/X_2.nef", "/r/d/X.nef", "/r/e/X.arw"}),
            (QStringList{"X.jpg", "x.jpg", "X_2.jpg", "X_3.jpg", "X_4.jpg"}));
}

TEST_F(RawEmbeddedJpgTest, RawFolderAlsoFillsAnEmptyOutputFolder) {
  auto tool = controller();
  pickedFolder = subfolder(QStringLiteral("raw"));
  runUntilDone(tool->pickRawSourceDirectory());
  EXPECT_EQ(tool->outputDir(), pickedFolder);
  pickedFolder = subfolder(QStringLiteral("other"));
  runUntilDone(tool->pickOutputDirectory());
  EXPECT_EQ(tool->rawSourceDir(), folder.filePath(QStringLiteral("raw")));
  EXPECT_EQ(tool->outputDir(), pickedFolder);
  // With no folder picked, as when the user dismisses the chooser, the earlier choice has to stay.
  pickedFolder.reset();
  runUntilDone(tool->pickRawSourceDirectory());
  EXPECT_EQ(tool->rawSourceDir(), folder.filePath(QStringLiteral("raw")));
}

TEST_F(RawEmbeddedJpgTest, RefusesToStartWithoutUsableFolders) {
  auto tool = controller();
  // Each run below gets past the rule that stopped the one before it, so the five bars show the
  // order of the checks. Nothing is set here, and only the RAW folder is asked for.
  runUntilDone(tool->runBatch());
  tool->setRawSourceDir(folder.filePath(QStringLiteral("gone")));
  tool->setOutputDir(QString());
  runUntilDone(tool->runBatch());
  // Now both folders are set and neither exists; the RAW folder is reported first.
  tool->setOutputDir(folder.filePath(QStringLiteral("gone too")));
  runUntilDone(tool->runBatch());
  tool->setRawSourceDir(subfolder(QStringLiteral("raw")));
  runUntilDone(tool->runBatch());
  // Both folders exist from here on, but a JPEG alone does not count as a RAW file.
  touch(QStringLiteral("raw/only.jpg"));
  tool->setOutputDir(folder.path());
  runUntilDone(tool->runBatch());
  EXPECT_EQ(barTexts(), (QStringList{"请选择 RAW 所在文件夹", "请选择 JPG 保存文件夹", "RAW 文件夹不存在",
                                     "输出文件夹不存在", "所选文件夹内未发现 RAW 文件"}));
  for (const InfoBarOptions& bar : viewUtil.bars) EXPECT_EQ(bar.severity, InfoBarSeverity::Error);
  EXPECT_TRUE(telemetry.events.isEmpty());
  EXPECT_FALSE(tool->busy());
  // The target subfolder is not made for a refused run, so the user's folder stays untouched.
  EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("已提取JPG"))));
}

TEST_F(RawEmbeddedJpgTest, RunWritesEachPreviewUnderItsFlatName) {
  touch(QStringLiteral("raw/a/IMG_1.CR3"));
  touch(QStringLiteral("raw/b/IMG_1.NEF"));
  touch(QStringLiteral("raw/c/broken.dng"));
  auto tool = controller();
  tool->setRawSourceDir(folder.filePath(QStringLiteral("raw")));
  tool->setOutputDir(subfolder(QStringLiteral("out")));
  gate.close();
  // A QCoro task starts running at the call, so by the time it returns the files have been scanned
  // and the workers are waiting at the gate.
  auto run = std::make_shared<QCoro::Task<>>(tool->runBatch());
  EXPECT_EQ(gate.heldCount(), 3u);  // one worker per file when there are fewer than four
  // The clock moves while the files are held, which is what gives the finish event its duration of
  // 25 ms.
  clock->advanceBy(25);
  gate.open();
  runUntilDone(std::move(*run));
  EXPECT_EQ(readOutput(QStringLiteral("IMG_1.jpg")), QByteArray("jpeg of IMG_1.CR3"));
  EXPECT_EQ(readOutput(QStringLiteral("IMG_1_2.jpg")), QByteArray("jpeg of IMG_1.NEF"));
  EXPECT_EQ(tool->successCount(), 2);
  EXPECT_EQ(tool->failCount(), 1);
  // Failed files count as processed: 2 + 1 = 3, which brings the progress to 100.
  EXPECT_EQ(tool->processed(), 3);
  EXPECT_DOUBLE_EQ(tool->progress(), 100.0);
  EXPECT_EQ(tool->statusText(), QStringLiteral("已完成"));
  EXPECT_EQ(telemetry.named(QStringLiteral("raw_embedded_jpg_task_finish")).at(0).fields.durationMs, 25);
  const RecordedTrackEvent start = telemetry.named(QStringLiteral("raw_embedded_jpg_task_start")).at(0);
  EXPECT_EQ(start.moduleCode, QStringLiteral("raw_embedded_jpg"));
  EXPECT_EQ(start.fields.eventProps, (QJsonObject{{"photo_count", 3}}));
  const RecordedTrackEvent finish = telemetry.named(QStringLiteral("raw_embedded_jpg_task_finish")).at(0);
  // One failed file does not make the run a failed one; the result is 1 and the loss shows only in
  // fail_count.
  EXPECT_EQ(finish.fields.result, 1);
  EXPECT_EQ(finish.fields.eventProps,
            (QJsonObject{{"input_count", 3}, {"success_count", 2}, {"fail_count", 1}, {"cancelled", false}}));
  ASSERT_EQ(viewUtil.bars.size(), 1u);
  EXPECT_EQ(viewUtil.bars[0].severity, InfoBarSeverity::Warning);
  EXPECT_EQ(viewUtil.bars[0].title, QStringLiteral("完成：成功 2，失败 1"));
  EXPECT_EQ(viewUtil.bars[0].content, QStringLiteral("broken.dng：RAW 打开失败"));
  EXPECT_EQ(openedFolders, QStringList{target()});
}

TEST_F(RawEmbeddedJpgTest, SecondRunOverwritesAndAllGoodReadsSuccess) {
  touch(QStringLiteral("raw/IMG_9.ARW"));
  subfolder(QStringLiteral("out/已提取JPG"));
  // The old content has 24 bytes and the new one 17, so a write that did not cut the file would
  // leave a tail behind.
  touch(QStringLiteral("out/已提取JPG/IMG_9.jpg"), "an older, longer preview");
  auto tool = controller();
  tool->setRawSourceDir(folder.filePath(QStringLiteral("raw")));
  tool->setOutputDir(folder.filePath(QStringLiteral("out")));
  runUntilDone(tool->runBatch());
  EXPECT_EQ(readOutput(QStringLiteral("IMG_9.jpg")), QByteArray("jpeg of IMG_9.ARW"));
  ASSERT_EQ(viewUtil.bars.size(), 1u);
  EXPECT_EQ(viewUtil.bars[0].severity, InfoBarSeverity::Success);
  EXPECT_EQ(viewUtil.bars[0].content, QStringLiteral("完成：成功 1 个"));
}

TEST_F(RawEmbeddedJpgTest, CancelLetsTheFilesInWorkFinishAndLeavesTheRest) {
  for (int i = 0; i < 10; ++i) touch(QStringLiteral("raw/IMG_%1.cr2").arg(i));
  auto tool = controller();
  tool->setRawSourceDir(folder.filePath(QStringLiteral("raw")));
  tool->setOutputDir(subfolder(QStringLiteral("out")));
  gate.close();
  auto run = std::make_shared<QCoro::Task<>>(tool->runBatch());
  // Ten files, but four at most are in work at once; the other six wait for a free worker.
  EXPECT_EQ(gate.heldCount(), 4u);
  EXPECT_TRUE(tool->running());
  EXPECT_TRUE(tool->busy());
  tool->requestCancel();
  EXPECT_EQ(tool->statusText(), QStringLiteral("正在取消…"));
  EXPECT_TRUE(tool->cancelled());
  gate.open();
  runUntilDone(std::move(*run));
  // Cancelling stops new files from being begun and does not break off the four already in the
  // engine call.
  EXPECT_EQ(tool->processed(), 4);
  EXPECT_EQ(tool->successCount(), 4);
  EXPECT_EQ(tool->statusText(), QStringLiteral("已取消"));
  // The flag is cleared when the run ends, so it can't be read afterwards to learn how the run
  // went; the status text tells that.
  EXPECT_FALSE(tool->cancelled());
  EXPECT_FALSE(tool->running());
  const RecordedTrackEvent finish = telemetry.named(QStringLiteral("raw_embedded_jpg_task_finish")).at(0);
  // A cancelled run reports result 0 even though each file it processed succeeded.
  EXPECT_EQ(finish.fields.result, 0);
  EXPECT_EQ(finish.fields.eventProps,
            (QJsonObject{{"input_count", 10}, {"success_count", 4}, {"fail_count", 0}, {"cancelled", true}}));
  ASSERT_EQ(viewUtil.bars.size(), 1u);
  EXPECT_EQ(viewUtil.bars[0].title, QStringLiteral("已取消"));
  EXPECT_EQ(viewUtil.bars[0].content, QStringLiteral("成功 4，失败 0，未处理 6"));
  // The folder is opened after a cancelled run too, since four previews were written to it.
  EXPECT_EQ(openedFolders, QStringList{target()});
}

TEST_F(RawEmbeddedJpgTest, ControllerRemovedDuringARunFinishesItThenGoes) {
  touch(QStringLiteral("raw/IMG_1.dng"));
  ServiceRegistry registry;
  // The registry owns the controller; the QPointer turns null when the object is deleted and so
  // shows when that happens.
  QPointer<RawEmbeddedJpgToolController> tool(registry.put(controller()));
  tool->setRawSourceDir(folder.filePath(QStringLiteral("raw")));
  tool->setOutputDir(subfolder(QStringLiteral("out")));
  gate.close();
  auto run = std::make_shared<QCoro::Task<>>(tool->runBatch());
  // Removal succeeds at once, but the object has to outlive it: the suspended run still uses its
  // members.
  ASSERT_TRUE(registry.remove<RawEmbeddedJpgToolController>());
  ASSERT_TRUE(tool);
  gate.open();
  runUntilDone(std::move(*run));
  EXPECT_EQ(readOutput(QStringLiteral("IMG_1.jpg")), QByteArray("jpeg of IMG_1.dng"));
  EXPECT_EQ(viewUtil.bars.at(0).content, QStringLiteral("完成：成功 1 个"));
  EXPECT_EQ(openedFolders, QStringList{target()});
  // Deletion was posted as a deferred event, so it is delivered explicitly here before the pointer
  // is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(tool);
}

TEST_F(RawEmbeddedJpgTest, IdleControllerGoesWhenRemoved) {
  ServiceRegistry registry;
  QPointer<RawEmbeddedJpgToolController> tool(registry.put(controller()));
  ASSERT_TRUE(registry.remove<RawEmbeddedJpgToolController>());
  // With no run to wait for, the controller is gone as soon as remove returns, without any event
  // being delivered.
  EXPECT_FALSE(tool);
}

TEST_F(RawEmbeddedJpgTest, CancelOutsideARunDoesNothing) {
  auto tool = controller();
  tool->requestCancel();
  // Outside a run neither the flag nor the status text may change.
  EXPECT_FALSE(tool->cancelled());
  EXPECT_TRUE(tool->statusText().isEmpty());
}

// A file system whose folder creation or file writes fail, as a read-only output folder makes them.
class RefusingFileSystem final : public AppFileSystem {
 public:
  // With both flags off, calls go through to the real file system; a test turns on just the one
  // refusal it needs.
  bool refuseFolders = false;
  bool refuseWrites = false;
  AppFsResult<void> createDirectories(const QString& path) override {
    // The error carries the path, which is how the target folder gets into the message the user
    // sees.
    if (refuseFolders) return std::unexpected(AppFsError{"创建目录", path, std::make_error_code(std::errc::read_only_file_system)});
    return AppFileSystem::createDirectories(path);
  }
  AppFsResult<void> writeFileSynced(const QString& path, const QByteArray& bytes) override {
    if (refuseWrites) return std::unexpected(AppFsError{"写入", path, std::make_error_code(std::errc::no_space_on_device)});
    return AppFileSystem::writeFileSynced(path, bytes);
  }
};

TEST_F(RawEmbeddedJpgTest, TargetFolderThatCannotBeMadeEndsTheRunWithAnError) {
  touch(QStringLiteral("raw/IMG_1.dng"));
  RefusingFileSystem fileSystem;
  fileSystem.refuseFolders = true;
  // Declared after fileSystem, so it is destroyed first and the refusing object is not left
  // installed once it is gone.
  ScopedAppFileSystem installed(fileSystem);
  auto tool = controller();
  tool->setRawSourceDir(folder.filePath(QStringLiteral("raw")));
  tool->setOutputDir(subfolder(QStringLiteral("out")));
  runUntilDone(tool->runBatch());
  // Neither count can be negative, so a sum of 0 proves that no extraction was begun.
  EXPECT_EQ(inFlight + maxInFlight, 0);
  EXPECT_FALSE(tool->running());
  EXPECT_FALSE(tool->busy());
  ASSERT_EQ(viewUtil.bars.size(), 1u);
  EXPECT_EQ(viewUtil.bars[0].severity, InfoBarSeverity::Error);
  EXPECT_EQ(viewUtil.bars[0].title, QStringLiteral("错误"));
  EXPECT_TRUE(viewUtil.bars[0].content.contains(target())) << viewUtil.bars[0].content.toStdString();
  const QList<RecordedTrackEvent> finish = telemetry.named(QStringLiteral("raw_embedded_jpg_task_finish"));
  // A run that breaks off early still records exactly one finish event, with result 0.
  ASSERT_EQ(finish.size(), 1);
  EXPECT_EQ(finish[0].fields.result, 0);
  EXPECT_TRUE(openedFolders.isEmpty());
}

TEST_F(RawEmbeddedJpgTest, FailedWriteCountsAsAFailure) {
  touch(QStringLiteral("raw/IMG_1.dng"));
  touch(QStringLiteral("raw/IMG_2.dng"));
  RefusingFileSystem fileSystem;
  fileSystem.refuseWrites = true;
  ScopedAppFileSystem installed(fileSystem);
  auto tool = controller();
  tool->setRawSourceDir(folder.filePath(QStringLiteral("raw")));
  tool->setOutputDir(subfolder(QStringLiteral("out")));
  runUntilDone(tool->runBatch());
  EXPECT_EQ(tool->successCount(), 0);
  // A refused write costs only its own file: the second file is still tried, and the run ends with
  // the normal summary, unlike a target folder that can't be made.
  EXPECT_EQ(tool->failCount(), 2);
  EXPECT_EQ(viewUtil.bars.at(0).title, QStringLiteral("完成：成功 0，失败 2"));
  // The target folder itself was made, so it is opened although nothing was written to it.
  EXPECT_EQ(openedFolders, QStringList{target()});
}

}  // namespace
}  // namespace test_support
