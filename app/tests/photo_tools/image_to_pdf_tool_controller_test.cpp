// The images-to-PDF controller: the list without repeats, the sort rules as a table over a status double,
// the settings' ranges, the output choice and an export against a double of the engine's progress stream.
#include <QJsonObject>
#include <gtest/gtest.h>

#include <stdexcept>

#include "photo_tools/controller/image_to_pdf_tool_controller.h"
#include "photo_tools/controller/pt_pdf_sort.h"
#include "pt_fixture.h"
#include "run_until_done.h"

namespace test_support {
namespace {

// Checks how the images-to-PDF controller keeps, sorts and exports its list, with doubles in place
// of the engine. Fixed statuses from `statusOf` feed both the sort table and the controllers the
// fixture builds, so their sorting does not hang on real file times. An export goes from
// `runExport` through the fixture's choosers to a coroutine that stores its arguments, replays
// `progressItems`, advances the clock and then returns or throws. Tests therefore set the chooser
// answers, `progressItems` and `failure` before the run, and must also set `made` when there is
// progress to replay.
QDateTime at(int minute) { return QDateTime(QDate(2026, 1, 1), QTime(8, minute), Qt::UTC); }

// Import order a, B, c, d: the values each key reads, with gaps where a file's status is unreadable.
PtFileStatus statusOf(const QString& path) {
  // Values stand in the order change time, modified time, size; a.png and c.JPEG share a change
  // time, B.jpg and d.jpg a size, so both keys have a tie to settle.
  if (path == "/p/a.png") return {at(5), at(1), 300};
  if (path == "/p/B.jpg") return {at(1), std::nullopt, 100};
  if (path == "/p/c.JPEG") return {at(5), at(3), std::nullopt};
  // Every other path lands here too, so the temporary files of the controller tests all share one
  // status.
  return {std::nullopt, at(2), 100};  // "/p/d.jpg"
}

struct SortCase {
  const char* name;
  PtPdfSortKey key;
  bool ascending;
  QStringList expected;
};

class PtPdfSortTest : public testing::TestWithParam<SortCase> {};

TEST_P(PtPdfSortTest, OrdersByKeyWithImportOrderTiesAndNegatedDescending) {
  const SortCase& c = GetParam();
  const QStringList imported{"/p/a.png", "/p/B.jpg", "/p/c.JPEG", "/p/d.jpg"};
  // Here d.jpg stands before B.jpg, yet the Size row, where both have 100 bytes, expects B.jpg
  // first: ties must be settled by `imported`, and a stable sort of this list alone would fail.
  QStringList files{"/p/d.jpg", "/p/c.JPEG", "/p/a.png", "/p/B.jpg"};  // some earlier order
  ptSortPdfFiles(files, imported, c.key, c.ascending, statusOf);
  EXPECT_EQ(files, c.expected);
}

// Descending rows are the exact reverse of their ascending ones, ties included: Size gives c, B,
// d, a and SizeDown a, d, B, c, so equal files come out in reversed import order. A missing value
// counts as lowest, hence last when descending. NameIgnoresCase would start with B.jpg if case
// counted, since capitals sort before small letters.
INSTANTIATE_TEST_SUITE_P(
    Keys, PtPdfSortTest,
    testing::Values(
        SortCase{"Import", PtPdfSortKey::ImportOrder, true, {"/p/a.png", "/p/B.jpg", "/p/c.JPEG", "/p/d.jpg"}},
        SortCase{"ImportDown", PtPdfSortKey::ImportOrder, false, {"/p/d.jpg", "/p/c.JPEG", "/p/B.jpg", "/p/a.png"}},
        SortCase{"NameIgnoresCase", PtPdfSortKey::FileName, true, {"/p/a.png", "/p/B.jpg", "/p/c.JPEG", "/p/d.jpg"}},
        // d is absent and comes first; a and c tie and keep their import order.
        SortCase{"Changed", PtPdfSortKey::ChangeTime, true, {"/p/d.jpg", "/p/B.jpg", "/p/a.png", "/p/c.JPEG"}},
        SortCase{"ChangedDown", PtPdfSortKey::ChangeTime, false, {"/p/c.JPEG", "/p/a.png", "/p/B.jpg", "/p/d.jpg"}},
        SortCase{"Modified", PtPdfSortKey::ModifiedTime, true, {"/p/B.jpg", "/p/a.png", "/p/d.jpg", "/p/c.JPEG"}},
        SortCase{"Size", PtPdfSortKey::Size, true, {"/p/c.JPEG", "/p/B.jpg", "/p/d.jpg", "/p/a.png"}},
        SortCase{"SizeDown", PtPdfSortKey::Size, false, {"/p/a.png", "/p/d.jpg", "/p/B.jpg", "/p/c.JPEG"}},
        SortCase{"Extension", PtPdfSortKey::Extension, true, {"/p/c.JPEG", "/p/B.jpg", "/p/d.jpg", "/p/a.png"}}),
    [](const testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

TEST(PtPdfSortFileStatus, ReadsTheFileAndNothingForAMissingOne) {
  QTemporaryDir folder;
  QFile file(folder.filePath("a.jpg"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("12345");
  // Closing flushes the buffered bytes; read earlier, the size on disk could still be 0.
  file.close();
  const PtFileStatus status = ptReadFileStatus(file.fileName());
  EXPECT_EQ(status.size, 5);
  EXPECT_TRUE(status.changed.has_value());
  EXPECT_TRUE(status.modified.has_value());
  const PtFileStatus missing = ptReadFileStatus(folder.filePath("gone.jpg"));
  // These are optionals, so the test is for presence; a size of 0 would count as present.
  EXPECT_FALSE(missing.size || missing.changed || missing.modified);
}

class ImageToPdfTest : public PtToolTest {
 protected:
  std::unique_ptr<ImageToPdfToolController> controller() {
    return std::make_unique<ImageToPdfToolController>(
        env(),
        [this](QStringList paths, QString output, bridge::ImageToPdfParams params,
               PtPdfProgress onProgress) -> QCoro::Task<> {
          exportedPaths = paths;
          exportedTo = output;
          exportedParams = params;
          for (const bridge::ClusterProgress& item : progressItems) {
            onProgress(item);
            // Sampled inside the run because the controller clears progress and status once the
            // export ends; `made` is dereferenced here, so it has to be set if there is any item.
            seenProgress.push_back(made->progress());
            seenStatus.append(made->statusText());
          }
          // Time moves before the possible throw, so a failed export also lasts 70 ms in its
          // finish event.
          clock->advanceBy(70);
          if (!failure.isEmpty()) throw std::runtime_error(failure.toStdString());
          // Keeps the lambda a coroutine: with no `co_return` or `co_await` it would be a plain
          // function that lacks a return value.
          co_return;
        },
        statusOf);
  }

  ImageToPdfToolController* made = nullptr;
  std::vector<bridge::ClusterProgress> progressItems;
  std::vector<double> seenProgress;
  QStringList seenStatus;
  QString failure;
  QStringList exportedPaths;
  QString exportedTo;
  // Stays empty until the export call runs, which lets a test tell "never called" from a call with
  // zeros.
  std::optional<bridge::ImageToPdfParams> exportedParams;
};

TEST_F(ImageToPdfTest, ListKeepsEachPathOnceInAdditionOrder) {
  auto tool = controller();
  const QString a = touch("a.jpg"), b = touch("b.PNG");
  // c.webp goes for its extension and .h.jpg as a hidden file, while b.PNG passes in capitals; the
  // second a.jpg is dropped within one call, and b.PNG when a later call repeats it.
  tool->addFiles({a, touch("c.webp"), touch(".h.jpg"), b, a});
  tool->addFiles({b});
  EXPECT_EQ(tool->files(), (QStringList{a, b}));
  EXPECT_EQ(tool->importOrder(), (QStringList{a, b}));
  tool->setSortAscending(false);
  EXPECT_EQ(tool->files(), (QStringList{b, a}));
  // The index counts in the sorted list b, a, so b goes from both lists; index 5 is past the end
  // and changes nothing.
  tool->removeAt(0);
  tool->removeAt(5);
  EXPECT_EQ(tool->files(), QStringList{a});
  EXPECT_EQ(tool->importOrder(), QStringList{a});
  tool->clearAll();
  EXPECT_TRUE(tool->files().isEmpty() && tool->importOrder().isEmpty());
}

TEST_F(ImageToPdfTest, SettingsTakeOnlyTheirRangeAndNotifyOnChange) {
  auto tool = controller();
  int notices = 0;
  QObject::connect(tool.get(), &ImageToPdfToolController::changed, [&notices] { ++notices; });
  // None of these seven calls may notify: 3, 2, -1 and 6 are out of range, and paper 0, merging
  // and ascending are already the initial values.
  tool->setPaper(3);
  tool->setPaper(0);
  tool->setOrientation(2);
  tool->setMargin(-1);
  tool->setSortKey(6);
  tool->setMergeExport(true);
  tool->setSortAscending(true);
  EXPECT_EQ(notices, 0);
  tool->setPaper(2);
  tool->setOrientation(1);
  tool->setMargin(2);
  tool->setSortKey(5);
  tool->setMergeExport(false);
  EXPECT_EQ(notices, 5);
  EXPECT_EQ(tool->paper(), 2);
  EXPECT_EQ(tool->orientation(), 1);
  EXPECT_EQ(tool->margin(), 2);
  EXPECT_EQ(tool->sortKey(), 5);
  EXPECT_FALSE(tool->mergeExport());
}

TEST(ImageToPdfPath, AppendsPdfUnlessItEndsSoInAnyCase) {
  EXPECT_EQ(ImageToPdfToolController::withPdfExtension("/o/album"), "/o/album.pdf");
  EXPECT_EQ(ImageToPdfToolController::withPdfExtension("/o/album.PDF"), "/o/album.PDF");
  EXPECT_EQ(ImageToPdfToolController::withPdfExtension("/o/album.pdf"), "/o/album.pdf");
  EXPECT_EQ(ImageToPdfToolController::withPdfExtension("/o/album.pdf.txt"), "/o/album.pdf.txt.pdf");
}

TEST_F(ImageToPdfTest, EmptyListAndCancelledChoosersStartNothing) {
  auto tool = controller();
  runUntilDone(tool->runExport());
  tool->addFiles({touch("a.jpg")});
  // Merging is on and `pickedSavePath` is empty, as after a cancelled chooser, so the run ends
  // without a bar; the next one does the same for the folder chooser.
  runUntilDone(tool->runExport());
  tool->setMergeExport(false);
  runUntilDone(tool->runExport());
  pickedFolder = folder.filePath("gone");
  runUntilDone(tool->runExport());
  EXPECT_EQ(barTexts(), (QStringList{"请先添加 JPG / PNG 图片", "输出目录不存在"}));
  EXPECT_TRUE(telemetry.events.isEmpty());
  EXPECT_FALSE(exportedParams.has_value());
}

TEST_F(ImageToPdfTest, MergedExportShowsProgressAndOpensThePdfsFolder) {
  auto tool = controller();
  made = tool.get();
  const QString a = touch("a.jpg"), b = touch("b.png");
  tool->addFiles({a, b});
  tool->setPaper(1);
  tool->setOrientation(1);
  tool->setMargin(1);
  pickedSavePath = folder.filePath("out/album");
  // The first item has to show as 50 and the second, 150, to be capped at 100.
  progressItems = {{"image_to_pdf", 0, 2, 0.5, "正在导出 1/2 " + a.toStdString()},
                   {"image_to_pdf", 1, 2, 150, "正在导出 2/2 " + b.toStdString()}};
  runUntilDone(tool->runExport());
  EXPECT_EQ(suggestedSaveName, QStringLiteral("图片合集.pdf"));
  EXPECT_EQ(pickedGroup->extensions, QStringList{"pdf"});
  EXPECT_EQ(exportedTo, folder.filePath("out/album.pdf"));
  EXPECT_EQ(exportedPaths, (QStringList{a, b}));
  // Paper, orientation and margin were each set to 1; the 0 is the export mode for one merged PDF,
  // where separate PDFs send 1.
  EXPECT_EQ(exportedParams, (bridge::ImageToPdfParams{1, 1, 1, 0}));
  EXPECT_EQ(seenProgress, (std::vector<double>{50.0, 100.0}));
  EXPECT_EQ(seenStatus.at(0), QStringLiteral("正在导出 1/2 ") + a);
  EXPECT_FALSE(tool->exporting());
  EXPECT_EQ(tool->progress(), 0);
  EXPECT_TRUE(tool->statusText().isEmpty());
  const RecordedTrackEvent start = telemetry.named("image_to_pdf_task_start").at(0);
  EXPECT_EQ(start.moduleCode, QStringLiteral("image_to_pdf"));
  EXPECT_EQ(start.fields.eventProps, (QJsonObject{{"photo_count", 2}, {"merge", true}}));
  const RecordedTrackEvent finish = telemetry.named("image_to_pdf_task_finish").at(0);
  EXPECT_EQ(finish.fields.result, 1);
  EXPECT_EQ(finish.fields.durationMs, 70);
  EXPECT_EQ(finish.fields.eventProps, (QJsonObject{{"photo_count", 2}}));
  ASSERT_EQ(viewUtil.bars.size(), 1u);
  EXPECT_EQ(viewUtil.bars[0].severity, InfoBarSeverity::Success);
  EXPECT_EQ(viewUtil.bars[0].content, QStringLiteral("导出完成"));
  EXPECT_EQ(openedFolders, QStringList{folder.filePath("out")});
}

TEST_F(ImageToPdfTest, SeparateExportPassesTheFolder) {
  auto tool = controller();
  made = tool.get();
  tool->addFiles({touch("a.jpg")});
  tool->setMergeExport(false);
  pickedFolder = subfolder("pdfs");
  runUntilDone(tool->runExport());
  // The folder goes through as chosen, with no .pdf added, and is itself what opens afterwards,
  // not its parent.
  EXPECT_EQ(exportedTo, *pickedFolder);
  EXPECT_EQ(exportedParams->export_mode, 1u);
  EXPECT_EQ(telemetry.named("image_to_pdf_task_start").at(0).fields.eventProps,
            (QJsonObject{{"photo_count", 1}, {"merge", false}}));
  EXPECT_EQ(openedFolders, QStringList{*pickedFolder});
}

TEST_F(ImageToPdfTest, EngineFailureReportsExportFailedAndKeepsTheList) {
  auto tool = controller();
  made = tool.get();
  const QString a = touch("a.jpg");
  tool->addFiles({a});
  pickedSavePath = folder.filePath("album.pdf");
  progressItems = {{"image_to_pdf", 0, 1, 0.2, "正在导出 1/1"}};
  failure = QStringLiteral("无法解码图片 ") + a;
  runUntilDone(tool->runExport());
  ASSERT_EQ(viewUtil.bars.size(), 1u);
  EXPECT_EQ(viewUtil.bars[0].severity, InfoBarSeverity::Error);
  EXPECT_EQ(viewUtil.bars[0].title, QStringLiteral("导出失败"));
  EXPECT_EQ(viewUtil.bars[0].content, failure);
  const RecordedTrackEvent finish = telemetry.named("image_to_pdf_task_finish").at(0);
  EXPECT_EQ(finish.fields.result, 0);
  EXPECT_EQ(finish.fields.durationMs, 70);
  EXPECT_FALSE(finish.fields.eventProps.has_value());
  EXPECT_EQ(tool->files(), QStringList{a});
  EXPECT_FALSE(tool->exporting());
  EXPECT_EQ(tool->progress(), 0);
  EXPECT_TRUE(openedFolders.isEmpty());
}

}  // namespace
}  // namespace test_support
