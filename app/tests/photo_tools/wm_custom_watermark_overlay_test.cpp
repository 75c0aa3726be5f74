// The custom-position watermark over a previewed photo in a shown window: a drag through the window moves
// the painted text by the same share of the photo, the position stops at the photo's edges, and opacity 0
// paints nothing.
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include "photo_tools/controller/watermark_tool_controller.h"
#include "photo_tools/page/wm_custom_watermark_overlay.h"
#include "pt_dialog_input.h"
#include "pt_fixture.h"
#include "run_until_done.h"

namespace test_support {
namespace {

class WmCustomOverlayTest : public PtToolTest {
 protected:
  void SetUp() override {
    PtToolTest::SetUp();
    WatermarkToolDeps deps;
    deps.imageDimensions = [](QString) -> QCoro::Task<bridge::ImageDimensions> {
      co_return bridge::ImageDimensions{3000, 2000};
    };
    deps.systemTempFolder = folder.path();
    tool = std::make_unique<WatermarkToolController>(env(), std::move(deps));
    tool->addPhotos({touch(QStringLiteral("a.jpg"))});
    tool->setWmLayout(2);
    tool->setWmText(QStringLiteral("样片样片"));
    tool->setOpacity(100);
    window.setStyleSheet(QStringLiteral("background: black;"));
    window.resize(300, 200);
    overlay = new PtWmCustomWatermarkOverlay(*tool, &window);
    overlay->setGeometry(0, 0, 300, 200);  // the 3000 × 2000 photo at a tenth
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  // The box of the bright pixels the window shows; empty when there are none.
  QRect brightBox() {
    const QImage shown = window.grab().toImage();
    QRect box;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        if (qGray(shown.pixel(x, y)) > 128) box |= QRect(x, y, 1, 1);
    return box;
  }

  QRectF expectedBoxInWindow() const {
    const QRectF box = overlay->unitBoxInPhoto();
    return {box.x() / 10, box.y() / 10, box.width() / 10, box.height() / 10};
  }

  std::unique_ptr<WatermarkToolController> tool;
  QWidget window;
  PtWmCustomWatermarkOverlay* overlay = nullptr;
};

TEST_F(WmCustomOverlayTest, TextSitsInsideItsBoxAndFollowsADrag) {
  const QRect before = brightBox();
  ASSERT_FALSE(before.isEmpty());
  EXPECT_TRUE(expectedBoxInWindow().adjusted(-1, -1, 1, 1).contains(QRectF(before)))
      << before.x() << "," << before.y() << " " << before.width() << "x" << before.height();
  ptDragOn(overlay, {150, 100}, {180, 120});
  EXPECT_NEAR(tool->settings().customNormX, 0.6, 1e-9);
  EXPECT_NEAR(tool->settings().customNormY, 0.6, 1e-9);
  const QRect after = brightBox();
  EXPECT_NEAR(after.center().x() - before.center().x(), (3000 - overlay->unitBoxInPhoto().width()) * 0.1 / 10, 2);
  EXPECT_TRUE(expectedBoxInWindow().adjusted(-1, -1, 1, 1).contains(QRectF(after)));
}

TEST_F(WmCustomOverlayTest, DragBeyondThePhotoStopsAtItsCorner) {
  ptDragOn(overlay, {150, 100}, {-200, 400});
  EXPECT_EQ(tool->settings().customNormX, 0.0);
  EXPECT_EQ(tool->settings().customNormY, 1.0);
  const QRect shown = brightBox();
  EXPECT_LT(shown.left(), 5) << "the box lies in the bottom-left corner";
  EXPECT_GT(shown.bottom(), 190);
}

TEST_F(WmCustomOverlayTest, OpacityZeroPaintsNothing) {
  tool->setOpacity(0);
  EXPECT_TRUE(brightBox().isEmpty());
}

}  // namespace
}  // namespace test_support
