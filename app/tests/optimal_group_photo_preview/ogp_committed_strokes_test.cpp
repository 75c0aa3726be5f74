// The picture of a photo's committed strokes: clone and eraser strokes in order, blur strokes merged after them.
#include <QPainter>
#include <gtest/gtest.h>

#include <vector>

#include "ogp_preview_test_images.h"
#include "optimal_group_photo/service/strokes/ogp_committed_strokes.h"

namespace {

const QSizeF kOgpTestCommittedContent(60, 40);

OgpRetouchStroke ogpTestStroke(int kind, std::vector<float> points, std::int64_t seq, double radius = 6) {
  OgpRetouchStroke stroke;
  stroke.kind = kind;
  stroke.points = std::move(points);
  stroke.brushRadius = radius;
  stroke.hardness = 1;
  stroke.commitSeq = seq;
  return stroke;
}

// A clone stroke that copies a white square (the source's top left) onto the middle of a black photo, and a
// blur across it.
struct OgpTestCommittedScene {
  QImage photo = [] {
    QImage image = ogpTestSolid(60, 40, qRgb(0, 0, 0));
    QPainter(&image).fillRect(QRect(0, 0, 12, 12), Qt::white);
    return image;
  }();
  OgpRetouchStroke clone = [] {
    OgpRetouchStroke stroke = ogpTestStroke(kOgpStrokeKindCloneStamp, {30, 20, 31, 20}, 1);
    stroke.sourceX = 6;
    stroke.sourceY = 6;
    return stroke;
  }();
  OgpRetouchStroke blur = ogpTestStroke(kOgpStrokeKindBlur, {24, 20, 36, 20}, 2, 8);

  OgpCommittedStrokesJob job(std::vector<OgpRetouchStroke> strokes) const {
    return {{photo, {}, photo}, kOgpTestCommittedContent, std::move(strokes), {}};
  }
};

QImage ogpTestRender(const OgpCommittedStrokesJob& job) {
  OgpBrushStampCache stamps;
  const std::optional<QImage> picture = ogpRenderCommittedStrokes(job, stamps, [] { return true; });
  EXPECT_TRUE(picture.has_value());
  return picture.value_or(QImage());
}

// The photo with the picture over it, as the screen shows it.
QImage ogpTestOnPhoto(const QImage& photo, const QImage& picture) {
  QImage shown = photo.copy();
  QPainter(&shown).drawImage(0, 0, picture);
  return shown;
}

TEST(OgpCommittedStrokesTest, BlurStrokesActAfterCloneStrokesWhateverTheirOrder) {
  const OgpTestCommittedScene scene;
  const QImage cloneFirst = ogpTestRender(scene.job({scene.clone, scene.blur}));
  const QImage blurFirst = ogpTestRender(scene.job({scene.blur, scene.clone}));
  ASSERT_EQ(cloneFirst.size(), QSize(60, 40));
  EXPECT_LE(ogpTestImageDistance(cloneFirst, blurFirst), 1);
  // The copied square's edge (x 24 from the clone) is softened: grey on both sides of it.
  const QImage shown = ogpTestOnPhoto(scene.photo, blurFirst);
  EXPECT_GT(qRed(shown.pixel(23, 20)), 20);
  EXPECT_LT(qRed(shown.pixel(24, 20)), 235);
  // Without the blur the edge is sharp.
  const QImage sharp = ogpTestOnPhoto(scene.photo, ogpTestRender(scene.job({scene.clone})));
  EXPECT_EQ(qRed(sharp.pixel(23, 20)), 0);
  EXPECT_EQ(qRed(sharp.pixel(24, 20)), 255);
}

TEST(OgpCommittedStrokesTest, MergedBlurUsesTheMeanStrengthAndEachStrokesOwnMask) {
  const OgpTestCommittedScene scene;
  OgpRetouchStroke weak = scene.blur;
  weak.opacity = 0;
  OgpRetouchStroke strong = scene.blur;
  strong.opacity = 1;
  strong.commitSeq = 3;
  // A zero-strength stroke alone changes nothing; beside a full one it halves the blur where both lie.
  const QImage none = ogpTestOnPhoto(scene.photo, ogpTestRender(scene.job({scene.clone, weak})));
  const QImage sharp = ogpTestOnPhoto(scene.photo, ogpTestRender(scene.job({scene.clone})));
  EXPECT_LE(ogpTestImageDistance(none, sharp), 1);
  const QImage full = ogpTestOnPhoto(scene.photo, ogpTestRender(scene.job({scene.clone, strong})));
  const QImage mixed = ogpTestOnPhoto(scene.photo, ogpTestRender(scene.job({scene.clone, weak, strong})));
  const int edge = qRed(mixed.pixel(23, 20));
  EXPECT_GT(edge, 0);
  EXPECT_LT(edge, qRed(full.pixel(23, 20)));
}

TEST(OgpCommittedStrokesTest, EraserStrokesKeepTheRegionsStoredUnderTheirSequence) {
  const QImage preview = ogpTestSolid(60, 40, qRgb(200, 0, 0));
  const QImage base = ogpTestSolid(60, 40, qRgb(0, 0, 200));
  const OgpRetouchStroke eraser = ogpTestStroke(kOgpStrokeKindEraser, {10, 20, 50, 20}, 4);
  OgpCommittedStrokesJob job{{preview, {}, base}, kOgpTestCommittedContent, {eraser}, {}};
  const QImage unprotected = ogpTestRender(job);
  job.protections[4] = {{9, OgpEraserProtectionShape::rect, QRectF(25, 10, 10, 20)}};
  const QImage protectedPicture = ogpTestRender(job);
  EXPECT_EQ(unprotected.pixel(30, 20), qRgb(0, 0, 200));
  EXPECT_EQ(qAlpha(protectedPicture.pixel(30, 20)), 0);
  EXPECT_EQ(protectedPicture.pixel(15, 20), qRgb(0, 0, 200));
  // Regions kept under another sequence do not apply.
  job.protections = {{5, job.protections[4]}};
  EXPECT_EQ(ogpTestRender(job).pixel(30, 20), qRgb(0, 0, 200));
}

TEST(OgpCommittedStrokesTest, NothingToDrawGivesNoPictureAndAnOvertakenRenderStops) {
  const OgpTestCommittedScene scene;
  EXPECT_TRUE(ogpTestRender(scene.job({})).isNull());
  OgpCommittedStrokesJob noSource = scene.job({scene.clone});
  noSource.images.cloneSource = QImage();
  EXPECT_TRUE(ogpTestRender(noSource).isNull());
  OgpBrushStampCache stamps;
  int asked = 0;
  const auto overtaken = ogpRenderCommittedStrokes(scene.job({scene.clone, scene.clone, scene.blur}), stamps,
                                                   [&] { return ++asked < 2; });
  EXPECT_FALSE(overtaken.has_value());
  EXPECT_EQ(asked, 2);
}

}  // namespace
