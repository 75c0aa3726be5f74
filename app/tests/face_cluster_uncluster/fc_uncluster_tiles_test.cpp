// The painted cells: the selection mark in the accent green (border and light tint), the hover hairline,
// the brighter add tile under the pointer, and the texts of the tile and of the removal question.
#include <QCoreApplication>
#include <QFuture>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "face_cluster/page/view/fc_cell_image_cache.h"
#include "page/component/common/decoded_image_cache.h"
#include "face_cluster/page/view/fc_uncluster_tiles.h"

namespace {

// Side of the square test canvas in pixels; the middle pixel is at 20 and the last one at 39.
constexpr int kSide = 40;
// Mostly red, so that the green of the selection and the white of the hover line both stand out
// against it.
const QColor kPhoto(200, 40, 40);

QImage paintedTile(const FcPhotoTileLook& look) {
  QImage canvas(kSide, kSide, QImage::Format_ARGB32);
  // Black below the tile makes translucent layers measurable, because whatever light a pixel has
  // was added by the painting.
  canvas.fill(Qt::black);
  QPainter painter(&canvas);
  paintPhotoTile(painter, QRectF(0, 0, kSide, kSide), look);
  return canvas;
}

FcPhotoTileLook photoLook(bool selected, bool hovered) {
  QImage photo(10, 10, QImage::Format_RGB32);
  // One flat colour stays the same when scaled from 10 to 40 pixels, so pixels can be compared
  // exactly wherever nothing lies over the photo.
  photo.fill(kPhoto);
  FcPhotoTileLook look;
  look.image = photo;
  look.selected = selected;
  look.hovered = hovered;
  return look;
}

TEST(FcUnclusterTilesTest, ASelectedPhotoHasAGreenBorderAndAGreenTint) {
  const QImage plain = paintedTile(photoLook(false, false));
  const QImage selected = paintedTile(photoLook(true, false));
  const QColor green = QColor::fromRgba(kFcSelectionGreen);

  EXPECT_EQ(plain.pixelColor(kSide / 2, kSide / 2), kPhoto);
  EXPECT_EQ(selected.pixelColor(1, kSide / 2), green) << "left border";
  EXPECT_EQ(selected.pixelColor(kSide / 2, kSide - 2), green) << "bottom border";
  const QColor tinted = selected.pixelColor(kSide / 2, kSide / 2);
  // 20 % of the green over the photo.
  EXPECT_NEAR(tinted.red(), 0.8 * kPhoto.red() + 0.2 * green.red(), 2);
  // The photo gives 0.8 * 40 = 32 here and the selection green adds a fifth of its own channel.
  // The tolerance of 2 takes up rounding in the blend.
  EXPECT_NEAR(tinted.green(), 0.8 * kPhoto.green() + 0.2 * green.green(), 2);
  EXPECT_NEAR(tinted.blue(), 0.8 * kPhoto.blue() + 0.2 * green.blue(), 2);
}

TEST(FcUnclusterTilesTest, AFadingPhotoShowsThroughByItsOpacity) {
  FcPhotoTileLook look = photoLook(false, false);
  look.imageOpacity = 0;
  const QColor hidden = paintedTile(look).pixelColor(kSide / 2, kSide / 2);
  look.imageOpacity = 0.5;
  const QColor half = paintedTile(look).pixelColor(kSide / 2, kSide / 2);
  // White at about a tenth of its strength over black gives 255 * 0.1, or roughly 26.
  EXPECT_NEAR(hidden.red(), 26, 2) << "only the faint white fill over the black";
  // Half opacity lies midway between the bare fill and the photo: (26 + 200) / 2 = 113.
  EXPECT_NEAR(half.red(), (hidden.red() + kPhoto.red()) / 2, 3);
}

TEST(FcUnclusterTilesTest, OnlyAHoveredUnselectedPhotoHasAWhiteHairline) {
  const QImage plain = paintedTile(photoLook(false, false));
  const QImage hovered = paintedTile(photoLook(false, true));
  EXPECT_EQ(plain.pixelColor(0, kSide / 2), kPhoto) << "no border while the pointer is elsewhere";
  // The photo's lightness is (200 + 40) / 2 = 120, so the line has to exceed 160. The margin keeps
  // a rounding difference from passing as a border.
  EXPECT_GT(hovered.pixelColor(0, kSide / 2).lightness(), plain.pixelColor(0, kSide / 2).lightness() + 40);
  EXPECT_EQ(hovered.pixelColor(2, kSide / 2), kPhoto) << "a hairline, not a frame";
}

TEST(FcUnclusterTilesTest, TheAddTileBrightensUnderThePointer) {
  // The canvas is 160 pixels wide here, which leaves room for a sample of the bare fill well away
  // from the plus at its centre, (80, 80).
  auto paint = [](bool hovered) {
    QImage canvas(kSide * 4, kSide * 4, QImage::Format_ARGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    paintPickImageTile(painter, QRectF(0, 0, canvas.width(), canvas.height()), hovered);
    return canvas;
  };
  const QImage idle = paint(false);
  const QImage hovered = paint(true);
  const QPoint fill(30, 20);  // inside, away from the plus and the border
  EXPECT_GT(hovered.pixelColor(fill).lightness(), idle.pixelColor(fill).lightness());
  EXPECT_GT(idle.pixelColor(fill).lightness(), 0) << "a faint fill even at rest";
  const QPoint plus(idle.width() / 2, idle.height() / 2);
  EXPECT_GT(hovered.pixelColor(plus).lightness(), idle.pixelColor(plus).lightness());
}

// Leaves look.image unset, so whatever appears comes from the failure mark and the tile's own
// fill.
QImage failedTile(std::optional<ImageDecodeFailure> failure) {
  FcPhotoTileLook look;
  look.failure = failure;
  QImage canvas(200, 200, QImage::Format_ARGB32);
  canvas.fill(Qt::black);
  QPainter painter(&canvas);
  paintPhotoTile(painter, QRectF(0, 0, 200, 200), look);
  return canvas;
}

TEST(FcUnclusterTilesTest, AFailedPhotoDrawsItsMarkInsteadOfAnImage) {
  for (const ImageDecodeFailure failure : {ImageDecodeFailure::Missing, ImageDecodeFailure::Unreadable}) {
    const QImage canvas = failedTile(failure);
    int marked = 0;
    for (int y = 60; y < 140; ++y) {
      // Counts bright pixels in the middle 80 by 80 square. The threshold of 100 is far above a
      // faint fill such as the 26 measured earlier, so the fill alone does not count as a mark.
      for (int x = 60; x < 140; ++x) marked += canvas.pixelColor(x, y).lightness() > 100 ? 1 : 0;
    }
    EXPECT_GT(marked, 50) << "the icon and text stand in the middle";
  }
}

TEST(FcUnclusterTilesTest, AGonePhotoAndAnUnreadableOneSayDifferentThings) {
  EXPECT_EQ(fcPhotoFailureText(ImageDecodeFailure::Missing), QString::fromUtf8("照片被删除"));
  EXPECT_EQ(fcPhotoFailureText(ImageDecodeFailure::Unreadable), QString::fromUtf8("照片无法读取"));
  const QImage gone = failedTile(ImageDecodeFailure::Missing);
  const QImage unreadable = failedTile(ImageDecodeFailure::Unreadable);
  // The 50-pixel icon and the line under it stand centred together: the icon ends near y 113.
  const QRect textBand(0, 115, 200, 40);
  // The band covers rows 115 to 154. Comparing it apart from rows 0 to 114 shows that the two
  // failures differ in their text and in nothing else.
  EXPECT_NE(gone.copy(textBand), unreadable.copy(textBand)) << "the line under the icon differs";
  EXPECT_EQ(gone.copy(0, 0, 200, 115), unreadable.copy(0, 0, 200, 115)) << "the same icon above it";
}

TEST(FcUnclusterTilesTest, TheRemovalQuestionNamesOnePhotoOrTheirNumber) {
  struct Case {
    int count;
    const char* text;
  };
  // Counts of 0 and 1 share the wording for a single photo; the number appears from 2 on.
  for (const Case& c : {Case{0, "确定要删除 该照片 吗？删除后无法撤销。"}, Case{1, "确定要删除 该照片 吗？删除后无法撤销。"},
                        Case{2, "确定要删除 2 张照片 吗？删除后无法撤销。"}, Case{12, "确定要删除 12 张照片 吗？删除后无法撤销。"}}) {
    EXPECT_EQ(fcDeletePhotosConfirmText(c.count), QString::fromUtf8(c.text)) << c.count;
  }
  EXPECT_EQ(fcPickImageHint(), QString::fromUtf8("点击导入照片（jpg,png）"));
}

// A wide photo of stripes, so that any shift or different scaling changes pixels.
QImage stripedPhoto() {
  QImage photo(300, 120, QImage::Format_RGB32);
  QPainter painter(&photo);
  for (int x = 0; x < photo.width(); x += 7) painter.fillRect(x, 0, 4, photo.height(), QColor(x % 256, 90, 255 - x % 256));
  // The upright stripes look the same after a vertical shift, so this level band is what reveals
  // one.
  painter.fillRect(0, 50, photo.width(), 9, Qt::yellow);
  return photo;
}

// The decoded photo drawn straight into a cell, as the cells drew it before they had scaled copies.
QImage directlyDrawn(const QImage& photo, QSize cell, ImageFit fit) {
  QImage canvas(cell, QImage::Format_ARGB32_Premultiplied);
  // Where Contain leaves bands beside the photo they stay transparent, so the comparison covers
  // the alpha of the empty parts too.
  canvas.fill(Qt::transparent);
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(fittedRect(photo.size(), QRectF(QPointF(0, 0), QSizeF(cell)), fit), photo);
  return canvas;
}

// Returns the largest difference of any one channel at any pixel, alpha included, and 0 for equal
// images. Both images must have the same size, since b is read at the coordinates of a.
int maxChannelDifference(const QImage& a, const QImage& b) {
  int most = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QColor p = a.pixelColor(x, y);
      const QColor q = b.pixelColor(x, y);
      most = std::max({most, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()), std::abs(p.blue() - q.blue()),
                       std::abs(p.alpha() - q.alpha())});
    }
  }
  return most;
}

struct CellCase {
  ImageFit fit;
  QSize cell;
};

class FcCellImageCacheTest : public ::testing::TestWithParam<CellCase> {
 protected:
  DecodedImageCache photos{[this](const QString&, QSize) {
    ++decodes;
    return QtFuture::makeReadyFuture(stripedPhoto());
  }};
  int decodes = 0;
};

TEST_P(FcCellImageCacheTest, TheScaledCopyHasThePixelsOfTheDirectDrawAndIsMadeOncePerSize) {
  const CellCase& param = GetParam();
  FcCellImageCache cells(photos, param.fit);
  const QString path = QStringLiteral("/photos/a.jpg");
  // The first lookup starts the decode and returns nothing, even though the future is already
  // finished: the result arrives through the event loop.
  EXPECT_FALSE(cells.cellImage(path, param.cell, 1).has_value()) << "not decoded yet";
  QCoreApplication::processEvents();  // the ready decode is delivered

  const std::optional<QImage> first = cells.cellImage(path, param.cell, 1);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->size(), param.cell);
  // Both sides are brought to one format so that only the pixels are compared. Equality is exact
  // here, as a copy that is off by a fraction of a pixel would blur the stripes differently.
  EXPECT_EQ(first->convertToFormat(QImage::Format_ARGB32_Premultiplied), directlyDrawn(stripedPhoto(), param.cell, param.fit));
  const std::optional<QImage> again = cells.cellImage(path, param.cell, 1);
  // Equal cache keys mean that both QImages share the same data, which equal pixels alone would
  // not prove.
  EXPECT_EQ(again->cacheKey(), first->cacheKey()) << "the copy is kept, not scaled again";

  const std::optional<QImage> sharp = cells.cellImage(path, param.cell, 2);
  ASSERT_TRUE(sharp.has_value());
  // At a ratio of 2 a 40 by 40 cell gets 80 by 80 pixels but still reports 40 by 40 as its logical
  // size, so it is drawn at the same place and scale.
  EXPECT_EQ(sharp->size(), param.cell * 2) << "device pixels on a high-density screen";
  EXPECT_EQ(sharp->deviceIndependentSize(), QSizeF(param.cell));
  // Asking at ratio 2 replaced the copy for ratio 1, so a path does not gather one copy for every
  // size it was ever shown in.
  EXPECT_EQ(cells.scaledCount(), 1) << "copies of another size are dropped";
  EXPECT_EQ(decodes, 1) << "the decoded photo is shared";
}

// The photo is 300 by 120. In a 40 by 40 cell Cover scales it to 100 by 40 and crops the sides,
// while Contain scales it to 40 by 16 and leaves bands above and below. The odd sizes add
// fractional edges: Contain in 61 by 29 gives a height of 24.4.
INSTANTIATE_TEST_SUITE_P(Fits, FcCellImageCacheTest,
                         ::testing::Values(CellCase{ImageFit::Cover, QSize(40, 40)}, CellCase{ImageFit::Cover, QSize(37, 53)},
                                           CellCase{ImageFit::Contain, QSize(40, 40)},
                                           CellCase{ImageFit::Contain, QSize(61, 29)}),
                         [](const ::testing::TestParamInfo<CellCase>& info) {
                           // Test names may hold only letters, digits and underscores and must be
                           // unique, hence fit and size, as in Cover_37x53.
                           return std::string(info.param.fit == ImageFit::Cover ? "Cover" : "Contain") + "_" +
                                  std::to_string(info.param.cell.width()) + "x" +
                                  std::to_string(info.param.cell.height());
                         });

TEST(FcCellImageCacheTileTest, ATileFromTheScaledCopyLooksLikeATileFromTheDecodedPhoto) {
  DecodedImageCache photos([](const QString&, QSize) { return QtFuture::makeReadyFuture(stripedPhoto()); });
  FcCellImageCache cells(photos, ImageFit::Cover);
  const QString path = QStringLiteral("/photos/a.jpg");
  const QRectF square(5, 5, 41, 41);  // off the canvas's origin, as a cell of the grid
  // Only starts the decode; its empty result is ignored. The copy is fetched further down, once
  // the event loop has delivered the photo.
  cells.cellImage(path, square.size().toSize(), 1);
  QCoreApplication::processEvents();
  // Paints the same look twice, once from the 41 by 41 copy and once from the full photo, with
  // fade and hover on so that blending over the fill is compared as well.
  auto tileWith = [&square](const std::optional<QImage>& image) {
    QImage canvas(51, 51, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    FcPhotoTileLook look;
    look.image = image;
    look.imageOpacity = 0.7;  // halfway through the fade
    look.hovered = true;
    paintPhotoTile(painter, square, look);
    return canvas;
  };
  const std::optional<QImage> copy = cells.cellImage(path, square.size().toSize(), 1);
  ASSERT_TRUE(copy.has_value());
  // The copy is kept premultiplied, which may round a channel by one step.
  EXPECT_LE(maxChannelDifference(tileWith(copy), tileWith(stripedPhoto())), 1);
}

TEST(FcCellImageCacheFailureTest, APhotoThatCannotBeDecodedHasNoCopy) {
  // A null QImage is how the decoder reports that it could not read a photo.
  DecodedImageCache photos([](const QString&, QSize) { return QtFuture::makeReadyFuture(QImage()); });
  FcCellImageCache cells(photos, ImageFit::Cover);
  const QString path = QStringLiteral("/photos/gone.jpg");
  EXPECT_FALSE(cells.cellImage(path, QSize(40, 40), 1).has_value());
  QCoreApplication::processEvents();
  // The answer is empty before and after delivery alike, so a caller needs hasFailed to tell a
  // failed photo from one still being decoded.
  EXPECT_FALSE(cells.cellImage(path, QSize(40, 40), 1).has_value());
  EXPECT_TRUE(photos.hasFailed(path));
  // No empty copy is stored for the failed photo.
  EXPECT_EQ(cells.scaledCount(), 0);
}

}  // namespace
