// The grid cells' thumbnails made ready at their size: the picture fits the photo whole or filling the cell,
// cuts the rounded corners, keeps the device pixel ratio, and a cell painted from it looks like the same cell
// painted the quick way; the pictures are made once on the worker pool and announced.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "smart_pick/page/grid/sp_cell_pictures.h"
#include "smart_pick/page/grid/sp_photo_cell_painter.h"

namespace {

// Left half red, right half blue: where each lands shows how the photo was fitted.
QImage halvesPicture(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QPainter(&image).fillRect(QRect(0, 0, size.width() / 2, size.height()), Qt::red);
  return image;
}

bool isRedPixel(QColor c) { return c.red() > 200 && c.blue() < 60 && c.alpha() == 255; }
bool isBluePixel(QColor c) { return c.blue() > 200 && c.red() < 60 && c.alpha() == 255; }

TEST(SpCellPictureTest, ThePhotoIsFittedAndTheCornersAreCut) {
  struct Case {
    const char* what;
    QSize source;
    bool wholePhoto;
    double ratio;
    bool bandsFree;  // the rows above and below a wide photo left transparent
  };
  for (const Case& c : {
           Case{"a wide photo whole in a square", {400, 200}, true, 1, true},
           Case{"a wide photo filling a square", {400, 200}, false, 1, false},
           Case{"whole at twice the pixels", {400, 200}, true, 2, true},
           Case{"filling at twice the pixels", {400, 200}, false, 2, false},
       }) {
    SCOPED_TRACE(c.what);
    const QSize device = QSize(100, 100) * c.ratio;
    const QImage picture = spMakeCellPicture(
        halvesPicture(c.source), {.deviceSize = device, .ratio = c.ratio, .wholePhoto = c.wholePhoto, .radius = 4});
    ASSERT_EQ(picture.size(), device);
    EXPECT_DOUBLE_EQ(picture.devicePixelRatio(), c.ratio);
    const auto at = [&](int x, int y) { return picture.pixelColor(QPoint(x, y) * c.ratio); };
    EXPECT_TRUE(isRedPixel(at(10, 50)));
    EXPECT_TRUE(isBluePixel(at(90, 50)));
    EXPECT_EQ(at(0, 0).alpha(), 0) << "the corner itself is cut";
    if (c.bandsFree) {
      EXPECT_EQ(at(50, 10).alpha(), 0) << "above the photo";
      EXPECT_EQ(at(50, 90).alpha(), 0) << "below the photo";
      EXPECT_TRUE(isRedPixel(at(1, 50))) << "the photo reaches the side, away from the corners";
    } else {
      EXPECT_TRUE(isRedPixel(at(30, 2))) << "the photo reaches the top";
      EXPECT_TRUE(isBluePixel(at(70, 97))) << "and the bottom";
      EXPECT_EQ(at(0, 99).alpha(), 0) << "every corner is cut";
      EXPECT_EQ(at(99, 0).alpha(), 0);
      EXPECT_GT(at(2, 2).alpha(), 0) << "only the corner";
    }
  }
}

// A cell painted from its ready picture and the same cell painted the quick way show the photo alike; the
// picture brings the rounded corners.
TEST(SpCellPictureTest, ACellFromItsPictureLooksLikeTheQuickOne) {
  const SpImage photo{};
  for (const bool wholePhoto : {true, false}) {
    SCOPED_TRACE(wholePhoto ? "whole" : "filling");
    const QImage source = halvesPicture({400, 200});
    const QImage ready = spMakeCellPicture(source, {.deviceSize = {120, 120},
                                                    .ratio = 1,
                                                    .wholePhoto = wholePhoto,
                                                    .radius = kSpCellRadius,
                                                    .ground = kSpCellGround});
    const auto paint = [&](const QImage* picture) {
      QImage canvas(140, 140, QImage::Format_ARGB32_Premultiplied);
      canvas.fill(Qt::black);
      QPainter painter(&canvas);
      SpPhotoCellLook look{.photo = &photo,
                           .thumbnail = source,
                           .picture = picture,
                           .unreadable = false,
                           .pickRunning = false,
                           .wholePhoto = wholePhoto,
                           .showInfo = false,
                           .hovered = false};
      paintSpPhotoCell(painter, QRectF(10, 10, 120, 120), look);
      return canvas;
    };
    const QImage quick = paint(nullptr);
    const QImage fromPicture = paint(&ready);
    for (const QPoint point : {QPoint(20, 70), QPoint(120, 70), QPoint(70, 12), QPoint(70, 127), QPoint(12, 70),
                               QPoint(127, 70), QPoint(5, 70)}) {
      SCOPED_TRACE(testing::Message() << point.x() << "," << point.y());
      const QColor a = quick.pixelColor(point);
      const QColor b = fromPicture.pixelColor(point);
      EXPECT_NEAR(a.red(), b.red(), 40);
      EXPECT_NEAR(a.green(), b.green(), 4) << "the same ground";
      EXPECT_NEAR(a.blue(), b.blue(), 40);
    }
    EXPECT_EQ(fromPicture.pixelColor(10, 10), QColor(Qt::black)) << "the rounded corner shows the ground";
  }
}

// Made on the page, the picture is opaque (copied, not blended, to the screen) and looks on the page as the
// transparent one does: the page in the cut corners, the cell's ground and the photo alike.
TEST(SpCellPictureTest, APictureMadeOnThePageLooksLikeTheTransparentOneOnIt) {
  for (const bool wholePhoto : {true, false}) {
    SCOPED_TRACE(wholePhoto ? "whole" : "filling");
    const QImage source = halvesPicture({400, 200});
    SpCellPictureShape shape{.deviceSize = {120, 120},
                             .ratio = 1,
                             .wholePhoto = wholePhoto,
                             .radius = kSpCellRadius,
                             .ground = kSpCellGround,
                             .page = 0};
    const QImage cut = spMakeCellPicture(source, shape);
    shape.page = kSpPageGround;
    const QImage onPage = spMakeCellPicture(source, shape);
    EXPECT_FALSE(onPage.hasAlphaChannel());
    EXPECT_TRUE(cut.hasAlphaChannel());
    QImage expected(120, 120, QImage::Format_RGB32);
    expected.fill(QColor::fromRgb(kSpPageGround));
    QPainter(&expected).drawImage(0, 0, cut);
    EXPECT_EQ(onPage.pixelColor(0, 0), QColor::fromRgb(kSpPageGround)) << "the corner shows the page";
    for (const QPoint point : {QPoint(0, 0), QPoint(1, 1), QPoint(60, 5), QPoint(10, 60), QPoint(110, 60), QPoint(60, 118)}) {
      SCOPED_TRACE(testing::Message() << point.x() << "," << point.y());
      const QColor a = expected.pixelColor(point);
      const QColor b = onPage.pixelColor(point);
      EXPECT_NEAR(a.red(), b.red(), 2);
      EXPECT_NEAR(a.green(), b.green(), 2);
      EXPECT_NEAR(a.blue(), b.blue(), 2);
    }
  }
}

TEST(SpCellPicturesTest, APictureIsMadeOnceAnnouncedAndThenFound) {
  SpCellPictures pictures;
  QSignalSpy ready(&pictures, &SpCellPictures::pictureReady);
  const QImage source = halvesPicture({400, 200});
  const SpCellPictureShape shape{.deviceSize = {80, 80}, .ratio = 1, .wholePhoto = true, .radius = 4};
  EXPECT_EQ(pictures.find(source, shape), nullptr) << "asked for, not ready yet";
  EXPECT_EQ(pictures.find(source, shape), nullptr);
  EXPECT_EQ(pictures.inFlight(), 1) << "asked for once while it is made";
  ASSERT_TRUE(QTest::qWaitFor([&] { return ready.count() == 1; }, 5000));
  const QImage* found = pictures.find(source, shape);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->size(), QSize(80, 80));
  EXPECT_TRUE(isRedPixel(found->pixelColor(10, 40)));

  // Another size, another fit and a new decode of the photo are pictures of their own, asked for in one paint
  // and made together.
  struct Case {
    const char* what;
    QImage source;
    SpCellPictureShape shape;
  };
  const QImage redecoded = source.copy();
  const Case cases[] = {
      {"another size", source, {.deviceSize = {90, 90}, .ratio = 1, .wholePhoto = true, .radius = 4}},
      {"filling", source, {.deviceSize = {80, 80}, .ratio = 1, .wholePhoto = false, .radius = 4}},
      {"a new decode", redecoded, shape},
      {"on the page", source,
       {.deviceSize = {80, 80}, .ratio = 1, .wholePhoto = true, .radius = 4, .ground = 0, .page = kSpPageGround}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pictures.find(c.source, c.shape), nullptr);
  }
  EXPECT_EQ(pictures.inFlight(), 4);
  ASSERT_TRUE(QTest::qWaitFor([&] { return pictures.inFlight() == 0; }, 5000));
  EXPECT_EQ(ready.count(), 2) << "one announcement for the four";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QImage* made = pictures.find(c.source, c.shape);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->size(), c.shape.deviceSize);
    // Whole, the wide photo leaves the top rows free (the page shows there when given); filling, it covers them.
    const QColor top = made->pixelColor(made->width() / 2, 3);
    if (c.shape.page != 0) {
      EXPECT_EQ(top, QColor::fromRgb(kSpPageGround));
    } else {
      EXPECT_EQ(top.alpha(), c.shape.wholePhoto ? 0 : 255);
    }
  }
}

}  // namespace
