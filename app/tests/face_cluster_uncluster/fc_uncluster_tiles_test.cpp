// The painted cells: the selection mark in the accent green (border and light tint), the hover hairline,
// the brighter add tile under the pointer, and the texts of the tile and of the removal question.
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "page/face_cluster/view/fc_uncluster_tiles.h"

namespace {

constexpr int kSide = 40;
const QColor kPhoto(200, 40, 40);

QImage paintedTile(const FcPhotoTileLook& look) {
  QImage canvas(kSide, kSide, QImage::Format_ARGB32);
  canvas.fill(Qt::black);
  QPainter painter(&canvas);
  paintPhotoTile(painter, QRectF(0, 0, kSide, kSide), look);
  return canvas;
}

FcPhotoTileLook photoLook(bool selected, bool hovered) {
  QImage photo(10, 10, QImage::Format_RGB32);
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
  EXPECT_NEAR(tinted.green(), 0.8 * kPhoto.green() + 0.2 * green.green(), 2);
  EXPECT_NEAR(tinted.blue(), 0.8 * kPhoto.blue() + 0.2 * green.blue(), 2);
}

TEST(FcUnclusterTilesTest, AFadingPhotoShowsThroughByItsOpacity) {
  FcPhotoTileLook look = photoLook(false, false);
  look.imageOpacity = 0;
  const QColor hidden = paintedTile(look).pixelColor(kSide / 2, kSide / 2);
  look.imageOpacity = 0.5;
  const QColor half = paintedTile(look).pixelColor(kSide / 2, kSide / 2);
  EXPECT_NEAR(hidden.red(), 26, 2) << "only the faint white fill over the black";
  EXPECT_NEAR(half.red(), (hidden.red() + kPhoto.red()) / 2, 3);
}

TEST(FcUnclusterTilesTest, OnlyAHoveredUnselectedPhotoHasAWhiteHairline) {
  const QImage plain = paintedTile(photoLook(false, false));
  const QImage hovered = paintedTile(photoLook(false, true));
  EXPECT_EQ(plain.pixelColor(0, kSide / 2), kPhoto) << "no border while the pointer is elsewhere";
  EXPECT_GT(hovered.pixelColor(0, kSide / 2).lightness(), plain.pixelColor(0, kSide / 2).lightness() + 40);
  EXPECT_EQ(hovered.pixelColor(2, kSide / 2), kPhoto) << "a hairline, not a frame";
}

TEST(FcUnclusterTilesTest, TheAddTileBrightensUnderThePointer) {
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

TEST(FcUnclusterTilesTest, AMissingPhotoDrawsItsMarkInsteadOfAnImage) {
  FcPhotoTileLook look;
  look.failed = true;
  QImage canvas(200, 200, QImage::Format_ARGB32);
  canvas.fill(Qt::black);
  QPainter painter(&canvas);
  paintPhotoTile(painter, QRectF(0, 0, 200, 200), look);
  painter.end();
  int marked = 0;
  for (int y = 60; y < 140; ++y) {
    for (int x = 60; x < 140; ++x) marked += canvas.pixelColor(x, y).lightness() > 100 ? 1 : 0;
  }
  EXPECT_GT(marked, 50) << "the icon and text stand in the middle";
}

TEST(FcUnclusterTilesTest, TheRemovalQuestionNamesOnePhotoOrTheirNumber) {
  struct Case {
    int count;
    const char* text;
  };
  for (const Case& c : {Case{0, "确定要删除 该照片 吗？删除后无法撤销。"}, Case{1, "确定要删除 该照片 吗？删除后无法撤销。"},
                        Case{2, "确定要删除 2 张照片 吗？删除后无法撤销。"}, Case{12, "确定要删除 12 张照片 吗？删除后无法撤销。"}}) {
    EXPECT_EQ(fcDeletePhotosConfirmText(c.count), QString::fromUtf8(c.text)) << c.count;
  }
  EXPECT_EQ(fcPickImageHint(), QString::fromUtf8("点击导入照片（jpg,png）"));
}

}  // namespace
