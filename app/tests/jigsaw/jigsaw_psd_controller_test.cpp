// PSD templates through the controller: import into PSD mode, the failure bar, rename, delete and the
// selection kept by id across listings; the PSD export's items with pans converted from preview to output
// pixels, and its save.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "jigsaw/controller/jigsaw_psd_export_items.h"
#include "jigsaw_controller_fixture.h"
#include "run_until_done.h"

namespace {

using test_support::runUntilDone;

// strlen leaves out the closing zero byte, so the vector holds just the characters of the text.
std::vector<uint8_t> psdBytes(const char* text) { return std::vector<uint8_t>(text, text + std::strlen(text)); }

class JigsawPsdControllerTest : public ::testing::Test {
 protected:
  // Imports in this fixture get this scripted result whatever the file holds: a 640 × 480 canvas
  // with one slot, at 10, 10 and 200 × 100 in size. A test that sets failingParse gets the error
  // instead.
  JigsawPsdControllerTest() {
    doubles.psdParse = bridge::PsdTemplateParseResult{640, 480, {}, psdBytes("preview")};
    doubles.psdParse.slots.push_back(bridge::PsdTemplateSlot{0, "照片", 10, 10, 200, 100, psdBytes("mask"), {}});
  }
  void TearDown() override { controller.drainStartedWork(std::chrono::seconds(5)); }

  // Runs the whole import: writes the source file, hands its path to the picker double, then waits
  // for the import and for the work it started. The same name may be used again, since the source
  // file is just overwritten.
  void importNamed(const QString& name) {
    const QString source = sources.filePath(name);
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("8BPS");
    // Closed before the import, so the bytes are no longer in the QFile's buffer when it starts.
    file.close();
    doubles.pickedPsd = source;
    runUntilDone(controller.importPsdTemplate());
    controller.drainStartedWork(std::chrono::seconds(5));
  }

  QStringList listedNames() const {
    QStringList names;
    for (const PsdTemplateMeta& meta : controller.state().psdTemplates) names.append(meta.name);
    return names;
  }

  QTemporaryDir sources;
  JigsawControllerDoubles doubles;
  JigsawToolController controller{jigsawTestDeps(doubles)};
};

// The id is psd_ and the file's name without its extension, which may be in capitals; a second
// import of the same name gets _1 instead of replacing the first.
TEST_F(JigsawPsdControllerTest, ImportSwitchesToPsdModeAndSelectsTheNewTemplateWithItsCanvasSize) {
  // Starts in another type, so the change to 3 is the import's doing.
  controller.changeJigsawType(2);
  importNamed("Poster.PSD");
  const JigsawToolState& state = controller.state();
  EXPECT_EQ(state.jigsawType, 3);
  ASSERT_TRUE(state.hasTemplateOfType(TemplateType::psd));
  EXPECT_EQ(state.selectedTemplate->id, "psd_Poster");
  EXPECT_EQ(state.selectedTemplate->psd()->slots.value(0).rect, QRectF(10, 10, 200, 100));
  EXPECT_EQ(QSize(state.jigsawWidth, state.jigsawHeight), QSize(640, 480));
  EXPECT_EQ(listedNames(), QStringList{"Poster"});

  importNamed("Poster.PSD");
  EXPECT_EQ(controller.state().selectedTemplate->id, "psd_Poster_1");
  EXPECT_EQ(listedNames(), (QStringList{"Poster", "Poster_1"}));
}

TEST_F(JigsawPsdControllerTest, FailedImportShowsTheEnginesTextAndLeavesTheSelectionAlone) {
  // A good import comes first, so there is a selection that the failed one could disturb.
  importNamed("a.psd");
  doubles.failingParse = QStringLiteral("不支持的 PSD 颜色模式: 4（只读取灰度和 RGB）");
  importNamed("b.psd");
  ASSERT_EQ(doubles.bars.bars.size(), 1u);
  const InfoBarOptions& bar = doubles.bars.bars.front();
  EXPECT_EQ(bar.title, "无法导入 PSD");
  EXPECT_TRUE(bar.content.startsWith("文件解析失败（如 CMYK 或复杂图层未支持）。"));
  EXPECT_TRUE(bar.content.endsWith(QStringLiteral("详情：不支持的 PSD 颜色模式: 4（只读取灰度和 RGB）")));
  EXPECT_EQ(bar.severity, InfoBarSeverity::Error);
  EXPECT_EQ(bar.seconds, 5);
  EXPECT_EQ(controller.state().selectedTemplate->id, "psd_a");
  // A failed import leaves no copy in the template folder.
  EXPECT_FALSE(QFileInfo::exists(doubles.psdFolder + "/b.psd"));
}

// The engine refuses a PSD whose channels are ZIP-compressed: the bar gives the engine's sentence, never the name
// of the exception that carried it.
TEST_F(JigsawPsdControllerTest, FailedImportNamesNoExceptionClass) {
  doubles.failingParse = QStringLiteral("PSD 通道数据使用了不支持的压缩方式: ZIP");
  importNamed("zip.psd");
  ASSERT_EQ(doubles.bars.bars.size(), 1u);
  const QString content = doubles.bars.bars.front().content;
  EXPECT_TRUE(content.endsWith(QStringLiteral("详情：PSD 通道数据使用了不支持的压缩方式: ZIP"))) << content.toStdString();
  EXPECT_FALSE(content.contains(QStringLiteral("Exception"))) << content.toStdString();
}

TEST_F(JigsawPsdControllerTest, RenameAndDeleteGoByMetaIdAndListingKeepsTheSelectionById) {
  importNamed("a.psd");
  importNamed("b.psd");
  // Rename and delete take the bare id, a, while the selected template's id carries the psd_
  // prefix. The new name is trimmed, and the template moves behind b in the listing.
  runUntilDone(controller.renamePsdTemplate("a", "  Zebra "));
  EXPECT_EQ(listedNames(), (QStringList{"b", "Zebra"}));
  // The template imported last stays selected although its place in the list changed.
  EXPECT_EQ(controller.state().selectedTemplate->id, "psd_b");
  EXPECT_EQ(controller.state().selectedTemplate->name, "b");

  // An unknown id leaves the list as it was, so the delete after it still finds both templates.
  runUntilDone(controller.renamePsdTemplate("missing", "x"));
  runUntilDone(controller.deletePsdTemplate("b"));
  EXPECT_EQ(listedNames(), QStringList{"Zebra"});
  // The selected template went: the first listed one takes its place.
  EXPECT_EQ(controller.state().selectedTemplate->id, "psd_a");
  runUntilDone(controller.deletePsdTemplate("a"));
  EXPECT_TRUE(listedNames().isEmpty());
  EXPECT_FALSE(controller.state().selectedTemplate.has_value());
  EXPECT_TRUE(QDir(doubles.psdFolder).entryList(QDir::Files).isEmpty());
}

// Three slots on a 1000 × 500 canvas. Slot 0 is square, so a 2:1 photo overflows it only sideways,
// which the pan cases rely on.
PsdLayout psdThreeSlots() {
  PsdLayout layout{"/t/a.psd", "/t/a.preview.png", 1000, 500, {}};
  layout.slots = {PsdPhotoSlot{QRectF(0, 0, 100, 100), "/t/0.png", {}},
                  PsdPhotoSlot{QRectF(100, 0, 200, 100), "/t/1.png", {}},
                  PsdPhotoSlot{QRectF(300, 0, 100, 50), "/t/2.png", {}}};
  return layout;
}

// Keeps the four per-photo lists at the same length, with every photo 2:1, unflipped and unpanned;
// a test then changes single entries.
JigsawToolState psdPhotos(int count) {
  JigsawToolState state;
  for (int i = 0; i < count; ++i) {
    state.photos.append(QStringLiteral("/p/%1.jpg").arg(i));
    state.imageSizes.append(QSize(200, 100));
    state.imageTransforms.append(ImageTransform{});
    state.imageCellOffsets.append(QPointF());
  }
  return state;
}

TEST(JigsawPsdExportItemsTest, OneItemPerFilledSlotWithPansCutToTheCoverOverflowAndScaledToOutputPixels) {
  struct Case {
    const char* name;
    double scale;
    QPointF pan;
    std::optional<QSize> size;
    int outputWidth;
    QPointF expected;  // slot 0, 100 × 100 canvas pixels
  };
  const Case cases[] = {
      // At 50 % the slot is 50 preview pixels; the 2:1 photo overflows by 50, so ±25; output = canvas.
      {"zoom 50, pan 10 → 20", 50, QPointF(10, 0), QSize(200, 100), 1000, QPointF(20, 0)},
      {"pan past the limit is cut first", 50, QPointF(40, 3), QSize(200, 100), 1000, QPointF(50, 0)},
      {"output twice the canvas doubles it", 100, QPointF(-10, 0), QSize(200, 100), 2000, QPointF(-20, 0)},
      {"a photo of the slot's shape cannot pan", 100, QPointF(10, 10), QSize(300, 300), 1000, QPointF(0, 0)},
      {"an unknown size counts as the slot's", 100, QPointF(10, 10), std::nullopt, 1000, QPointF(0, 0)},
      {"zoom 0 counts as 100", 0, QPointF(10, 0), QSize(200, 100), 1000, QPointF(10, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JigsawToolState state = psdPhotos(1);
    state.scale = c.scale;
    state.imageSizes[0] = c.size;
    state.imageCellOffsets[0] = c.pan;
    // The pan is cut to half the overflow, divided by the zoom and multiplied by outputWidth /
    // 1000. Second case: 40 is cut to 25, and 25 / 0.5 = 50; the 3 in height becomes 0, as the
    // photo has no overflow there. Third case: -10 × 2000 / 1000 = -20.
    const auto items = jigsawPsdExportItems(state, psdThreeSlots(), c.outputWidth, 500);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FLOAT_EQ(items[0].offset_x, float(c.expected.x()));
    EXPECT_FLOAT_EQ(items[0].offset_y, float(c.expected.y()));
  }
}

TEST(JigsawPsdExportItemsTest, ItemsFollowTheSlotsAndCarryFlipsAndPaths) {
  JigsawToolState five = psdPhotos(5);
  five.imageTransforms[1] = ImageTransform{true, false};
  five.imageTransforms[2] = ImageTransform{false, true};
  const auto items = jigsawPsdExportItems(five, psdThreeSlots(), 1000, 500);
  // The fourth and fifth photos have no slot and are left out.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1], (bridge::PsdJigsawPhotoItem{"/p/1.jpg", true, false, 0, 0}));
  EXPECT_EQ(items[2], (bridge::PsdJigsawPhotoItem{"/p/2.jpg", false, true, 0, 0}));

  // The number of items depends on photos and slots, so an empty offsets list drops none.
  JigsawToolState withoutOffsets = psdPhotos(2);
  withoutOffsets.imageCellOffsets.clear();
  EXPECT_EQ(jigsawPsdExportItems(withoutOffsets, psdThreeSlots(), 1000, 500).size(), 2u);
  EXPECT_TRUE(jigsawPsdExportItems(psdPhotos(0), psdThreeSlots(), 1000, 500).empty());
}

TEST_F(JigsawPsdControllerTest, ExportSendsTheItemsAndSavesThePngOrWritesNothingWhenTheSaveIsCancelled) {
  importNamed("a.psd");
  // Two photos, but the fixture's template has one slot, so one item is expected.
  controller.addPhotos({"/p/0.jpg", "/p/1.jpg"});
  controller.drainStartedWork(std::chrono::seconds(5));
  controller.flipPhotoHorizontal(0);

  // savePath is not set yet, so this save is cancelled: the items still reach the engine, but the
  // state returns to 0 and telemetry reports 0.
  runUntilDone(controller.exportJigsaw());
  EXPECT_EQ(controller.state().exportState, 0);
  ASSERT_EQ(doubles.psdItems.size(), 1u);
  EXPECT_TRUE(doubles.psdItems[0].flip_horizontal);
  EXPECT_EQ(doubles.suggestedNames.value(0).right(4), ".png");
  EXPECT_EQ(doubles.telemetry.events.back().fields.result, 0);

  const QString target = sources.filePath("out.png");
  doubles.savePath = target;
  runUntilDone(controller.exportJigsaw());
  EXPECT_EQ(controller.state().exportState, 2);
  QFile saved(target);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), "psd-png");
  EXPECT_EQ(doubles.telemetry.events.back().fields.result, 1);
}

}  // namespace
