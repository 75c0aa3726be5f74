// The closed-eye grid keeps each tile drawn ahead for scrolling; these cases change what a tile must show
// (the verdict and its regions, the correction, the photo's thumbnail) while the pointer rests outside the
// grid, and check the pixels the grid then shows, so a tile drawn from stale content is caught.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "page/component/common/decoded_image_cache.h"
#include "page/eye_detection/eye_detection_photo_grid.h"
#include "page/eye_detection/eye_detection_tile_painter.h"
#include "support/pump_until.h"

namespace {

using test_support::pumpUntil;

bool isClosedRed(QColor pixel) { return pixel.red() > 200 && pixel.green() < 60 && pixel.blue() < 80; }
bool isCorrectionOrange(QColor pixel) {
  return pixel.red() > 220 && pixel.green() > 70 && pixel.green() < 130 && pixel.blue() < 60;
}

class EyeDetectionPhotoGridTest : public ::testing::Test {
 protected:
  EyeDetectionPhotoGridTest()
      : images([this](const QString&, QSize) {
          QImage thumbnail(400, 300, QImage::Format_RGB32);
          thumbnail.fill(photoColour);
          ++decodes;
          return QtConcurrent::run([thumbnail] { return thumbnail; });
        }) {
    photos.push_back(EyePhotoState{.file = QStringLiteral("/shots/one.jpg"),
                                   .id = 1,
                                   .status = EyeStatus::Done,
                                   .detectedClosed = true,
                                   .manualClosed = std::nullopt,
                                   .closedRegions = {{80, 100, 120, 60}},
                                   .imageWidth = 400,
                                   .imageHeight = 300,
                                   .unreadable = {}});
    window.resize(400, 300);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    grid = new EyeDetectionPhotoGrid(photos, images, {}, systemAppClock(), &window);
    layout->addWidget(grid);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The pointer rests outside the window, so no tile is hovered and every tile is drawn ahead.
    QTest::mouseMove(window.windowHandle(), QPoint(-50, -50));
    show();
    EXPECT_TRUE(pumpUntil([&] { return images.pendingCount() == 0 && decodes == 1; }));
    QTest::qWait(20);
  }

  // What the page does after each change: shows the same photos again.
  void show() {
    grid->setShown({0}, false);
    QTest::qWait(20);
  }
  QImage tile() const { return grid->viewport()->grab(grid->tileOfPhoto(0)).toImage(); }
  // The place of the photo's region on its tile, from the same cover fit the grid uses.
  QRectF regionOnTile(const bridge::ClosedEyeRegion& region) const {
    return eyeRegionsOnCanvas({region}, QSizeF(400, 300), QSizeF(grid->tileOfPhoto(0).size())).front();
  }
  // Whether the region's left edge shows in red on the tile (the 2-wide stroke lies across it).
  bool edgeIsRed(const QImage& shown, const QRectF& region) const {
    const int x = int(std::lround(region.left()));
    const int y = int(std::lround(region.center().y()));
    for (int dx = -1; dx <= 1; ++dx)
      if (isClosedRed(shown.pixelColor(x + dx, y))) return true;
    return false;
  }
  int count(const QImage& shown, bool (*matches)(QColor)) const {
    int found = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) found += matches(shown.pixelColor(x, y)) ? 1 : 0;
    return found;
  }

  QColor photoColour = QColor(40, 120, 220);
  int decodes = 0;
  EyePhotoList photos;
  DecodedImageCache images;
  QWidget window;
  EyeDetectionPhotoGrid* grid = nullptr;
};

TEST_F(EyeDetectionPhotoGridTest, AChangedVerdictRegionOrCorrectionRedrawsTheTileAtOnce) {
  const bridge::ClosedEyeRegion first{80, 100, 120, 60};
  const bridge::ClosedEyeRegion moved{250, 40, 100, 50};
  QImage shown = tile();
  ASSERT_TRUE(edgeIsRed(shown, regionOnTile(first))) << "the closed eye's rectangle";
  EXPECT_EQ(shown.pixelColor(regionOnTile(first).center().toPoint()), photoColour) << "the photo inside it";
  const int badgeAndRectangle = count(shown, isClosedRed);

  photos[0].closedRegions = {moved};
  show();
  shown = tile();
  EXPECT_FALSE(edgeIsRed(shown, regionOnTile(first))) << "the old rectangle is gone";
  EXPECT_TRUE(edgeIsRed(shown, regionOnTile(moved))) << "the new one is drawn";

  photos[0].detectedClosed = false;
  photos[0].closedRegions.clear();
  show();
  shown = tile();
  EXPECT_EQ(count(shown, isClosedRed), 0) << "an open photo shows neither rectangle nor badge";
  EXPECT_EQ(count(shown, isCorrectionOrange), 0);

  photos[0].manualClosed = true;
  show();
  shown = tile();
  const int badge = count(shown, isClosedRed);
  EXPECT_GT(badge, 20) << "corrected to closed: the badge shows";
  EXPECT_LT(badge, badgeAndRectangle) << "but no rectangle without engine regions";
  EXPECT_FALSE(edgeIsRed(shown, regionOnTile(moved)));
  EXPECT_GT(count(shown, isCorrectionOrange), 10) << "and the correction's dot";

  photos[0].manualClosed.reset();
  show();
  EXPECT_EQ(count(tile(), isCorrectionOrange), 0) << "a cleared correction takes its dot away";
}

TEST_F(EyeDetectionPhotoGridTest, APhotoDecodedAgainReplacesTheTileDrawnFromItsOldThumbnail) {
  const QPoint middle(tile().width() / 2, 10);
  ASSERT_EQ(tile().pixelColor(middle), photoColour);

  // The file was rewritten: its thumbnail is forgotten and decodes again with the new content.
  photoColour = QColor(200, 160, 30);
  images.evictFile(photos[0].file);
  show();
  ASSERT_TRUE(pumpUntil([&] { return decodes == 2 && images.pendingCount() == 0; }))
      << "painting the tile asks for the forgotten thumbnail again";
  ASSERT_TRUE(pumpUntil([&] { return tile().pixelColor(middle) == QColor(200, 160, 30); }))
      << "the tile shows the new thumbnail, not the picture drawn from the old one";
  EXPECT_TRUE(edgeIsRed(tile(), regionOnTile(photos[0].closedRegions.front()))) << "with its marks drawn again";
}

}  // namespace
