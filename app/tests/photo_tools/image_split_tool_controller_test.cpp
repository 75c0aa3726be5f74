// The image split's state and export against doubles: loads (kept photo on failure), guides reset by a
// settings change, the export's checks and their order (a split too large refused before the folder is
// asked), the pieces written under their numbered names, failures, and a run whose controller went away.
#include <QImage>
#include <gtest/gtest.h>

#include "photo_tools/controller/image_split_tool_controller.h"
#include "pt_fixture.h"
#include "run_until_done.h"
#include "utils/app_file_system.h"

namespace test_support {
namespace {

// Lets the first write through to the real file system and refuses each later one with a full-disk
// error. That leaves exactly one piece on disk, which is what a run that breaks halfway has to
// look like.
class WriteFailsFileSystem final : public AppFileSystem {
 public:
  AppFsResult<void> replaceFile(const QString& path, const QByteArray& bytes) override {
    // The counter goes up before it is compared, so the first call sees 1 and passes. Refused
    // calls are counted as well.
    if (++writes > 1) return std::unexpected(AppFsError{QStringLiteral("replace"), path, std::make_error_code(std::errc::no_space_on_device)});
    return AppFileSystem::replaceFile(path, bytes);
  }
  int writes = 0;
};

class ImageSplitToolTest : public PtToolTest {
 protected:
  // A PNG whose columns carry their index in red, so each piece shows where it was cut.
  QString photo(const QString& name, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    // Red rises by 20 per column, so column 6 has 120. Column 13 wraps round to 4, hardly
    // different from column 0 after JPEG compression, so a test that reads a column back from its
    // colour needs a narrow photo.
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb(x * 20 % 256, y * 40 % 256, 0));
    const QString path = folder.filePath(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
  }

  // Runs the load to its end before handing the controller over. The outcome is not checked here:
  // a file that cannot be decoded still gives back a controller, just one without a photo.
  std::unique_ptr<PtImageSplitToolController> loaded(const QString& path) {
    auto tool = std::make_unique<PtImageSplitToolController>(env());
    runUntilDone(tool->loadPath(path));
    return tool;
  }

  // QDir sorts by name unless told otherwise, and the numbers in the names have leading zeros, so
  // the list is in piece order. The widths below rely on that.
  QStringList written() const { return QDir(folder.filePath(QStringLiteral("out"))).entryList(QDir::Files); }

  QList<int> writtenWidths() const {
    QList<int> widths;
    for (const QString& name : written()) widths.append(QImage(folder.filePath(QStringLiteral("out/") + name)).width());
    return widths;
  }
};

TEST_F(ImageSplitToolTest, UndecodableFileKeepsThePhotoShown) {
  auto tool = loaded(photo(QStringLiteral("a.png"), {10, 4}));
  runUntilDone(tool->loadPath(touch(QStringLiteral("b.jpg"), "garbage")));
  EXPECT_EQ(barTexts(), QStringList{QStringLiteral("无法解码该图片")});
  EXPECT_EQ(tool->imagePath(), folder.filePath(QStringLiteral("a.png")));
  EXPECT_EQ(tool->imageSize(), QSize(10, 4));
}

TEST_F(ImageSplitToolTest, SettingsChangeBringsDraggedGuidesBack) {
  auto tool = loaded(photo(QStringLiteral("a.png"), {100, 10}));
  tool->dragGuide(true, 0, 0.1);
  EXPECT_NEAR(tool->effectiveLines().vertical.at(0), 0.35, 1e-12);
  // The value does not change and the line count stays at three, so the count comparison in
  // splitEffectiveLines would keep the dragged line. The controller has to drop the guides itself
  // on each settings change.
  tool->changeSettings([](PtSplitSettings& s) { s.equalCount = 4; });  // the same number of lines
  EXPECT_EQ(tool->effectiveLines(), tool->computedLines());
  tool->dragGuide(true, 0, 0.1);
  // The kind is still Equal, so the 7 cuts nothing and the centres stay those of four equal
  // strips. Entering it drops the dragged guides all the same.
  tool->setPrecisePxText(QStringLiteral("7"));
  EXPECT_EQ(tool->effectiveLines(), tool->computedLines());
  EXPECT_EQ(tool->stripCentres(), (std::vector<double>{0.125, 0.375, 0.625, 0.875}));
}

struct SplitCheckCase {
  const char* name;
  bool photo;
  PtSplitKind kind;
  const char* entry;
  const char* message;
};

class ImageSplitCheckTest : public ImageSplitToolTest, public testing::WithParamInterface<SplitCheckCase> {};

TEST_P(ImageSplitCheckTest, RefusedBeforeTheFolderIsAsked) {
  const SplitCheckCase& c = GetParam();
  // The photo is 20000 columns wide so that an entry of 1 asks for 20,000 pieces, beyond what an
  // export takes. The case without a photo uses a controller that never loaded anything.
  auto tool = c.photo ? loaded(photo(QStringLiteral("a.png"), {20000, 1})) : std::make_unique<PtImageSplitToolController>(env());
  tool->changeSettings([&](PtSplitSettings& s) { s.splitKind = c.kind; });
  tool->setPrecisePxText(QString::fromUtf8(c.entry));
  // The folder answer is ready in advance, so a run that got past the checks would have somewhere
  // to write. No telemetry and an empty folder then show that it was refused.
  pickedFolder = subfolder(QStringLiteral("out"));
  runUntilDone(tool->exportPieces());
  // Exactly one message is expected: the first check that fails ends the export.
  EXPECT_EQ(barTexts(), QStringList{QString::fromUtf8(c.message)});
  EXPECT_TRUE(telemetry.events.isEmpty());
  EXPECT_TRUE(written().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Checks, ImageSplitCheckTest,
    testing::Values(SplitCheckCase{"no_photo", false, PtSplitKind::Equal, "", "请先打开一张图片"},
                    SplitCheckCase{"blank_entry", true, PtSplitKind::Precise, "  ", "请输入像素/张"},
                    SplitCheckCase{"letters", true, PtSplitKind::Precise, "abc", "像素值须为正整数"},
                    SplitCheckCase{"hexadecimal", true, PtSplitKind::Precise, "0x10", "像素值须为正整数"},
                    SplitCheckCase{"more_than_ten_thousand_pieces", true, PtSplitKind::Precise, "1", "当前设置无法分割"}),
    [](const testing::TestParamInfo<SplitCheckCase>& info) { return std::string(info.param.name); });

TEST_F(ImageSplitToolTest, PiecesAreWrittenUnderNumberedNamesReplacingOldOnes) {
  auto tool = loaded(photo(QStringLiteral("IMG_0001.png"), {10, 4}));
  tool->changeSettings([](PtSplitSettings& s) { s.equalCount = 3; });
  pickedFolder = subfolder(QStringLiteral("out"));
  // An old file already has the second piece's name. Three names in the folder and a width of 3
  // for the second file show that it was replaced, not kept and not written beside under another
  // name.
  touch(QStringLiteral("out/IMG_0001_split_002.jpg"), "old");
  runUntilDone(tool->exportPieces());
  EXPECT_EQ(written(), (QStringList{QStringLiteral("IMG_0001_split_001.jpg"), QStringLiteral("IMG_0001_split_002.jpg"),
                                    QStringLiteral("IMG_0001_split_003.jpg")}));
  EXPECT_EQ(writtenWidths(), (QList<int>{3, 3, 4}));
  const QImage third(folder.filePath(QStringLiteral("out/IMG_0001_split_003.jpg")));
  // Strips of 3, 3 and 4 put the third one's left edge at column 6, whose red is 120. The margin
  // of 8 allows for JPEG loss and is well under the 20 between neighbouring columns.
  EXPECT_NEAR(qRed(third.pixel(0, 0)), 6 * 20, 8) << "the third piece starts at column 6";
  ASSERT_EQ(viewUtil.bars.size(), 1u);
  EXPECT_EQ(viewUtil.bars[0].content, QStringLiteral("已导出 3 张"));
  EXPECT_EQ(viewUtil.bars[0].severity, InfoBarSeverity::Success);
  ASSERT_EQ(telemetry.events.size(), 2);
  EXPECT_EQ(telemetry.events[0].eventName, QStringLiteral("image_split_task_start"));
  EXPECT_EQ(telemetry.events[1].eventName, QStringLiteral("image_split_task_finish"));
  EXPECT_EQ(telemetry.events[1].moduleCode, QStringLiteral("image_split"));
  EXPECT_FALSE(tool->busy());
}

TEST_F(ImageSplitToolTest, CancelledFolderDoesNothing) {
  auto tool = loaded(photo(QStringLiteral("a.png"), {10, 4}));
  // No folder means the user cancelled the choice. The start event must therefore be sent after
  // the folder is known, or this run would leave one without a finish.
  pickedFolder = std::nullopt;
  runUntilDone(tool->exportPieces());
  EXPECT_TRUE(viewUtil.bars.empty());
  EXPECT_TRUE(telemetry.events.isEmpty());
}

TEST_F(ImageSplitToolTest, FailedWriteEndsTheRunAndKeepsEarlierPieces) {
  auto tool = loaded(photo(QStringLiteral("a.png"), {12, 4}));
  pickedFolder = subfolder(QStringLiteral("out"));
  // Declared outside the block so that it outlives the scoped object that installs it. The normal
  // file system is back in place when the block ends.
  WriteFailsFileSystem failing;
  {
    ScopedAppFileSystem installed(failing);
    runUntilDone(tool->exportPieces());
  }
  // Twelve columns in the default four strips make four writes. The second fails, the run stops
  // there, and the first piece is not removed again.
  EXPECT_EQ(written(), QStringList{QStringLiteral("a_split_001.jpg")});
  ASSERT_EQ(viewUtil.bars.size(), 1u);
  EXPECT_TRUE(viewUtil.bars[0].title.startsWith(QStringLiteral("导出失败: "))) << viewUtil.bars[0].title.toStdString();
  EXPECT_TRUE(telemetry.named(QStringLiteral("image_split_task_finish")).isEmpty());
  EXPECT_FALSE(tool->busy());
}

TEST_F(ImageSplitToolTest, RunOutlivesItsClosedDialog) {
  auto tool = loaded(photo(QStringLiteral("a.png"), {10, 4}));
  tool->changeSettings([](PtSplitSettings& s) { s.axisMode = PtSplitAxisMode::Grid; s.gridRows = 2; s.gridCols = 3; });
  pickedFolder = subfolder(QStringLiteral("out"));
  // A QCoro task starts running when it is called and returns at its first wait, so the controller
  // is already busy on the next line. If it were not, destroying it would prove nothing about a
  // run in progress.
  QCoro::Task<> run = tool->exportPieces();
  ASSERT_TRUE(tool->busy());
  // The controller goes while the run is waiting. From here the run has to live on what it holds
  // itself, and its message still has to reach the fixture's view.
  tool.reset();
  runUntilDone(std::move(run));
  EXPECT_EQ(written().size(), 6);
  EXPECT_EQ(barTexts(), QStringList{QStringLiteral("已导出 6 张")});
}

}  // namespace
}  // namespace test_support
