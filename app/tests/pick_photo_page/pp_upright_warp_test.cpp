// Drawing pages turned in perspective column by column: the frame matches what QPainter draws for the same
// transform, and transforms or formats the columns cannot draw are left to QPainter.
#include <QPainter>
#include <gtest/gtest.h>

#include <cstdlib>

#include "pick_photo/page/slide_show/pp_slide_effects.h"
#include "pick_photo/page/slide_show/pp_upright_warp.h"

namespace {

// The literal rectangles in the cases below and the probe pixels near the far corner assume this
// 600 by 360 size, so a new size means changing them too.
const QSize kFrame(600, 360);

// Blocks of colour over a gradient, so that a column or row taken from the wrong place shows.
QImage pattern(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  // Red rises by less than half a level per column, so a page shifted by 20 columns changes red by
  // only about 8. The blue blocks, jumping between 0 and 200 every 40 pixels, are what make such a
  // shift visible.
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x)
      image.setPixel(x, y, qRgb(x * 255 / size.width(), y * 255 / size.height(), ((x / 40 + y / 40) % 2) * 200));
  return image;
}

// A new QImage holds uninitialised pixels, so the fill is needed before anything is compared or
// counted.
QImage blackFrame() {
  QImage frame(kFrame, QImage::Format_RGB32);
  frame.fill(Qt::black);
  return frame;
}

// QPainter first scales the image into the placed rectangle and then applies the transform, so
// placed is in page coordinates, not frame coordinates.
QImage paintedByQPainter(const QImage& image, const QRectF& placed, const QTransform& transform) {
  QImage frame = blackFrame();
  QPainter painter(&frame);
  painter.setTransform(transform);
  painter.drawImage(placed, image);
  return frame;
}

// Pixels whose colour differs by more than a little in any channel.
double differingShare(const QImage& ours, const QImage& theirs) {
  int differing = 0;
  for (int y = 0; y < ours.height(); ++y)
    for (int x = 0; x < ours.width(); ++x) {
      const QRgb a = ours.pixel(x, y);
      const QRgb b = theirs.pixel(x, y);
      // One channel over 12 is enough to count the pixel. The margin absorbs rounding in the
      // gradients, while a misplaced block edge differs by 200 in blue.
      if (std::abs(qRed(a) - qRed(b)) > 12 || std::abs(qGreen(a) - qGreen(b)) > 12 ||
          std::abs(qBlue(a) - qBlue(b)) > 12)
        ++differing;
    }
  return static_cast<double>(differing) / (ours.width() * ours.height());
}

int nonBlack(const QImage& frame) {
  int count = 0;
  // The mask drops the alpha byte, which reads as 0xFF for RGB32; without it black would count as
  // painted. The pattern's own darkest corner is not counted either, but that holds equally for
  // both images compared.
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x) count += (frame.pixel(x, y) & 0xFFFFFF) != 0;
  return count;
}

struct TurnCase {
  const char* effect;
  // Also the page's shift as a share of the frame width: 0.3 moves it 180 pixels to the right, a
  // negative value to the left.
  double p;
  QSize picture;  // drawn whole, reduced to fit the page when larger
  QRectF placed;
};

TEST(PpUprightWarp, PagesTurnedInPerspectiveLookAsQPainterDrawsThem) {
  const TurnCase cases[] = {
      {"cube", 0.3, {600, 360}, {0, 0, 600, 360}},
      {"cube", -0.6, {600, 360}, {0, 0, 600, 360}},
      {"cube", 0.5, {600, 360}, {0, 0, 600, 360}},
      {"flip", 0.2, {600, 360}, {0, 0, 600, 360}},
      {"flip", -0.45, {600, 360}, {0, 0, 600, 360}},
      {"flip", 0.49, {600, 360}, {0, 0, 600, 360}},
      // A tall photo reduced and centred, and a small one shown at its own size.
      {"cube", 0.4, {500, 900}, {200, 0, 200, 360}},
      {"flip", -0.3, {240, 160}, {180, 100, 240, 160}},
      // Upright without perspective: a slide's shift.
      {"slide", 0.35, {600, 360}, {0, 0, 600, 360}},
  };
  for (const TurnCase& turn : cases) {
    SCOPED_TRACE(testing::Message() << turn.effect << " at " << turn.p << ", picture " << turn.picture.width() << "x"
                                    << turn.picture.height());
    const QImage image = pattern(turn.picture);
    // Qt applies the left factor first, so the page is turned in its own place and then shifted.
    // In the other order the shift itself would go through the perspective.
    const QTransform transform = ppSlidePageLook(QString::fromLatin1(turn.effect), turn.p, QSizeF(kFrame),
                                                 kFrame.width())
                                     .transform *
                                 QTransform::fromTranslate(turn.p * kFrame.width(), 0);
    QImage ours = blackFrame();
    PpUprightWarp warp;
    ASSERT_TRUE(warp.draw(ours, image, turn.placed, transform));
    const QImage theirs = paintedByQPainter(image, turn.placed, transform);
    // Two nearly empty frames would agree with each other, so at least 4320 of the 216000 pixels
    // must be painted before the comparison means anything.
    ASSERT_GT(nonBlack(theirs), kFrame.width() * kFrame.height() / 50);
    // This limit is relative to the painted area, so it stays strict for a small page, whose
    // errors are diluted in the whole-frame share below.
    EXPECT_NEAR(nonBlack(ours), nonBlack(theirs), nonBlack(theirs) * 0.01);
    EXPECT_LT(differingShare(ours, theirs), 0.01);
  }
}

TEST(PpUprightWarp, ALaterPageIsDrawnOverAnEarlierOneAndTheRestOfTheFrameIsKept) {
  const QImage red = [] {
    QImage image(kFrame, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
  }();
  const QImage blue = [] {
    QImage image(kFrame, QImage::Format_RGB32);
    image.fill(Qt::blue);
    return image;
  }();
  QImage frame = blackFrame();
  PpUprightWarp warp;
  const QRectF whole(QPointF(0, 0), QSizeF(kFrame));
  ASSERT_TRUE(warp.draw(frame, red, whole, QTransform()));
  // The same warp object again, for a smaller page over the middle.
  ASSERT_TRUE(warp.draw(frame, blue, whole, QTransform::fromScale(0.5, 0.5) * QTransform::fromTranslate(150, 90)));
  // Halved and then moved by (150, 90), the blue page covers x 150 to 450 and y 90 to 270. The
  // centre lies inside it, the two corner probes outside.
  EXPECT_EQ(frame.pixel(10, 10), qRgb(255, 0, 0));
  EXPECT_EQ(frame.pixel(300, 180), qRgb(0, 0, 255));
  EXPECT_EQ(frame.pixel(590, 350), qRgb(255, 0, 0));
}

struct RefusedCase {
  const char* what;
  QTransform transform;
  QImage::Format picture;
  QImage::Format frame;
};

TEST(PpUprightWarp, TransformsAndFormatsItCannotDrawAreLeftUntouched) {
  const QSizeF page(kFrame);
  // The shear moves x by 0.2 for each row, 72 pixels at the bottom, and the tilt makes the
  // perspective divisor depend on y, so in both a source column no longer stays upright. The
  // format cases use the identity transform, so only the format can cause the refusal.
  const RefusedCase cases[] = {
      {"a zoom's turn in the plane", ppSlidePageLook(QStringLiteral("zoom"), 0.4, page, kFrame.width()).transform,
       QImage::Format_RGB32, QImage::Format_RGB32},
      {"a shear", QTransform(1, 0, 0.2, 1, 0, 0), QImage::Format_RGB32, QImage::Format_RGB32},
      {"a tilt about the horizontal axis", QTransform(1, 0, 0, 0, 1, 0.001, 0, 0, 1), QImage::Format_RGB32,
       QImage::Format_RGB32},
      {"a picture with alpha", QTransform(), QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32},
      {"a grey picture", QTransform(), QImage::Format_Grayscale8, QImage::Format_RGB32},
      {"a frame with alpha", QTransform(), QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied},
  };
  for (const RefusedCase& refused : cases) {
    SCOPED_TRACE(refused.what);
    QImage picture(kFrame, refused.picture);
    picture.fill(Qt::white);
    QImage frame(kFrame, refused.frame);
    frame.fill(Qt::black);
    // White on black makes a single stray pixel show, and copy() gives the reference its own pixel
    // data, apart from the frame being drawn into.
    const QImage before = frame.copy();
    PpUprightWarp warp;
    EXPECT_FALSE(warp.draw(frame, picture, QRectF(QPointF(0, 0), page), refused.transform));
    EXPECT_EQ(frame, before);
  }
}

}  // namespace
