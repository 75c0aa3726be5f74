// The watermark tool's controller against doubles: the sizing rules, the engine's JSON record, output names
// that never overwrite, the list and the setters' bounds, the picked watermark picture (size limit, the
// per-user working copy, a failed copy), the preview size lookups (only the latest counts, the decoder's
// fall-back) and export runs (checks, names, counts, messages, telemetry, the folder opened).
#include <QImage>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <vector>

#include "answer_gate.h"
#include "photo_tools/controller/watermark_tool_controller.h"
#include "photo_tools/data/wm_tool_sizing.h"
#include "pt_fixture.h"
#include "run_until_done.h"
#include "utils/app_file_system.h"

namespace test_support {
namespace {

// One row: a photo's sides and a size percentage, then the three pixel values they must give.
// Where no limit applies, the rows keep fixed shares of the short side: 32% for the grid unit, 21%
// for the tiled unit, and a tenth of the percentage for the font. A short side of 1000 at 50 gives
// 320, 210 and 50.
struct SizingCase {
  double width;
  double height;
  int percent;
  double gridUnit;
  double tiledUnit;
  double fontPx;
};

class WmToolSizingTest : public testing::TestWithParam<SizingCase> {};

// The unit functions take both sides and find the short one themselves, while the font function is
// handed it ready-made. The landscape and portrait rows together would show a unit that followed
// the width or the height instead.
TEST_P(WmToolSizingTest, UnitsAndFontFollowTheShortSide) {
  const SizingCase& c = GetParam();
  EXPECT_DOUBLE_EQ(wmToolGridUnitMaxPx(c.width, c.height), c.gridUnit);
  EXPECT_DOUBLE_EQ(wmToolTiledUnitMaxPx(c.width, c.height), c.tiledUnit);
  EXPECT_DOUBLE_EQ(wmToolTextFontPxFromMinSide(std::min(c.width, c.height), c.percent), c.fontPx);
}

// The limits in numbers: 32% of 2000 would be 640 and 21% would be 420, so the first row expects
// the caps 560 and 360. A short side of 80 would give 25.6 and 16.8, hence the floors 56 and 36.
// Its font would be 4 and is raised to 10, but a photo 5 pixels wide keeps it at 5.
INSTANTIATE_TEST_SUITE_P(Photos, WmToolSizingTest,
                         testing::Values(SizingCase{3000, 2000, 50, 560, 360, 100},  // both units capped
                                         SizingCase{100, 80, 50, 56, 36, 10},        // both units at the floor
                                         SizingCase{1000, 1500, 50, 320, 210, 50},   // in between, tall
                                         SizingCase{5, 5, 50, 56, 36, 5},            // font no larger than side
                                         SizingCase{4000, 3000, 5, 560, 360, 30},    // percent raised to 10
                                         SizingCase{4000, 3000, 900, 560, 360, 900},  // percent cut to 300
                                         SizingCase{400, 300, 300, 96, 63, 90}));

// The position is a share of the room left over once the box is subtracted, not of the photo
// itself. Here that room is 800 by 500, so 0.5 puts the corner at 400, 250, and 1 puts the box
// flush against the far edge instead of outside it.
TEST(WmToolCustomBoxTest, NormalisedPositionPlacesTheBoxWithinThePhoto) {
  const QSizeF photo(1000, 600);
  const QSizeF box(200, 100);
  EXPECT_EQ(wmToolCustomBox(photo, box, 0, 1), QRectF(0, 500, 200, 100));     // bottom left
  EXPECT_EQ(wmToolCustomBox(photo, box, 1, 0), QRectF(800, 0, 200, 100));     // top right
  EXPECT_EQ(wmToolCustomBox(photo, box, 0.5, 0.5), QRectF(400, 250, 200, 100));
}

// Settings paired with the exact text they must serialise to. The name becomes part of the test's
// name, so it may hold only letters, digits and underscores.
struct RecordCase {
  const char* name;
  PtWmToolSettings settings;
  const char* json;
};

// Fields not set here keep their defaults, so the expected record of this case also pins those:
// cell 4, opacity 50, opaque white, sizes 50 and 100, position 0.5 by 0.5.
PtWmToolSettings textSettings() {
  PtWmToolSettings settings;
  settings.wmText = QStringLiteral("样片 sample");
  settings.wmImagePath = QStringLiteral("/tmp/ignored.png");  // kept, but not written for a text watermark
  settings.angleDeg = -30;
  return settings;
}

// Mostly values at the ends of their ranges, plus a text that has to come out empty because the
// type is the picture one.
PtWmToolSettings imageSettings() {
  PtWmToolSettings settings;
  settings.wmType = 1;
  settings.wmLayout = 2;
  settings.wmGridIndex = 8;
  settings.wmOpacity = 0;
  settings.wmText = QStringLiteral("not written");
  // The record writes the colour as an unsigned decimal number: 0xFF102030 is 4279246896. Read as
  // a signed 32-bit value it would turn negative because of the full alpha byte.
  settings.wmTextColor = 0xFF102030u;
  settings.wmImagePath = QStringLiteral("/work/wm_custom.png");
  settings.fontSizeLogical = 300;
  settings.imageScalePercent = 400;
  settings.angleDeg = 180;
  settings.customNormX = 0.25;
  settings.customNormY = 1;
  return settings;
}

// The picture path is left without a value, which must be written as a JSON null and not as an
// empty string.
PtWmToolSettings imageWithoutPicture() {
  PtWmToolSettings settings;
  settings.wmType = 1;
  settings.wmLayout = 1;
  return settings;
}

class WmToolRecordTest : public testing::TestWithParam<RecordCase> {};

// Compares the whole string, not parsed JSON, so a changed key order fails, and so does a number
// that changes its form, such as -30 in place of -30.0.
TEST_P(WmToolRecordTest, KeysInOrderWithTheTypesTheEngineReads) {
  EXPECT_EQ(buildWmToolExportJson(GetParam().settings).toStdString(), GetParam().json);
}

// The angle and the two positions carry a decimal point even for whole values (180.0, 1.0), while
// the other numbers are plain integers. The JPEG quality is 100 in each record and comes from no
// field set above.
INSTANTIATE_TEST_SUITE_P(
    Records, WmToolRecordTest,
    testing::Values(
        RecordCase{"text",
                   textSettings(),
                   "{\"wmType\":0,\"wmLayout\":0,\"wmGridIndex\":4,\"wmOpacity\":50,\"wmText\":\"样片 sample\","
                   "\"wmTextColor\":4294967295,\"wmImagePath\":null,\"fontSizeLogical\":50,"
                   "\"imageScalePercent\":100,\"angleDeg\":-30.0,\"customNormX\":0.5,\"customNormY\":0.5,"
                   "\"jpgQuality\":100}"},
        RecordCase{"image",
                   imageSettings(),
                   "{\"wmType\":1,\"wmLayout\":2,\"wmGridIndex\":8,\"wmOpacity\":0,\"wmText\":\"\","
                   "\"wmTextColor\":4279246896,\"wmImagePath\":\"/work/wm_custom.png\",\"fontSizeLogical\":300,"
                   "\"imageScalePercent\":400,\"angleDeg\":180.0,\"customNormX\":0.25,\"customNormY\":1.0,"
                   "\"jpgQuality\":100}"},
        RecordCase{"image_without_picture",
                   imageWithoutPicture(),
                   "{\"wmType\":1,\"wmLayout\":1,\"wmGridIndex\":4,\"wmOpacity\":50,\"wmText\":\"\","
                   "\"wmTextColor\":4294967295,\"wmImagePath\":null,\"fontSizeLogical\":50,"
                   "\"imageScalePercent\":100,\"angleDeg\":0.0,\"customNormX\":0.5,\"customNormY\":0.5,"
                   "\"jpgQuality\":100}"}),
    [](const testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

// A wanted file name, what the folder already holds and the path that must be chosen. The flag
// makes each path starting with /out/IMG_ count as taken, which spares listing every numbered
// name.
struct OutputPathCase {
  const char* name;
  const char* fileName;
  std::vector<const char*> taken;  // names already in the folder
  bool allSuffixesTaken;
  const char* expected;
};

class WmOutputPathTest : public testing::TestWithParam<OutputPathCase> {};

// The folder is only simulated: the function learns what exists through the callback, so no file
// is needed and the case with all the numbers used up costs nothing to set up.
TEST_P(WmOutputPathTest, NeverNamesAnExistingFile) {
  const OutputPathCase& c = GetParam();
  std::set<QString> taken;
  // The callback is asked about full paths, so the bare names from the table get the folder put in
  // front; without it no name would match and each one would look free.
  for (const char* name : c.taken) taken.insert(QStringLiteral("/out/") + QString::fromUtf8(name));
  const auto exists = [&](const QString& path) {
    return taken.contains(path) || (c.allSuffixesTaken && path.startsWith(QStringLiteral("/out/IMG_")));
  };
  // The last argument is a number fixed by the test, so that a name built from it can be foretold.
  // It shows up in the result only when no counted suffix is free.
  EXPECT_EQ(wmAllocateOutputPath(QStringLiteral("/out"), QString::fromUtf8(c.fileName), exists, 1700000000123),
            QString::fromUtf8(c.expected));
}

// The counter goes before the last extension and starts at 1: with a.b.png, a.b_1.png and
// a.b_2.png present, the answer is a.b_3.png. A name without an extension gets the suffix at its
// end, and the case of an extension such as JPG is kept.
INSTANTIATE_TEST_SUITE_P(
    Names, WmOutputPathTest,
    testing::Values(OutputPathCase{"free", "IMG_2.JPG", {"IMG_1.JPG"}, false, "/out/IMG_2.JPG"},
                    OutputPathCase{"first_suffix", "IMG_2.JPG", {"IMG_2.JPG"}, false, "/out/IMG_2_1.JPG"},
                    OutputPathCase{"next_free_suffix", "a.b.png", {"a.b.png", "a.b_1.png", "a.b_2.png"}, false,
                                   "/out/a.b_3.png"},
                    OutputPathCase{"no_extension", "scan", {"scan"}, false, "/out/scan_1"},
                    OutputPathCase{"all_suffixes_taken", "IMG_3.jpg", {}, true, "/out/IMG_3_1700000000123.jpg"}),
    [](const testing::TestParamInfo<OutputPathCase>& info) { return std::string(info.param.name); });

// A file system whose whole-file replacement fails, as a full or read-only disk does.
class ReplaceFailsFileSystem final : public AppFileSystem {
 public:
  // Only this operation is overridden; the others behave as in the base class. It returns the
  // error without touching the target, so whatever the file held before must still be there
  // afterwards.
  AppFsResult<void> replaceFile(const QString& path, const QByteArray&) override {
    return std::unexpected(AppFsError{QStringLiteral("replace"), path, std::make_error_code(std::errc::no_space_on_device)});
  }
};

// The arguments of one call to the export double. An entry is added before the double can throw,
// so failed photos are listed too.
struct ExportCall {
  QString input;
  QString output;
  QString record;
};

// The doubles given to the controller capture this fixture and write into its fields. Each test
// therefore keeps its controller as a local variable, which is gone before the fixture is
// destroyed.
class WatermarkToolTest : public PtToolTest {
 protected:
  // The base goes first because it prepares what the tests build on. A failed assertion here keeps
  // the test body from running with an unusable temporary folder.
  void SetUp() override {
    PtToolTest::SetUp();
    ASSERT_TRUE(systemTemp.isValid());
  }

  // Builds a controller on the doubles and calls onInit itself, so a test gets it ready for use.
  // Nothing here calls onClose; a test that cares about the clean-up has to do so.
  std::unique_ptr<WatermarkToolController> controller() {
    WatermarkToolDeps deps;
    // Stands in for writing one photo. It leaves an empty file at the output path, so the folder
    // on disk really fills up during a run. The arguments are taken by value because a coroutine
    // keeps its own copies of those, whereas a reference could dangle after a suspension.
    deps.exportImage = [this](QString input, QString output, QString record) -> QCoro::Task<> {
      exports.push_back({input, output, record});
      // Each photo costs 25 ms on the test's clock, so a run's reported duration can be checked
      // exactly: two photos make 50.
      clock->advanceBy(25);
      // Any input whose path contains "broken" fails, after it was recorded and before its file is
      // created.
      if (input.contains(QStringLiteral("broken"))) throw std::runtime_error("jpeg write: disk gone");
      QFile written(output);
      EXPECT_TRUE(written.open(QIODevice::WriteOnly));
      co_return;
    };
    // Answers from the sizes table. The path is noted before the gate, so the list shows the order
    // in which lookups started, including those still held back.
    deps.imageDimensions = [this](QString path) -> QCoro::Task<bridge::ImageDimensions> {
      asked.append(path);
      co_await gate.pass();
      // A path without an entry acts as an engine that cannot read the file. That is how the tests
      // reach the fall-back to the decoder.
      if (!sizes.contains(path)) throw std::runtime_error("decode: unknown format");
      bridge::ImageDimensions answer = sizes.at(path);
      co_return answer;
    };
    deps.evictImage = [this](const QString& path) { evicted.append(path); };
    // A folder apart from the one holding the test photos, so the controller's working copies can
    // be told from the files that were picked.
    deps.systemTempFolder = systemTemp.path();
    auto made = std::make_unique<WatermarkToolController>(env(), std::move(deps));
    made->onInit();
    return made;
  }

  // Creates the file and registers its size in one step. It has to run before the photo is added,
  // since adding can start the lookup at once and a missing entry would make it throw.
  QString sizedPhoto(const QString& name, uint32_t width, uint32_t height) {
    const QString path = touch(name);
    sizes[path] = bridge::ImageDimensions{width, height};
    return path;
  }

  QTemporaryDir systemTemp;
  AnswerGate gate;
  std::map<QString, bridge::ImageDimensions> sizes;
  // Paths in the order their size was asked for, whether or not an answer came.
  QStringList asked;
  QStringList evicted;
  std::vector<ExportCall> exports;
};

// Names are judged by their extension in any letter case, and a leading dot rules a file out. The
// same path given twice stays twice, so a photo is identified by its place in the list and not by
// its path.
TEST_F(WatermarkToolTest, AddsOnlyJpegAndPngNamesAndSelectsTheFirst) {
  auto tool = controller();
  const QString a = sizedPhoto(QStringLiteral("a.JPG"), 30, 20);
  const QString b = sizedPhoto(QStringLiteral("b.png"), 30, 20);
  tool->addPhotos({a, touch(QStringLiteral("c.tif")), touch(QStringLiteral(".d.jpg")), b, a});
  EXPECT_EQ(tool->photos(), (QStringList{a, b, a}));
  EXPECT_EQ(tool->selectedIndex(), 0);
  tool->selectIndex(2);
  // Removes the selected last entry. Index 2 no longer exists in a list of two, so the selection
  // must fall back to 1; once the list is empty it becomes -1.
  tool->removePhoto(2);
  EXPECT_EQ(tool->selectedIndex(), 1);
  tool->removePhoto(0);
  tool->removePhoto(0);
  EXPECT_EQ(tool->selectedIndex(), -1);
  EXPECT_EQ(tool->safeIndex(), -1);
}

// Two kinds of bounds: a type or layout outside the known choices is ignored and the old one
// stays, while numbers are pulled to the nearest limit.
TEST_F(WatermarkToolTest, SettersKeepTheirBounds) {
  auto tool = controller();
  tool->setWmType(2);
  tool->setWmLayout(3);
  EXPECT_EQ(tool->settings().wmType, 0);
  EXPECT_EQ(tool->settings().wmLayout, 0);
  tool->setWmLayout(2);
  tool->setGridIndex(11);
  tool->setOpacity(-4);
  tool->setAngleDeg(190);
  tool->setImageScalePercent(5);
  tool->setTextScalePercent(301);
  tool->setCustomNorm(-0.5, 1.5);
  // Twelve characters go in and the first ten are kept. The shortened text must also be what the
  // record carries.
  tool->setWmText(QStringLiteral("一二三四五六七八九十十一"));
  const PtWmToolSettings& s = tool->settings();
  EXPECT_EQ(s.wmLayout, 2);
  EXPECT_EQ(s.wmGridIndex, 8);
  EXPECT_EQ(s.wmOpacity, 0);
  EXPECT_EQ(s.angleDeg, 180);
  EXPECT_EQ(s.imageScalePercent, 10);
  EXPECT_EQ(s.fontSizeLogical, 300);
  EXPECT_EQ(s.customNormX, 0.0);
  EXPECT_EQ(s.customNormY, 1.0);
  EXPECT_EQ(s.wmText, QStringLiteral("一二三四五六七八九十"));
  EXPECT_TRUE(tool->buildWmToolExportJson().contains(QStringLiteral("\"wmText\":\"一二三四五六七八九十\"")));
}

// The limit is 2 x 1024 x 1024 = 2097152 bytes and is itself allowed. One byte more is refused
// with a message, and then neither the path nor the epoch may change.
TEST_F(WatermarkToolTest, WatermarkPictureUpToTwoMebibytesIsCopiedIntoThePrivateFolder) {
  auto tool = controller();
  pickedOpenFile = touch(QStringLiteral("big.png"), QByteArray(2'097'153, 'a'));
  runUntilDone(tool->pickWatermarkPng());
  EXPECT_EQ(barTexts(), QStringList{QStringLiteral("PNG 大小不能超过 2MB")});
  EXPECT_FALSE(tool->settings().wmImagePath.has_value());
  EXPECT_EQ(tool->wmImageEpoch(), 0);
  EXPECT_EQ(pickedGroup->extensions, QStringList{QStringLiteral("png")});

  pickedOpenFile = touch(QStringLiteral("exact.png"), QByteArray(2'097'152, 'b'));
  runUntilDone(tool->pickWatermarkPng());
  ASSERT_TRUE(tool->settings().wmImagePath.has_value());
  const QString copy = *tool->settings().wmImagePath;
  EXPECT_TRUE(copy.startsWith(systemTemp.path() + QLatin1Char('/')));
  EXPECT_TRUE(copy.endsWith(QStringLiteral("/vexilo_watermark_tool/wm_custom.png")));
  // Compares folders, not text: a copy placed straight into the shared temporary folder would have
  // the same ending and pass the check above.
  EXPECT_NE(QFileInfo(copy).absolutePath(), QFileInfo(systemTemp.path() + "/vexilo_watermark_tool").absoluteFilePath())
      << "the working folder lies inside the per-user folder, not directly in the shared one";
  QFile file(copy);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray(2'097'152, 'b'));
  // A successful pick also switches to the picture type, raises the epoch by one and evicts the
  // copy's path. The copy has a fixed file name, so the path alone does not tell that the picture
  // has changed.
  EXPECT_EQ(tool->settings().wmType, 1);
  EXPECT_EQ(tool->wmImageEpoch(), 1);
  EXPECT_EQ(evicted, QStringList{copy});

  // Closing deletes the copied picture but leaves its folder in place.
  tool->onClose();
  EXPECT_FALSE(QFileInfo::exists(copy));
  EXPECT_TRUE(QFileInfo(QFileInfo(copy).absolutePath()).isDir());
}

TEST_F(WatermarkToolTest, FailedCopyWarnsAndKeepsThePreviousPicture) {
  auto tool = controller();
  pickedOpenFile = touch(QStringLiteral("first.png"), "first");
  runUntilDone(tool->pickWatermarkPng());
  const QString copy = tool->settings().wmImagePath.value_or(QString());
  // The first pick switched to the picture type. Setting it back to text makes it visible if the
  // failed second pick changed the type after all.
  tool->setWmType(0);
  // Declared outside the block so that it outlives the guard that installs it. The real file
  // system is back before the old copy is read.
  ReplaceFailsFileSystem failing;
  {
    ScopedAppFileSystem installed(failing);
    pickedOpenFile = touch(QStringLiteral("second.png"), "second");
    runUntilDone(tool->pickWatermarkPng());
  }
  ASSERT_EQ(viewUtil.bars.size(), 1);
  EXPECT_EQ(viewUtil.bars[0].severity, InfoBarSeverity::Warning);
  EXPECT_TRUE(viewUtil.bars[0].content.contains(copy)) << viewUtil.bars[0].content.toStdString();
  EXPECT_EQ(tool->settings().wmType, 0);
  // Still 1 from the first pick: a copy that failed must not announce a new picture.
  EXPECT_EQ(tool->wmImageEpoch(), 1);
  QFile file(copy);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("first"));
}

// Cancelling gives no path, and the second pick gives a path to a file that does not exist. Both
// end silently, without a message and without a switch to the picture type.
TEST_F(WatermarkToolTest, CancelledOrMissingPictureChangesNothing) {
  auto tool = controller();
  pickedOpenFile = std::nullopt;
  runUntilDone(tool->pickWatermarkPng());
  pickedOpenFile = folder.filePath(QStringLiteral("gone.png"));
  runUntilDone(tool->pickWatermarkPng());
  EXPECT_TRUE(viewUtil.bars.empty());
  EXPECT_EQ(tool->wmImageEpoch(), 0);
  EXPECT_EQ(tool->settings().wmType, 0);
}

// Adding the photos selects a and starts its lookup; selecting b starts a second while the first
// is still held. Until a valid answer arrives the size reads 1 by 1, so a late answer for a would
// show up as 3000 by 2000.
TEST_F(WatermarkToolTest, OnlyTheLatestSizeLookupIsStored) {
  auto tool = controller();
  const QString a = sizedPhoto(QStringLiteral("a.jpg"), 3000, 2000);
  const QString b = sizedPhoto(QStringLiteral("b.jpg"), 640, 480);
  gate.close();
  tool->addPhotos({a, b});
  tool->selectIndex(1);
  ASSERT_EQ(gate.heldCount(), 2u);
  gate.releaseFirst();  // a's answer arrives after b was selected
  EXPECT_EQ(tool->previewWidth(), 1);
  EXPECT_EQ(tool->previewHeight(), 1);
  gate.open();
  EXPECT_EQ(tool->previewWidth(), 640);
  EXPECT_EQ(tool->previewHeight(), 480);
  EXPECT_EQ(asked, (QStringList{a, b}));
}

// The selected index is 0 before and after the replacement; only the path behind it changes.
// Comparing indexes alone would therefore accept the old photo's size for the new one.
TEST_F(WatermarkToolTest, AnswerForAPhotoNoLongerSelectedIsDropped) {
  auto tool = controller();
  const QString a = sizedPhoto(QStringLiteral("a.jpg"), 3000, 2000);
  gate.close();
  tool->addPhotos({a});
  tool->replacePhoto(0, sizedPhoto(QStringLiteral("c.jpg"), 800, 600));
  gate.releaseFirst();
  EXPECT_EQ(tool->previewWidth(), 1);
  gate.open();
  EXPECT_EQ(tool->previewWidth(), 800);
  EXPECT_EQ(tool->previewHeight(), 600);
}

// What the engine answers and whether the file is a real picture, then the size to expect. The
// engine's height is fixed at 700 in the test, and its width matters only when the engine knows
// the file.
struct FallbackCase {
  const char* name;
  bool engineKnows;
  uint32_t engineWidth;
  bool decodable;
  int width;
  int height;
};

// The fixture already derives from the GoogleTest base class, so the parameter comes in through
// the interface alone; TestWithParam would bring that base in a second time.
class WatermarkSizeFallbackTest : public WatermarkToolTest, public testing::WithParamInterface<FallbackCase> {};

// The real picture is 20 by 12, unlike any size the engine gives, so the result tells which of the
// two sources was used. The gate is open here, so the answer is there as soon as addPhotos
// returns.
TEST_P(WatermarkSizeFallbackTest, DecoderStepsInWhenTheEngineCannotTell) {
  const FallbackCase& c = GetParam();
  auto tool = controller();
  const QString path = folder.filePath(QStringLiteral("p.png"));
  if (c.decodable) {
    ASSERT_TRUE(QImage(20, 12, QImage::Format_RGB32).save(path));
  } else {
    touch(QStringLiteral("p.png"), "not an image");
  }
  if (c.engineKnows) sizes[path] = bridge::ImageDimensions{c.engineWidth, 700};
  tool->addPhotos({path});
  EXPECT_EQ(tool->previewWidth(), c.width);
  EXPECT_EQ(tool->previewHeight(), c.height);
}

// An engine answer of 8 by 700 is rejected in favour of the decoder's 20 by 12, so one side that
// is too small is enough. If neither source can tell, the size stays 1 by 1.
INSTANTIATE_TEST_SUITE_P(
    Lookups, WatermarkSizeFallbackTest,
    testing::Values(FallbackCase{"engine_answer", true, 900, true, 900, 700},
                    FallbackCase{"engine_side_too_small", true, 8, true, 20, 12},
                    FallbackCase{"engine_failed", false, 0, true, 20, 12},
                    FallbackCase{"nothing_decodes", false, 0, false, 1, 1}),
    [](const testing::TestParamInfo<FallbackCase>& info) { return std::string(info.param.name); });

// The state of the tool before an export and the single message that must come back. Each row
// leaves out one requirement and meets the others.
struct CheckCase {
  const char* name;
  bool photos;
  int outputDir;  // 0 none, 1 missing folder, 2 existing folder
  int type;
  const char* text;
  bool picture;
  const char* message;
};

class WatermarkExportCheckTest : public WatermarkToolTest, public testing::WithParamInterface<CheckCase> {};

// Exactly one error is expected, so the first failed check ends the run. No telemetry may be sent
// either: a refused run does not count as started.
TEST_P(WatermarkExportCheckTest, StopsBeforeAnythingIsWritten) {
  const CheckCase& c = GetParam();
  auto tool = controller();
  if (c.photos) tool->addPhotos({sizedPhoto(QStringLiteral("in/a.jpg"), 100, 100)});
  if (c.picture) {
    pickedOpenFile = touch(QStringLiteral("wm.png"), "png");
    runUntilDone(tool->pickWatermarkPng());
  }
  tool->setWmType(c.type);
  tool->setWmText(QString::fromUtf8(c.text));
  if (c.outputDir > 0) {
    // The missing folder is just a path that was not created. The choice itself goes through; the
    // error comes only when the export starts.
    pickedFolder = c.outputDir == 2 ? subfolder(QStringLiteral("out")) : folder.filePath(QStringLiteral("none"));
    runUntilDone(tool->pickOutputDirectory());
  }
  runUntilDone(tool->exportAll());
  EXPECT_EQ(barTexts(), QStringList{QString::fromUtf8(c.message)});
  ASSERT_EQ(viewUtil.bars.size(), 1u);
  EXPECT_EQ(viewUtil.bars[0].severity, InfoBarSeverity::Error);
  EXPECT_TRUE(exports.empty());
  EXPECT_TRUE(telemetry.events.isEmpty());
}

// A text of three spaces counts as empty. The no_picture row does have a text, which shows that
// the picture type asks for a picture regardless.
INSTANTIATE_TEST_SUITE_P(
    Checks, WatermarkExportCheckTest,
    testing::Values(CheckCase{"no_photos", false, 2, 0, "x", false, "请先添加图片"},
                    CheckCase{"no_folder", true, 0, 0, "x", false, "请选择导出位置"},
                    CheckCase{"missing_folder", true, 1, 0, "x", false, "导出目录不存在"},
                    CheckCase{"blank_text", true, 2, 0, "   ", false, "请输入水印文字"},
                    CheckCase{"no_picture", true, 2, 1, "x", false, "请添加水印图"}),
    [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// The source lies in another folder than the output, so the first copy keeps its plain name and
// only the second meets an existing file. Both messages name the input, not the suffixed output.
TEST_F(WatermarkToolTest, SamePhotoTwiceIsWrittenUnderASuffixedName) {
  auto tool = controller();
  const QString photo = sizedPhoto(QStringLiteral("in/name.jpg"), 100, 100);
  tool->addPhotos({photo, photo});
  tool->setWmText(QStringLiteral("样片"));
  pickedFolder = subfolder(QStringLiteral("out"));
  runUntilDone(tool->pickOutputDirectory());
  QStringList progress;
  QObject::connect(tool.get(), &WatermarkToolController::exportProgress,
                   [&] { progress.append(QStringLiteral("%1 %2 %3").arg(tool->exportDone()).arg(tool->exportPercent()).arg(tool->exportStatus())); });
  runUntilDone(tool->exportAll());
  ASSERT_EQ(exports.size(), 2u);
  EXPECT_EQ(exports[0].output, *pickedFolder + QStringLiteral("/name.jpg"));
  EXPECT_EQ(exports[1].output, *pickedFolder + QStringLiteral("/name_1.jpg"));
  EXPECT_EQ(exports[1].record, tool->buildWmToolExportJson());
  // The count includes the photo being handled: with two photos the first signal already says 1
  // and 50 percent.
  EXPECT_EQ(progress, (QStringList{QStringLiteral("1 50 正在导出：name.jpg"), QStringLiteral("2 100 正在导出：name.jpg")}));
  EXPECT_FALSE(tool->exporting());
  EXPECT_EQ(tool->suffixedCount(), 1);
  ASSERT_EQ(viewUtil.bars.size(), 1);
  EXPECT_EQ(viewUtil.bars[0].severity, InfoBarSeverity::Success);
  EXPECT_EQ(viewUtil.bars[0].content, QStringLiteral("成功 2 张（1 个文件名已自动加后缀）"));
  EXPECT_EQ(openedFolders, QStringList{*pickedFolder});
  ASSERT_EQ(telemetry.events.size(), 2);
  EXPECT_EQ(telemetry.events[0].eventName, QStringLiteral("watermark_task_start"));
  EXPECT_EQ(telemetry.events[0].moduleCode, QStringLiteral("watermark"));
  EXPECT_EQ(telemetry.events[0].fields.eventProps->value(QStringLiteral("photo_count")).toInt(), 2);
  // Two exports at 25 ms each on the test's clock.
  EXPECT_EQ(telemetry.events[1].fields.durationMs, 50);
  EXPECT_EQ(telemetry.events[1].fields.result, 1);
}

// The broken photo comes first on purpose: had its exception ended the run, b.png would not be
// written and only one export would be recorded.
TEST_F(WatermarkToolTest, FailedPhotoIsCountedAndTheRunGoesOn) {
  auto tool = controller();
  tool->addPhotos({sizedPhoto(QStringLiteral("in/broken.jpg"), 100, 100), sizedPhoto(QStringLiteral("in/b.png"), 100, 100)});
  pickedOpenFile = touch(QStringLiteral("wm.png"), "png");
  runUntilDone(tool->pickWatermarkPng());
  pickedFolder = subfolder(QStringLiteral("out"));
  runUntilDone(tool->pickOutputDirectory());
  runUntilDone(tool->exportAll());
  ASSERT_EQ(exports.size(), 2u);
  EXPECT_TRUE(QFileInfo::exists(*pickedFolder + QStringLiteral("/b.png")));
  ASSERT_EQ(viewUtil.bars.size(), 1);
  EXPECT_EQ(viewUtil.bars[0].severity, InfoBarSeverity::Warning);
  EXPECT_EQ(viewUtil.bars[0].title, QStringLiteral("完成：成功 1，失败 1"));
  // The text of the exception is passed on to the user as it is. After a failure the output folder
  // is not opened, unlike after a run without one.
  EXPECT_EQ(viewUtil.bars[0].content, QStringLiteral("jpeg write: disk gone"));
  EXPECT_TRUE(openedFolders.isEmpty());
  const QJsonObject finish = *telemetry.named(QStringLiteral("watermark_task_finish")).value(0).fields.eventProps;
  // Compares the whole object, so an extra or missing property fails the test as well as a wrong
  // count.
  EXPECT_EQ(finish, (QJsonObject{{QStringLiteral("input_count"), 2}, {QStringLiteral("success_count"), 1},
                                 {QStringLiteral("fail_count"), 1}}));
}

}  // namespace
}  // namespace test_support
