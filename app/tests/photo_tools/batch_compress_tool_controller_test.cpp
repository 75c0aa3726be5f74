// The batch compression controller: field validation and its messages, the list's filter, and runs against a
// double of the engine call (arguments, status lines, counts, telemetry, summary and the folder opened).
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "photo_tools/controller/batch_compress_tool_controller.h"
#include "photo_tools/data/pt_shrink_estimate.h"
#include "pt_fixture.h"
#include "run_until_done.h"

namespace test_support {
namespace {

// The six arguments of one engine call, in the order the controller passes them.
struct CompressCall {
  QString input;
  QString outputDir;
  uint32_t maxLongEdge;
  uint32_t minLongEdge;
  uint8_t quality;
  uint64_t targetBytes;
};

// Builds an engine answer with fixed sizes, 2048 bytes in and 1024 out, so that the expected
// summaries are easy to work out. A failed answer has no output path and no output size. Success
// and a met target are separate, since a photo may be compressed and still miss its target.
bridge::BatchCompressResult compressed(bool ok, bool targetMet, const QString& input, const char* message = "") {
  bridge::BatchCompressResult result;
  result.success = ok;
  result.target_met = targetMet;
  result.input_path = input.toStdString();
  if (ok) result.output_path = input.toStdString() + ".out";
  result.input_bytes = 2048;
  if (ok) result.output_bytes = 1024;
  result.message = message;
  return result;
}

// Base of the controller tests. It records the engine calls and the status line shown during each
// one, while the reply comes from a function that a test can replace.
class BatchCompressTest : public PtToolTest {
 protected:
  // Answers each call with `answer`, after 40 ms of the test's clock.
  std::unique_ptr<BatchCompressToolController> controller() {
    auto made = std::make_unique<BatchCompressToolController>(
        env(), [this](QString input, QString outputDir, uint32_t maxEdge, uint32_t minEdge, uint8_t quality,
                      uint64_t target) -> QCoro::Task<bridge::BatchCompressResult> {
          calls.push_back({input, outputDir, maxEdge, minEdge, quality, target});
          // The status is read while the call is in progress, which shows that the controller
          // names the photo before asking the engine. made_ is set by then, because calls come
          // from a run, after construction.
          statusDuringCall.append(made_->statusText());
          // Time moves by the test's clock alone, so durations are exact: 40 ms per photo.
          clock->advanceBy(40);
          // An exception thrown by the replaced function leaves through this task, and so reaches
          // the controller as a failed engine call.
          co_return answer(input);
        });
    made_ = made.get();
    return made;
  }

  // Unless a test replaces it, each photo succeeds and meets its target.
  std::function<bridge::BatchCompressResult(const QString&)> answer = [](const QString& input) {
    return compressed(true, true, input);
  };
  std::vector<CompressCall> calls;
  QStringList statusDuringCall;
  // Not owned; it points to the controller made last, so a test should work with one at a time.
  BatchCompressToolController* made_ = nullptr;
};

// One row of the validation table. With a message, the expected numbers are not compared, and
// their zeros mean nothing.
struct FieldCase {
  const char* name;
  int mode;
  const char* longEdge;
  const char* targetSize;
  int unit;
  const char* message;  // nullptr: valid
  int maxLongEdge;
  int targetSizeKb;
};

class BatchCompressFieldTest : public BatchCompressTest, public testing::WithParamInterface<FieldCase> {};

// Both texts are set in each case, so a bad value in the field of the other mode would show up as
// an unexpected message.
TEST_P(BatchCompressFieldTest, ValidatesOnlyTheFieldOfTheMode) {
  const FieldCase& c = GetParam();
  auto tool = controller();
  tool->setCompressMode(c.mode);
  tool->setTargetSizeUnit(c.unit);
  tool->setLongEdgeText(QString::fromUtf8(c.longEdge));
  tool->setTargetSizeText(QString::fromUtf8(c.targetSize));
  const bool valid = tool->validateAndSyncFields();
  EXPECT_EQ(valid, c.message == nullptr);
  if (c.message) {
    EXPECT_EQ(barTexts(), QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(viewUtil.bars.front().severity, InfoBarSeverity::Error);
    // A refused field ends the case here; the synced numbers are checked for valid input alone.
    return;
  }
  EXPECT_TRUE(viewUtil.bars.empty());
  EXPECT_EQ(tool->maxLongEdge(), c.maxLongEdge);
  EXPECT_EQ(tool->targetSizeKb(), c.targetSizeKb);
}

// Surrounding spaces are dropped, and blank text counts as empty, with a message different from
// the one for zero or for text such as "12a". Values that are too large are lowered without a
// message: an edge of 50000 becomes 32000, and 999999 in the larger unit becomes 1048576 KB. In
// that unit 2 becomes 2 × 1024 = 2048 KB. The rows whose names contain "Ignores" put a zero in the
// other mode's field and must still pass.
INSTANTIATE_TEST_SUITE_P(
    Fields, BatchCompressFieldTest,
    testing::Values(FieldCase{"EmptyEdge", 0, "", "", 0, "按尺寸模式下，长边需要填写", 0, 0},
                    FieldCase{"BlankEdge", 0, "  ", "", 0, "按尺寸模式下，长边需要填写", 0, 0},
                    FieldCase{"ZeroEdge", 0, "0", "", 0, "最大边必须大于 0", 0, 0},
                    FieldCase{"ZerosEdge", 0, "000", "", 0, "最大边必须大于 0", 0, 0},
                    FieldCase{"TextEdge", 0, "12a", "", 0, "最大边必须大于 0", 0, 0},
                    FieldCase{"HugeEdge", 0, "50000", "", 0, nullptr, 32000, 0},
                    FieldCase{"TrimmedEdge", 0, " 1200 ", "", 0, nullptr, 1200, 0},
                    FieldCase{"SizeModeIgnoresTarget", 0, "800", "0", 1, nullptr, 800, 0},
                    FieldCase{"EmptyTarget", 1, "", "", 0, "按体积模式下，需要填写目标体积", 0, 0},
                    FieldCase{"ZeroTarget", 1, "", "0", 0, "目标体积必须大于 0", 0, 0},
                    FieldCase{"HugeTargetInM", 1, "", "999999", 1, nullptr, 0, 1048576},
                    FieldCase{"TargetInM", 1, "", "2", 1, nullptr, 0, 2048},
                    FieldCase{"TargetModeIgnoresEdge", 1, "0", "500", 0, nullptr, 0, 500}),
    [](const testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

// The first run has two problems, a zero edge and no photos, and reports just the edge. With the
// edge corrected, the second run gets as far as the photos. Refused runs send no telemetry, not
// even a start event.
TEST_F(BatchCompressTest, FieldMessageComesBeforeTheMissingPhotos) {
  auto tool = controller();
  tool->setLongEdgeText(QStringLiteral("0"));
  runUntilDone(tool->runBatch());
  tool->setLongEdgeText(QStringLiteral("1000"));
  runUntilDone(tool->runBatch());
  EXPECT_EQ(barTexts(), (QStringList{QStringLiteral("最大边必须大于 0"), QStringLiteral("请先添加 JPG / PNG 图片")}));
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(telemetry.events.isEmpty());
}

TEST_F(BatchCompressTest, OutputFolderMustBeChosenAndExist) {
  auto tool = controller();
  tool->setLongEdgeText(QStringLiteral("1000"));
  tool->addFiles({touch(QStringLiteral("a.jpg"))});
  runUntilDone(tool->runBatch());
  // A path inside the sandbox that was never created, to tell a missing folder from one not
  // chosen.
  tool->setOutputDir(folder.filePath(QStringLiteral("gone")));
  runUntilDone(tool->runBatch());
  EXPECT_EQ(barTexts(), (QStringList{QStringLiteral("请选择输出目录"), QStringLiteral("输出目录不存在")}));
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(tool->running());
}

TEST_F(BatchCompressTest, QualityIsClampedAndStartsAtNinety) {
  auto tool = controller();
  EXPECT_EQ(tool->quality(), 90);
  tool->setQuality(150);
  EXPECT_EQ(tool->quality(), 100);
  tool->setQuality(0);
  EXPECT_EQ(tool->quality(), 1);
}

// The first three calls change nothing: 2 and -1 are out of range, and mode 0 is already set. They
// must not send a notice, so just the two real changes are counted.
TEST_F(BatchCompressTest, ModeAndUnitTakeOnlyZeroOrOne) {
  auto tool = controller();
  int notices = 0;
  QObject::connect(tool.get(), &BatchCompressToolController::changed, [&notices] { ++notices; });
  tool->setCompressMode(2);
  tool->setCompressMode(0);
  tool->setTargetSizeUnit(-1);
  EXPECT_EQ(notices, 0);
  tool->setCompressMode(1);
  tool->setTargetSizeUnit(1);
  EXPECT_EQ(tool->compressMode(), 1);
  EXPECT_EQ(tool->targetSizeUnit(), 1);
  EXPECT_EQ(notices, 2);
}

TEST_F(BatchCompressTest, ListTakesJpegAndPngInOrderTwiceIfGiven) {
  auto tool = controller();
  const QString upper = touch(QStringLiteral("A.JPG"));
  const QString png = touch(QStringLiteral("b.png"));
  // Mixes what the filter must drop, namely another extension, a hidden file, a folder and a file
  // below a hidden folder, with what it keeps. The extension check ignores case, and a path given
  // twice is listed twice.
  tool->addFiles({upper, touch(QStringLiteral("c.gif")), touch(QStringLiteral(".hidden.jpg")),
                  subfolder(QStringLiteral("dir")), touch(QStringLiteral(".cache/d.jpg")), png, upper});
  EXPECT_EQ(tool->files(), (QStringList{upper, png, upper}));
  // With three entries the valid positions are 0 to 2, so 3 and -1 are ignored. Removing position
  // 0 takes out the first copy of the repeated path and leaves the second.
  tool->removeAt(3);
  tool->removeAt(-1);
  tool->removeAt(0);
  EXPECT_EQ(tool->files(), (QStringList{png, upper}));
}

TEST_F(BatchCompressTest, PickersFillTheListAndTheFolder) {
  auto tool = controller();
  pickedFiles = {touch(QStringLiteral("a.jpeg"))};
  runUntilDone(tool->pickImages());
  EXPECT_EQ(tool->files(), pickedFiles);
  ASSERT_TRUE(pickedGroup.has_value());
  EXPECT_EQ(pickedGroup->extensions, (QStringList{"jpg", "jpeg", "png"}));
  pickedFolder = folder.path();
  runUntilDone(tool->pickOutputDirectory());
  // An empty answer stands for a cancelled picker; the folder chosen before must stay.
  pickedFolder.reset();
  runUntilDone(tool->pickOutputDirectory());
  EXPECT_EQ(tool->outputDir(), folder.path());
}

TEST_F(BatchCompressTest, RunCompressesEachPhotoInOrderAndReports) {
  auto tool = controller();
  const QString out = subfolder(QStringLiteral("out"));
  const QString a = touch(QStringLiteral("in/a.jpg"));
  const QString b = touch(QStringLiteral("in/b.png"));
  tool->addFiles({a, b});
  tool->setOutputDir(out);
  tool->setLongEdgeText(QStringLiteral("1600"));
  tool->setQuality(75);
  std::vector<double> progress;
  // Samples the progress at each change notice, so values in the middle of the run can be checked
  // after it has ended.
  QObject::connect(tool.get(), &BatchCompressToolController::changed, [&] { progress.push_back(tool->progress()); });
  runUntilDone(tool->runBatch());

  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].input, a);
  EXPECT_EQ(calls[1].input, b);
  for (const CompressCall& call : calls) {
    EXPECT_EQ(call.outputDir, out);
    EXPECT_EQ(call.maxLongEdge, 1600u);
    // No lower limit is passed in this run, and the target size is 0 as well, because the run goes
    // by long edge.
    EXPECT_EQ(call.minLongEdge, 0u);
    EXPECT_EQ(call.quality, 75);
    EXPECT_EQ(call.targetBytes, 0u);
  }
  EXPECT_EQ(statusDuringCall, (QStringList{QStringLiteral("正在处理：a.jpg"), QStringLiteral("正在处理：b.png")}));
  EXPECT_EQ(tool->statusText(), QStringLiteral("第 2 张完成：b.png（成功，2.0 KB → 1.0 KB）"));
  EXPECT_DOUBLE_EQ(progress.back(), 100.0);
  // One of two photos done is 50 percent, and that step must have been announced, not just the
  // final 100.
  EXPECT_NE(std::find(progress.begin(), progress.end(), 50.0), progress.end());
  EXPECT_FALSE(tool->running());
  EXPECT_TRUE(tool->currentFileName().isEmpty());
  EXPECT_EQ(tool->successCount(), 2);

  ASSERT_EQ(telemetry.named(QStringLiteral("batch_compress_task_start")).size(), 1);
  const RecordedTrackEvent start = telemetry.named(QStringLiteral("batch_compress_task_start")).front();
  EXPECT_EQ(start.moduleCode, QStringLiteral("batch_compress"));
  EXPECT_EQ(start.fields.eventProps, (QJsonObject{{"photo_count", 2}}));
  const RecordedTrackEvent finish = telemetry.named(QStringLiteral("batch_compress_task_finish")).front();
  EXPECT_EQ(finish.fields.result, 1);
  // Two calls at 40 ms each on the test's clock.
  EXPECT_EQ(finish.fields.durationMs, 80);
  EXPECT_EQ(finish.fields.eventProps, (QJsonObject{{"input_count", 2}, {"success_count", 2}, {"fail_count", 0}}));
  ASSERT_EQ(viewUtil.bars.size(), 1u);
  EXPECT_EQ(viewUtil.bars[0].severity, InfoBarSeverity::Success);
  // The totals cover both photos: 2 × 2048 bytes is 4.0 KB and 2 × 1024 bytes is 2.0 KB.
  EXPECT_EQ(viewUtil.bars[0].content, QStringLiteral("完成：成功 2 张，共 4.0 KB → 2.0 KB"));
  EXPECT_EQ(openedFolders, QStringList{out});
}

// The answer reports success with the target missed, and the photo still counts as done, with the
// usual status text. The edge limit is passed as 0, and the typed 300 KB goes to the engine as 300
// × 1024 = 307,200 bytes.
TEST_F(BatchCompressTest, TargetModePassesBytesAndUnmetTargetStillSucceeds) {
  auto tool = controller();
  answer = [](const QString& input) {
    return compressed(true, false, input);
  };
  tool->addFiles({touch(QStringLiteral("a.jpg"))});
  tool->setOutputDir(folder.path());
  tool->setCompressMode(1);
  tool->setTargetSizeText(QStringLiteral("300"));
  runUntilDone(tool->runBatch());
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].maxLongEdge, 0u);
  EXPECT_EQ(calls[0].targetBytes, 300u * 1024u);
  EXPECT_EQ(tool->statusText(), QStringLiteral("第 1 张完成：a.jpg（成功，2.0 KB → 1.0 KB）"));
  EXPECT_EQ(tool->successCount(), 1);
}

// A run to a size that a noisy PNG could meet only as a thumbnail asks first, naming that photo and the size it
// would come to; "返回修改" runs nothing, "仍然压缩" runs every photo. A run by long edge, or to a size every
// photo meets, asks nothing.
TEST_F(BatchCompressTest, ATargetMetOnlyByShrinkingFarIsAskedAboutBeforeTheRun) {
  // The pixels follow a fixed formula, so the picture is the same on each run, yet it varies too
  // much to compress well as a PNG. That makes it far larger than the 20 KB target.
  QImage noise(800, 600, QImage::Format_RGB32);
  for (int y = 0; y < noise.height(); ++y)
    for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, qRgb((x * 73 + y * 151) % 256, (x * y) % 256, (x ^ y) % 256));
  const QString noisy = folder.filePath(QStringLiteral("noisy.png"));
  ASSERT_TRUE(noise.save(noisy));
  const QString plain = photo(QStringLiteral("plain.jpg"), {800, 600});
  QStringList asked;
  // Captured by reference, so the later part of the test can change the answer without setting a
  // new question.
  bool goOn = false;
  auto tool = controller();
  tool->setFarShrinkQuestion([&](QString title, QString content) -> QCoro::Task<bool> {
    // Title and content are joined into one string so that a single comparison covers both.
    asked << title + QLatin1Char('|') + content;
    co_return goOn;
  });
  tool->addFiles({noisy, plain});
  tool->setOutputDir(folder.path());
  tool->setCompressMode(1);
  tool->setTargetSizeText(QStringLiteral("20"));
  // The expected text is built with the estimate made from the saved file's real size, so it
  // doesn't depend on how well the PNG encoder does. An empty estimate would mean that no question
  // is due, and the test would have nothing to check.
  const std::optional<QSize> shrunk = ptFarShrinkEstimate({800, 600}, QFileInfo(noisy).size(), true, 20 * 1024);
  ASSERT_TRUE(shrunk) << QFileInfo(noisy).size();

  runUntilDone(tool->runBatch());
  ASSERT_EQ(asked.size(), 1);
  // The list names the noisy PNG alone; the plain JPEG of the same dimensions must not appear.
  EXPECT_EQ(asked[0], QStringLiteral("部分照片将被大幅缩小|要压到 20 KB 以内，以下照片的长宽需缩小到原来的一半以下：\n") +
                          ptFarShrinkLine(QStringLiteral("noisy.png"), {800, 600}, *shrunk) +
                          QStringLiteral("\n\n仍要按此体积压缩吗？"));
  // Declining happens before the first engine call, and the controller must be ready for another
  // run.
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(tool->running());

  goOn = true;
  runUntilDone(tool->runBatch());
  // The question comes again on the second run, as an earlier answer is not remembered. This time
  // both photos are compressed, including the one that needed no question.
  EXPECT_EQ(asked.size(), 2);
  EXPECT_EQ(calls.size(), 2u);

  // Neither run may ask. The first goes by long edge, where no target applies. The second allows
  // 4096 KB, or 4,194,304 bytes, which is more than even the raw pixels take: 800 × 600 × 3 =
  // 1,440,000 bytes.
  for (const auto& [mode, text] : {std::pair{0, "1600"}, std::pair{1, "4096"}}) {
    // Calls are counted per run, while the questions keep adding up, so a count still at 2 shows
    // that nothing new was asked.
    calls.clear();
    tool->setCompressMode(mode);
    (mode == 0 ? tool->setLongEdgeText(QString::fromLatin1(text)) : tool->setTargetSizeText(QString::fromLatin1(text)));
    runUntilDone(tool->runBatch());
    EXPECT_EQ(asked.size(), 2) << mode;
    EXPECT_EQ(calls.size(), 2u) << mode;
  }
}

TEST_F(BatchCompressTest, RefusalsAndCallErrorsCountAsFailuresWithTheLastReason) {
  auto tool = controller();
  // Covers both ways to fail: bad.png throws from the call, and refused.jpg comes back as an
  // unsuccessful result. Neither may stop the run, so good.jpg in between is still compressed.
  answer = [](const QString& input) -> bridge::BatchCompressResult {
    if (input.endsWith(QStringLiteral("bad.png"))) throw std::runtime_error("写入失败: disk full");
    if (input.endsWith(QStringLiteral("refused.jpg")))
      return compressed(false, false, input, "图片尺寸无效");
    return compressed(true, true, input);
  };
  tool->addFiles({touch(QStringLiteral("refused.jpg")), touch(QStringLiteral("good.jpg")), touch(QStringLiteral("bad.png"))});
  tool->setOutputDir(folder.path());
  tool->setLongEdgeText(QStringLiteral("100"));
  runUntilDone(tool->runBatch());
  EXPECT_EQ(tool->successCount(), 1);
  EXPECT_EQ(tool->failCount(), 2);
  // bad.png is last in the list, so its reason replaces the one from refused.jpg.
  EXPECT_EQ(tool->lastError(), QStringLiteral("写入失败: disk full"));
  EXPECT_EQ(tool->statusText(), QStringLiteral("第 3 张完成：bad.png（失败）"));
  ASSERT_EQ(viewUtil.bars.size(), 1u);
  EXPECT_EQ(viewUtil.bars[0].severity, InfoBarSeverity::Warning);
  EXPECT_EQ(viewUtil.bars[0].title, QStringLiteral("完成：成功 1，失败 2"));
  // The sizes cover good.jpg alone. The refused photo also reports 2048 input bytes, which would
  // make the first figure 4.0 KB if failures were added in.
  EXPECT_EQ(viewUtil.bars[0].content, QStringLiteral("共 2.0 KB → 1.0 KB\n写入失败: disk full"));
  EXPECT_EQ(telemetry.named(QStringLiteral("batch_compress_task_finish")).front().fields.eventProps,
            (QJsonObject{{"input_count", 3}, {"success_count", 1}, {"fail_count", 2}}));
  // A single success is enough for the output folder to be opened.
  EXPECT_EQ(openedFolders, QStringList{folder.path()});
}

TEST_F(BatchCompressTest, AllFailingOpensNoFolder) {
  auto tool = controller();
  answer = [](const QString& input) {
    return compressed(false, false, input, "仅支持 JPG / PNG");
  };
  tool->addFiles({touch(QStringLiteral("a.jpg")), touch(QStringLiteral("b.jpg"))});
  tool->setOutputDir(folder.path());
  tool->setLongEdgeText(QStringLiteral("100"));
  runUntilDone(tool->runBatch());
  EXPECT_EQ(viewUtil.bars.at(0).title, QStringLiteral("完成：成功 0，失败 2"));
  // With no success there are no sizes to sum up, so the content is the last reason alone, without
  // the size line.
  EXPECT_EQ(viewUtil.bars.at(0).content, QStringLiteral("仅支持 JPG / PNG"));
  EXPECT_TRUE(openedFolders.isEmpty());
}

}  // namespace
}  // namespace test_support
