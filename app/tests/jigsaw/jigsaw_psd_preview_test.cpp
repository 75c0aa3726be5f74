// The PSD preview driven by the mouse through its window: photos seen through their slot masks over the
// template's preview, empty slots that add a photo, panning within the cover overflow, drag-swaps and
// hands-free moves; and the slot painting's clip rectangle.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include "jigsaw/page/jigsaw_psd_template_preview.h"
#include "jigsaw_controller_fixture.h"
#include "page/component/common/decoded_image_cache.h"
#include "pump_until.h"

namespace {

// The expected rectangles pull each edge in by 0.5 / ratio, half a device pixel, but by no less
// than 1/32 and no more than 1. A size too small to survive that keeps its full rectangle.
TEST(JigsawPsdSlotClipTest, SnapsToDevicePixelsAndKeepsTinyPaintingsWhole) {
  struct Case {
    QSizeF size;
    double ratio;
    QRectF clip;
  };
  // At ratio 2 the inset is 0.25, so a width of 100.3 ends at 100.05. At ratio 1 an inset of 0.5
  // would turn a 0.4 wide rectangle inside out, so it stays whole. Ratio 100 would give 0.005 and
  // is raised to 1/32; ratio 0.1 would give 5 and is cut to 1.
  const Case cases[] = {
      {QSizeF(100.3, 50), 2, QRectF(QPointF(0.25, 0.25), QPointF(100.05, 49.75))},
      {QSizeF(0.4, 0.4), 1, QRectF(0, 0, 0.4, 0.4)},
      {QSizeF(10, 10), 100, QRectF(QPointF(1 / 32.0, 1 / 32.0), QPointF(10 - 1 / 32.0, 10 - 1 / 32.0))},
      {QSizeF(10, 10), 0.1, QRectF(QPointF(1, 1), QPointF(9, 9))},
  };
  for (const Case& c : cases) {
    const QRectF clip = jigsawPsdSlotClipRect(c.size, c.ratio);
    EXPECT_NEAR(clip.left(), c.clip.left(), 1e-9) << c.size.width() << " at " << c.ratio;
    EXPECT_NEAR(clip.top(), c.clip.top(), 1e-9);
    EXPECT_NEAR(clip.right(), c.clip.right(), 1e-9);
    EXPECT_NEAR(clip.bottom(), c.clip.bottom(), 1e-9);
  }
}

class JigsawPsdPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    // A 400 × 300 template: grey preview, three 100 × 100 slots whose masks show only their left half.
    QImage templatePreview(400, 300, QImage::Format_RGB32);
    templatePreview.fill(QColor(128, 128, 128));
    ASSERT_TRUE(templatePreview.save(folder.filePath("t.preview.png")));
    QImage mask(100, 100, QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    // The temporary painter ends with this statement, so the mask is finished and no longer being
    // painted when it is saved below.
    QPainter(&mask).fillRect(0, 0, 50, 100, Qt::white);
    ASSERT_TRUE(mask.save(folder.filePath("t.mask.png")));
    // The first slot has a blue bar over its rows 40-59 (a layer above it in the template).
    QImage cover(100, 100, QImage::Format_ARGB32);
    cover.fill(Qt::transparent);
    QPainter(&cover).fillRect(0, 40, 100, 20, Qt::blue);
    ASSERT_TRUE(cover.save(folder.filePath("t.slot_0.cover.png")));
    PsdLayout layout{folder.filePath("t.psd"), folder.filePath("t.preview.png"), 400, 300, {}};
    for (int i = 0; i < 3; ++i) {
      // The slots start at x = 20, 150 and 280, so the last one ends at 380, inside the 400 wide
      // template. They share one mask file, and only slot 0 names a cover.
      layout.slots.append(PsdPhotoSlot{QRectF(20 + i * 130, 100, 100, 100), folder.filePath("t.mask.png"),
                                       i == 0 ? folder.filePath("t.slot_0.cover.png") : QString()});
    }
    controller.changeJigsawType(3);
    controller.selectTemplate(JigsawTemplate{"psd_t", "t", 3, TemplateType::psd, layout});
    // The lambda reads pickAnswer when the picker is called, so a test can set it after SetUp. It
    // answers from a local copy, which leaves the member as the test set it.
    pickers.pickOpenFile = [this](FilePickerTypeGroup) -> QCoro::Task<std::optional<QString>> {
      std::optional<QString> answer = pickAnswer;
      co_return answer;
    };
    controller.addPhoto(photo("red", Qt::red, QSize(200, 100)));
    controller.drainStartedWork(std::chrono::seconds(5));
    // Starting from index -1 means that a currentIndex of 0 seen later was set by what the test
    // did, not left over from adding the photo.
    controller.changeIndex(-1);
    preview = std::make_unique<JigsawPsdTemplatePreview>(controller, images, pickers);
    // The widget has the template's own size, so the drawing scale is 1 and offsets in template
    // pixels can be used as widget offsets.
    preview->resize(400, 300);
    preview->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview.get()));
    ASSERT_TRUE(test_support::pumpUntil([this] { return !controller.state().needsAutoScale; }));
    // Waits until the photo is really painted, since a grab taken earlier could miss it. The point
    // (25, 20) lies in the mask's opaque left half and above the blue bar, so it turns red only
    // through the photo.
    ASSERT_TRUE(test_support::pumpUntil([this] { return shown(inSlot(0, 25, 20)) == QColor(Qt::red); }));
  }
  void TearDown() override {
    // The preview goes first, while the controller, image cache and pickers it was built with
    // still exist. Work already started is then given up to five seconds to end before the members
    // are destroyed.
    preview.reset();
    controller.drainStartedWork(std::chrono::seconds(5));
  }

  QString photo(const QString& name, QColor colour, QSize size) {
    return jigsawSolidPhoto(folder, doubles, name, colour, size);
  }

  // Turns an offset from slot i's top left corner into a whole widget point. The offset is added
  // unscaled, so it equals template pixels only at scale 1.
  QPoint inSlot(int i, double x, double y) const { return (preview->slotRect(i).topLeft() + QPointF(x, y)).toPoint(); }
  QWindow* window() const { return preview->windowHandle(); }
  // Renders the widget afresh at each call and uses the widget point directly as a pixel index,
  // which assumes a device pixel ratio of 1.
  QColor shown(QPoint at) const { return preview->grab().toImage().pixelColor(at); }

  QTemporaryDir folder;
  JigsawControllerDoubles doubles;
  // Built from doubles, which must therefore be declared above it.
  JigsawToolController controller{jigsawTestDeps(doubles)};
  DecodedImageCache images;
  FilePickers pickers;
  std::optional<QString> pickAnswer;
  std::unique_ptr<JigsawPsdTemplatePreview> preview;
};

// Each point picks out one layer: red for the photo, blue for the cover, grey for the template's
// preview. The placeholder's 109 is the grey 128 with 15 % black over it: 128 × 0.85 = 108.8,
// rounded.
TEST_F(JigsawPsdPreviewTest, PhotoShowsOnlyWhereItsMaskIsOpaqueOverTheTemplatesPreviewUnderItsCover) {
  EXPECT_DOUBLE_EQ(preview->drawingScale(), 1);
  EXPECT_EQ(shown(inSlot(0, 25, 20)), QColor(Qt::red));
  EXPECT_EQ(shown(inSlot(0, 25, 80)), QColor(Qt::red));
  EXPECT_EQ(shown(inSlot(0, 25, 50)), QColor(Qt::blue));  // the layer above the slot stays over the photo
  EXPECT_EQ(shown(inSlot(0, 75, 50)), QColor(128, 128, 128));  // masked out: the preview shows
  EXPECT_EQ(shown(QPoint(5, 5)), QColor(128, 128, 128));
  // Slots 2 and 3 are placeholders of black at 15 % over the preview.
  EXPECT_EQ(shown(inSlot(2, 10, 10)), QColor(109, 109, 109));
}

TEST_F(JigsawPsdPreviewTest, EmptySlotAddsIntoTheFirstEmptySlotAndDragSwapsBetweenPhotos) {
  pickAnswer = photo("blue", Qt::blue, QSize(100, 100));
  // The click lands in slot 2, yet the photo is expected in slot 1, the first empty one, because
  // photos fill the slots in order.
  QTest::mouseClick(window(), Qt::LeftButton, {}, inSlot(2, 50, 50));
  ASSERT_TRUE(test_support::pumpUntil([this] { return controller.state().photos.size() == 2; }));
  // The photo is in the state before its image has to be on screen, so the painting needs a wait
  // of its own.
  ASSERT_TRUE(test_support::pumpUntil([this] { return shown(inSlot(1, 25, 50)) == QColor(Qt::blue); }));

  const QPoint from = inSlot(1, 25, 50);
  const QPoint to = inSlot(0, 25, 50);
  QTest::mousePress(window(), Qt::LeftButton, {}, from);
  // The slots are 130 apart, so each of the ten moves covers 13 pixels. The preview thus sees a
  // gradual drag rather than one jump.
  for (int step = 1; step <= 10; ++step) QTest::mouseMove(window(), from + (to - from) * step / 10);
  QTest::mouseRelease(window(), Qt::LeftButton, {}, to);
  EXPECT_TRUE(controller.state().photos[0].endsWith("blue.png"));
  EXPECT_TRUE(controller.state().photos[1].endsWith("red.png"));
  EXPECT_EQ(controller.state().currentIndex, 0);
}

TEST_F(JigsawPsdPreviewTest, PanningStopsAtTheCoverOverflowAndHandsFreeMovesTheCanvas) {
  // The 2:1 photo covers the 100 × 100 slot at 200 × 100: it pans ±50 across, not at all down.
  const QPoint start = inSlot(0, 25, 50);
  QTest::mousePress(window(), Qt::LeftButton, {}, start);
  // The last move is (72, 24) from the start. The pointer ends at x = 25 + 72 = 97 in a slot 100
  // wide, still inside slot 0, so this stays a pan and does not become a swap.
  for (int step = 1; step <= 6; ++step) QTest::mouseMove(window(), start + QPoint(step * 12, step * 4));
  QTest::mouseRelease(window(), Qt::LeftButton, {}, start + QPoint(72, 24));
  // The 72 across is cut to the overflow of (200 - 100) / 2 = 50, and the 24 down to 0.
  EXPECT_EQ(controller.state().imageCellOffsets[0], QPointF(50, 0));
  EXPECT_EQ(controller.state().currentIndex, 0);
  EXPECT_FALSE(controller.state().dragSourceIndex.has_value());

  controller.setHandsFreeMode(true);
  const QRectF before = preview->canvas();
  // Row 50 lies above the slots, which begin at row 100. The canvas must follow the pointer by
  // (190 - 200, 70 - 50) = (-10, 20).
  QTest::mousePress(window(), Qt::LeftButton, {}, QPoint(200, 50));
  QTest::mouseMove(window(), QPoint(190, 70));
  QTest::mouseRelease(window(), Qt::LeftButton, {}, QPoint(190, 70));
  EXPECT_EQ(preview->canvas().topLeft() - before.topLeft(), QPointF(-10, 20));
  EXPECT_EQ(shown(inSlot(2, 10, 10)), QColor(128, 128, 128));  // no placeholders in hands-free mode
}

}  // namespace
