// A zooming photo view's halvings: each 2 × 2 block averaged (odd edges from the pixels they have), the
// chain of levels down to the smallest side, the level chosen for each drawn size, and a fading view drawn
// from its levels: close to the image scaled smoothly once its scale has come back from the thread pool
// (the level stretched until then, and an earlier size's late scale never shown), and showing a new image's
// levels, never the old.
#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "page/component/common/fade_in_image_widget.h"
#include "page/component/common/image_levels.h"
#include "support/image_difference.h"

namespace {

QImage filledWith(QSize size, QColor colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

TEST(ImageLevels, HalvingAveragesEachBlockAndTheOddEdgesFromThePixelsTheyHave) {
  // 3 × 3: the last column and row are odd.
  QImage image(3, 3, QImage::Format_RGB32);
  const int reds[3][3] = {{0, 100, 30}, {200, 50, 90}, {10, 20, 255}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) image.setPixel(x, y, qRgb(reds[y][x], 255 - reds[y][x], 7));
  const QImage halved = imageHalvedByBoxes(image);
  ASSERT_EQ(halved.size(), QSize(2, 2));
  struct Case {
    QPoint at;
    int red;  // the rounded mean of the block's reds
  };
  const Case cases[] = {
      {{0, 0}, 88},   // (0 + 100 + 200 + 50) / 4 = 87.5
      {{1, 0}, 60},   // (30 + 90) / 2
      {{0, 1}, 15},   // (10 + 20) / 2
      {{1, 1}, 255},  // the corner pixel alone
  };
  for (const Case& c : cases) {
    const QRgb pixel = halved.pixel(c.at);
    EXPECT_NEAR(qRed(pixel), c.red, 1) << c.at.x() << "," << c.at.y();
    EXPECT_NEAR(qGreen(pixel), 255 - c.red, 1) << c.at.x() << "," << c.at.y();
    EXPECT_EQ(qBlue(pixel), 7);
  }

  // Translucent pixels are averaged premultiplied: a clear pixel adds no colour.
  QImage translucent(2, 1, QImage::Format_ARGB32);
  translucent.setPixel(0, 0, qRgba(255, 0, 0, 255));
  translucent.setPixel(1, 0, qRgba(0, 255, 0, 0));
  const QColor mixed = imageHalvedByBoxes(translucent).pixelColor(0, 0);
  EXPECT_NEAR(mixed.alpha(), 128, 1);
  EXPECT_EQ(mixed.green(), 0);
  EXPECT_GT(mixed.red(), 250);

  EXPECT_TRUE(imageHalvedByBoxes(QImage()).isNull());
}

TEST(ImageLevels, LevelsHalveDownToTheSmallestSideAndEachSizeGetsTheSmallestLevelAtLeastAsLarge) {
  const ImageLevels levels(filledWith(QSize(3000, 2000), Qt::darkCyan), 64);
  std::vector<QSize> sizes;
  for (const QImage& level : levels.levels()) sizes.push_back(level.size());
  const std::vector<QSize> expected = {{3000, 2000}, {1500, 1000}, {750, 500}, {375, 250},
                                       {188, 125},   {94, 63},     {47, 32}};
  EXPECT_EQ(sizes, expected);

  struct Case {
    QSize drawn;
    QSize level;
  };
  const Case cases[] = {
      {{3000, 2000}, {3000, 2000}}, {{4000, 2600}, {3000, 2000}}, {{1600, 1000}, {3000, 2000}},
      {{1500, 1000}, {1500, 1000}}, {{900, 600}, {1500, 1000}},   {{750, 501}, {1500, 1000}},
      {{700, 450}, {750, 500}},     {{10, 8}, {47, 32}},          {{0, 0}, {3000, 2000}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(levels.levelFor(c.drawn).size(), c.level) << c.drawn.width() << " × " << c.drawn.height();

  const ImageLevels none{QImage()};
  EXPECT_TRUE(none.levels().empty());
  EXPECT_TRUE(none.levelFor(QSize(10, 10)).isNull());
}

// A fine pattern, where a poor reduction would show.
QImage stripes(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x)
      image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, ((x / 3 + y / 3) % 2) * 200));
  return image;
}

QImage grabbed(QWidget& widget) {
  QImage shown(widget.size(), QImage::Format_ARGB32);
  shown.fill(Qt::black);
  widget.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
  return shown;
}

void finishFade(FadeInImageWidget& view) {
  for (QObject* child : view.children())
    if (auto* fade = qobject_cast<QAbstractAnimation*>(child)) fade->setCurrentTime(fade->totalDuration());
}

// The view's frames until its smooth scale for its size has come back; false when it does not in time.
bool scaledForItsSize(FadeInImageWidget& view) {
  const QDeadlineTimer deadline(10000);
  while (!view.showsItsSize() && !deadline.hasExpired()) {
    (void)grabbed(view);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return view.showsItsSize();
}

double meanGreyDifference(const QImage& shown, const QImage& expected) {
  double total = 0;
  for (int y = 0; y < expected.height(); ++y)
    for (int x = 0; x < expected.width(); ++x) total += std::abs(qGray(shown.pixel(x, y)) - qGray(expected.pixel(x, y)));
  return total / (expected.width() * expected.height());
}

std::unique_ptr<FadeInImageWidget> shownFromLevels(QImage image, QSize size) {
  auto created = FadeInImageWidget::create({.decoded = std::make_shared<const QImage>(std::move(image))},
                                           ImageFit::Fill);
  if (!created) return nullptr;
  std::unique_ptr<FadeInImageWidget> view = std::move(*created);
  view->setDrawnFromLevels(true);
  view->resize(size);
  finishFade(*view);
  return view;
}

TEST(ImageLevels, AViewDrawnFromLevelsLooksLikeTheImageScaledSmoothlyAndShowsOnlyItsCurrentImage) {
  const QImage photo = stripes(QSize(1200, 800));
  for (const QSize size : {QSize(500, 333), QSize(260, 170), QSize(90, 60)}) {
    auto view = shownFromLevels(photo, size);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->opacity(), 1.0);
    const QImage smooth = photo.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The first frame at a size stretches the level while its scale is made, the picture already there.
    const QImage stretched = grabbed(*view);
    EXPECT_FALSE(view->showsItsSize()) << size.width();
    EXPECT_LT(meanGreyDifference(stretched, smooth), 40.0) << size.width();
    ASSERT_TRUE(scaledForItsSize(*view)) << size.width();
    // Averaged over the view: a fine pattern reduced alike; a wrong level or a shifted one would not be.
    EXPECT_LT(meanGreyDifference(grabbed(*view), smooth), 12.0) << size.width();
  }

  // Resized again before the first size's scale came back: only the last size's scale is shown.
  auto zoomed = shownFromLevels(photo, QSize(500, 333));
  ASSERT_NE(zoomed, nullptr);
  (void)grabbed(*zoomed);
  zoomed->resize(QSize(260, 170));
  ASSERT_TRUE(scaledForItsSize(*zoomed));
  const QImage last = grabbed(*zoomed);
  EXPECT_EQ(last.size(), QSize(260, 170));
  EXPECT_LT(meanGreyDifference(last, photo.scaled(QSize(260, 170), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)), 12.0);

  auto view = shownFromLevels(filledWith(QSize(1200, 800), Qt::red), QSize(300, 200));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(grabbed(*view).pixel(150, 100), QColor(Qt::red).rgb());
  ASSERT_TRUE(scaledForItsSize(*view));
  // The red scale made, then a new photo: its own levels and scale, never the red one's.
  ASSERT_TRUE(view->setSource({.decoded = std::make_shared<const QImage>(filledWith(QSize(1200, 800), Qt::blue))}));
  finishFade(*view);
  EXPECT_EQ(grabbed(*view).pixel(150, 100), QColor(Qt::blue).rgb());
  ASSERT_TRUE(scaledForItsSize(*view));
  const QImage after = grabbed(*view);
  EXPECT_EQ(after.pixel(150, 100), QColor(Qt::blue).rgb()) << "the new photo's levels, not the old one's";
  EXPECT_EQ(test_support::largestChannelDifference(after, filledWith(QSize(300, 200), Qt::blue)), 0);
}

}  // namespace
