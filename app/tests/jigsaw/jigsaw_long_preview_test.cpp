// The long image preview driven by the mouse through its window: the strip drawn with its photos' colours,
// its real size stored after the first frame, selecting with the buttons beside the strip, swapping by a
// drag, and hands-free moves of the canvas.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "jigsaw/page/jigsaw_action_column.h"
#include "jigsaw/page/jigsaw_long_image_preview.h"
#include "jigsaw_controller_fixture.h"
#include "page/component/common/decoded_image_cache.h"
#include "pump_until.h"

namespace {

class JigsawLongPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    // The colour checks compare exact pixels, so the blur is turned off first.
    controller.changeShadowBlur(0);
    controller.addPhotos({photo("red", Qt::red, QSize(400, 300)), photo("blue", Qt::blue, QSize(300, 400)),
                          photo("green", Qt::green, QSize(400, 400))});
    controller.drainStartedWork(std::chrono::seconds(5));
    // Starts every test with nothing selected, so a later index comes from the test's own clicks
    // and drags.
    controller.changeIndex(-1);
    preview = std::make_unique<JigsawLongImagePreview>(controller, images, FilePickers{});
    preview->resize(500, 700);
    preview->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview.get()));
    // The first layout ends automatic scaling and stores the real size; the tests need both before
    // they use the rectangles.
    ASSERT_TRUE(test_support::pumpUntil([this] {
      return !controller.state().needsAutoScale && controller.state().jigsawHeight > 0;
    }));
    // The photo's colour may come later than the layout, so wait until the first one is really
    // painted.
    ASSERT_TRUE(test_support::pumpUntil([this] { return shown(centre(0)) == QColor(Qt::red); }));
  }
  // The preview was built on controller and images, so it goes before the remaining work is
  // drained.
  void TearDown() override {
    preview.reset();
    controller.drainStartedWork(std::chrono::seconds(5));
  }

  QString photo(const QString& name, QColor colour, QSize size) {
    return jigsawSolidPhoto(folder, doubles, name, colour, size);
  }

  // Follows the current layout: after a swap or a type change the same index gives another point,
  // so a drag stores its two ends beforehand.
  QPoint centre(int i) const { return preview->itemRect(i).center().toPoint(); }
  QWindow* window() const { return preview->windowHandle(); }
  // Renders the widget anew on each call, so it can be polled. The widget point serves as the
  // pixel index, which holds at a device pixel ratio of 1.
  QColor shown(QPoint at) const { return preview->grab().toImage().pixelColor(at); }
  QString photoName(int i) const { return QFileInfo(controller.state().photos[i]).baseName(); }

  QTemporaryDir folder;
  JigsawControllerDoubles doubles;
  JigsawToolController controller{jigsawTestDeps(doubles)};
  DecodedImageCache images;
  std::unique_ptr<JigsawLongImagePreview> preview;
};

TEST_F(JigsawLongPreviewTest, StripShowsEachPhotoInOrderAndStoresItsRealSize) {
  // Base 400 from the first photo: border and gap 12, inner 376, lengths 282, 501.33 and 376.
  EXPECT_EQ(controller.state().longImageWidth, 400);
  // The length is 2 × 12 for the borders, 2 × 12 for the gaps and 282 + 501.33 + 376 for the
  // photos: 1207.33, stored as 1207.
  EXPECT_EQ(QSize(controller.state().jigsawWidth, controller.state().jigsawHeight), QSize(400, 1207));
  EXPECT_TRUE(test_support::pumpUntil([this] { return shown(centre(1)) == QColor(Qt::blue); }));
  EXPECT_TRUE(test_support::pumpUntil([this] { return shown(centre(2)) == QColor(Qt::green); }));
  const QRectF canvas = preview->canvas();
  EXPECT_NEAR(canvas.height(), 700, 1e-6);  // fitted to the area's height
  // The strip is shown at 700 / 1207 = 0.58, so its 12-pixel border is about 7 pixels wide on
  // screen and a point 2 pixels in lies on it.
  EXPECT_EQ(shown((canvas.topLeft() + QPointF(2, 2)).toPoint()), QColor(Qt::white));  // the border, in bgColor
  EXPECT_EQ(shown(QPoint(2, 2)), QColor::fromRgba(0xFF18181A));

  controller.changeLongImageType(2);
  // A horizontal strip takes its base from the first photo's height, here 300.
  ASSERT_TRUE(test_support::pumpUntil([this] { return controller.state().longImageHeight == 300; }));
  EXPECT_LT(preview->itemRect(0).right(), preview->itemRect(1).left());
}

TEST_F(JigsawLongPreviewTest, ClickSelectsAndTheButtonsStandBesideTheStrip) {
  QTest::mouseClick(window(), Qt::LeftButton, {}, centre(1));
  EXPECT_EQ(controller.state().currentIndex, 1);
  auto* actions = preview->findChild<JigsawActionColumn*>();
  ASSERT_NE(actions, nullptr);
  ASSERT_TRUE(test_support::pumpUntil([&] { return actions->isVisible(); }));
  EXPECT_EQ(actions->x(), int(preview->canvas().right() + 10));
  EXPECT_EQ(actions->y(), int(preview->itemRect(1).top()));
  // One pixel in from the left edge and 20 down, clear of the corner, where the selected photo
  // shows its accent.
  const QPoint accent = (preview->itemRect(1).topLeft() + QPointF(1, 20)).toPoint();
  EXPECT_EQ(shown(accent), QColor::fromRgba(0xFF00E64B));

  controller.setHandsFreeMode(true);
  EXPECT_FALSE(actions->isVisible());
}

TEST_F(JigsawLongPreviewTest, DraggingAPhotoOntoAnotherSwapsThemAndTheSelectionFollows) {
  const QPoint from = centre(2);
  const QPoint to = centre(0);
  QTest::mousePress(window(), Qt::LeftButton, {}, from);
  // The path is cut into small moves as a real drag would be; step 8 of 8 lands exactly on the
  // target.
  for (int step = 1; step <= 8; ++step) QTest::mouseMove(window(), from + (to - from) * step / 8);
  QTest::mouseRelease(window(), Qt::LeftButton, {}, to);
  // A swap and not an insertion: red goes to the place green left, while an insertion would have
  // moved it to 1.
  EXPECT_EQ(photoName(0), "green");
  EXPECT_EQ(photoName(2), "red");
  EXPECT_EQ(controller.state().currentIndex, 0);
  EXPECT_FALSE(controller.state().dragSourceIndex.has_value());
  // The strip is laid out again with the swapped proportions: green is square now at the top.
  EXPECT_NEAR(preview->itemRect(0).width(), preview->itemRect(0).height(), 1);
  ASSERT_TRUE(test_support::pumpUntil([this] { return shown(centre(0)) == QColor(Qt::green); }));
}

TEST_F(JigsawLongPreviewTest, HandsFreeDragMovesTheCanvasAndDoubleClickPutsItBack) {
  controller.setHandsFreeMode(true);
  const QRectF before = preview->canvas();
  QTest::mousePress(window(), Qt::LeftButton, {}, QPoint(250, 350));
  QTest::mouseMove(window(), QPoint(270, 330));
  QTest::mouseRelease(window(), Qt::LeftButton, {}, QPoint(270, 330));
  EXPECT_EQ(preview->canvas().topLeft() - before.topLeft(), QPointF(20, -20));
  // The drag moves the canvas only; no photo gets selected by it.
  EXPECT_EQ(controller.state().currentIndex, -1);
  QTest::mouseDClick(window(), Qt::LeftButton, {}, QPoint(250, 350));
  EXPECT_EQ(preview->canvas(), before);
}

}  // namespace
