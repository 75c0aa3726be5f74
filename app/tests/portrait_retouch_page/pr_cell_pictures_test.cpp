// The strip cells' pictures: made once per thumbnail, cell size and crop, made again when one changes.
#include <QImage>
#include <gtest/gtest.h>

#include "portrait_retouch/page/list/pr_cell_pictures.h"

namespace {

// A 300 by 200 picture split at x = 150 into two flat colours, so a single pixel tells which half
// a cell shows.
QImage thumbnail(QColor left, QColor right) {
  QImage image(300, 200, QImage::Format_RGB32);
  image.fill(left);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 150; x < image.width(); ++x) image.setPixelColor(x, y, right);
  }
  return image;
}

TEST(PrCellPicturesTest, APictureIsMadeOnceAndAgainOnlyWhenItsInputsChange) {
  PrCellPictures pictures;
  const QImage first = thumbnail(Qt::red, Qt::blue);
  const QSize cell(80, 80);
  const QImage made = pictures.cellPicture(1, first, cell, std::nullopt);
  ASSERT_EQ(made.size(), cell);
  // Equal cache keys mean that both images share the same pixel data. A picture rendered again
  // would look alike but carry another key.
  EXPECT_EQ(pictures.cellPicture(1, first, cell, std::nullopt).cacheKey(), made.cacheKey()) << "the same picture";

  // The crop is given in fractions: 0.5 of 300 is column 150, exactly where the right colour
  // starts, so the cell's middle must be blue.
  const PrCropValues rightHalf{.left = 0.5, .top = 0, .right = 1, .bottom = 1};
  const QImage cropped = pictures.cellPicture(1, first, cell, rightHalf);
  EXPECT_NE(cropped.cacheKey(), made.cacheKey());
  EXPECT_EQ(cropped.pixelColor(40, 40), QColor(Qt::blue)) << "the crop's window only";

  // Id, cell size and crop stay the same here, so only the changed thumbnail can cause the new
  // picture.
  const QImage replaced = pictures.cellPicture(1, thumbnail(Qt::green, Qt::green), cell, rightHalf);
  EXPECT_EQ(replaced.pixelColor(40, 40), QColor(Qt::green)) << "a new thumbnail version";
  EXPECT_EQ(pictures.cellPicture(1, first, QSize(40, 40), std::nullopt).size(), QSize(40, 40));
}

TEST(PrCellPicturesTest, ALongScrollStartsAfreshInsteadOfGrowing) {
  PrCellPictures pictures;
  const QImage picture = thumbnail(Qt::red, Qt::red);
  // Distinct ids ten past the limit force the store to drop pictures. Only the upper bound is
  // checked, not which ones remain.
  for (std::int64_t id = 0; id < static_cast<std::int64_t>(PrCellPictures::kKept) + 10; ++id) {
    pictures.cellPicture(id, picture, QSize(80, 80), std::nullopt);
  }
  EXPECT_LE(pictures.size(), PrCellPictures::kKept);
}

}  // namespace
