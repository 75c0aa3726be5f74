// Where a pasted face can change a photo, from its landmarks: anchors of 106, five and box points, the paste
// region and its 32-pixel rule, the strokes and repaints it touches, and the repaint working region built on it.
#include <gtest/gtest.h>

#include <vector>

#include "optimal_group_photo/service/ogp_inpaint_working_region.h"
#include "optimal_group_photo/service/ogp_paste_region.h"

namespace {

// Feeds small hand-made faces, brush strokes and repaint records to the region functions and
// checks the integer rectangles that come back. The early tests go from landmarks to anchor points
// and on to the area a paste can change. The later ones use such areas to drop strokes, find
// touched repaints and plan the region to compose. Rectangles are written left, top, right,
// bottom, while photo sizes are passed height first. Some regions are in full-resolution pixels
// and others in preview pixels, and the two must not be compared with each other.
OgpFaceModel eyesOnlyFace(QPointF left, QPointF right) {
  OgpFaceModel face;
  face.x = left.x() - 10;
  face.y = left.y() - 10;
  face.width = right.x() - left.x() + 20;
  face.height = 40;
  face.landmarks.values[0] = left.x();
  face.landmarks.values[1] = left.y();
  face.landmarks.values[2] = right.x();
  face.landmarks.values[3] = right.y();
  face.landmarks.values[4] = 999.0;  // a nose x without its y is not a point
  return face;
}

// Points are a flat run of x, y pairs, so {80, 150, 60, 150} is two points and an empty list is a
// stroke without any position.
OgpRetouchStroke strokeAt(std::vector<float> points, double radius, int kind = kOgpStrokeKindEraser) {
  OgpRetouchStroke stroke;
  stroke.points = std::move(points);
  stroke.brushRadius = radius;
  stroke.kind = kind;
  return stroke;
}

// Turns edges into the stored left, top, width and height. Crop and selection are separate
// arguments so that a test can lay one over a region and keep the other away from it.
OgpAiInpaintEdit editWithCrop(std::int64_t id, OgpEdgeRect crop, OgpEdgeRect selection) {
  OgpAiInpaintEdit edit;
  edit.id = id;
  edit.cropLeft = crop.left;
  edit.cropTop = crop.top;
  edit.cropWidth = crop.right - crop.left;
  edit.cropHeight = crop.bottom - crop.top;
  edit.selectionLeft = selection.left;
  edit.selectionTop = selection.top;
  edit.selectionWidth = selection.right - selection.left;
  edit.selectionHeight = selection.bottom - selection.top;
  return edit;
}

TEST(OgpPasteRegion, AnchorsOfDenseFivePointAndBoxPoints) {
  std::vector<QPointF> dense(106, QPointF(0, 0));
  // Points not listed stay at (0, 0), so averaging in one more index would pull the eye centre
  // away from (10, 10).
  for (int i : {33, 35, 40, 39}) dense[static_cast<std::size_t>(i)] = {10, 10};
  for (int i : {87, 89, 94, 93}) dense[static_cast<std::size_t>(i)] = {30, 10};
  dense[52] = {18, 40};
  dense[61] = {22, 40};
  // The first anchor is the midpoint of the two eye centres, (10 + 30) / 2 = 20, and the second
  // the midpoint of the mouth corners, (18 + 22) / 2 = 20.
  EXPECT_EQ(ogpFaceAnchorPoints(dense), (std::pair<QPointF, QPointF>{{20, 10}, {20, 40}}));

  const OgpFaceModel eyes = eyesOnlyFace({100, 100}, {140, 100});
  EXPECT_EQ(ogpFaceLandmarkPoints(eyes), (std::vector<QPointF>{{100, 100}, {140, 100}}));
  // With two eyes alone the second anchor is made up straight below the first: the eyes are 40
  // apart and 14 is 0.35 of that.
  EXPECT_EQ(ogpFaceAnchorPoints(ogpFaceLandmarkPoints(eyes)), (std::pair<QPointF, QPointF>{{120, 100}, {120, 114}}));

  OgpFaceModel boxOnly;
  boxOnly.x = 10;
  boxOnly.y = 20;
  boxOnly.width = 30;
  boxOnly.height = 40;
  const auto corners = ogpFaceLandmarkPoints(boxOnly);
  EXPECT_EQ(corners, (std::vector<QPointF>{{10, 20}, {40, 20}, {40, 60}, {10, 60}}));
  EXPECT_EQ(ogpFaceAnchorPoints(corners).second, QPointF(40, 60)) << "the bottom-right corner";

  OgpFaceModel withDense = eyes;
  withDense.landmarks106 = dense;
  // The 106 points win over the eye points the same face still carries.
  EXPECT_EQ(ogpFaceLandmarkPoints(withDense).size(), 106u);
  // One point is too few for a face axis, so the result is a fixed pair one pixel apart
  // vertically, which still has a direction.
  EXPECT_EQ(ogpFaceAnchorPoints({{1, 1}}), (std::pair<QPointF, QPointF>{{0, 0}, {0, 1}}));
}

TEST(OgpPasteRegion, UprightEyesGiveTheCropSquareShiftedUp) {
  // Side 32 × 2 = 64 about (116, 100), moved up by 8: the crop covers 84..148 × 60..124, plus 2 pixels.
  const OgpFaceModel target = eyesOnlyFace({100, 100}, {132, 100});
  EXPECT_EQ(ogpSmartReplacePasteRoiOriginal(800, 1000, std::nullopt, target, 2.0), (OgpEdgeRect{82, 58, 150, 126}));
  // A level donor must give the same square as no donor, because only a difference in tilt would
  // turn it.
  EXPECT_EQ(ogpSmartReplacePasteRoiOriginal(800, 1000, target, target, 2.0), (OgpEdgeRect{82, 58, 150, 126}));
  // Half-size preview of a 6000 × 4000 photo.
  EXPECT_EQ(ogpSmartReplacePasteRoiPreview(4000, 6000, std::nullopt, target, 2.0), (OgpEdgeRect{41, 29, 75, 63}));
  // The edit region equals the paste region here; each edge is half of the full-size one, 82 to 41
  // and 126 to 63.
  EXPECT_EQ(ogpFaceEditRegionPreview(4000, 6000, std::nullopt, target, 2.0), (OgpEdgeRect{41, 29, 75, 63}));
}

TEST(OgpPasteRegion, ATiltedDonorTurnsTheSquare) {
  const OgpFaceModel target = eyesOnlyFace({100, 100}, {132, 100});
  OgpFaceModel donor = eyesOnlyFace({0, 0}, {10, 0});
  // Index 4 already holds an x without a y; setting both completes the nose. At (15, 5) it lies
  // well to the side of the eye midpoint (5, 0), so the donor's axis is far from vertical.
  donor.landmarks.values[4] = 15.0;
  donor.landmarks.values[5] = 5.0;
  const auto turned = ogpSmartReplacePasteRoiOriginal(800, 1000, donor, target, 2.0);
  ASSERT_TRUE(turned);
  // The bounding box of a turned square is wider than the square, so both sides must pass the
  // upright edges 82 and 150.
  EXPECT_LT(turned->left, 82);
  EXPECT_GT(turned->right, 150);
}

TEST(OgpPasteRegion, SmallRegionsGrowToThirtyTwoPixelsWherePhotoAllows) {
  // Eyes 4 pixels apart: a side of 8 gives a region 12 pixels wide from x 496.
  const OgpFaceModel tiny = eyesOnlyFace({500, 500}, {504, 500});
  // Growth goes right and down from the fixed left and top: 496 + 32 = 528 and 493 + 32 = 525. In
  // a photo 510 wide the right edge stops at 510, so the region stays 14 pixels wide.
  const struct {
    double width;
    OgpEdgeRect region;
  } cases[] = {{1000, {496, 493, 528, 525}}, {510, {496, 493, 510, 525}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(ogpSmartReplacePasteRoiOriginal(1000, c.width, std::nullopt, tiny, 2.0), c.region);
  }
}

TEST(OgpPasteRegion, StrokesWithinTheirRadiusOfTheRegionArePruned) {
  const OgpEdgeRect region{100, 100, 200, 200};
  // The first stroke is 5 pixels left of the region with radius 10, so it reaches in; the second
  // is 20 away at its nearest point. The third lies inside, and the last has no points, so even a
  // radius of 50 reaches nothing.
  const std::vector<OgpRetouchStroke> strokes{strokeAt({95, 150}, 10), strokeAt({80, 150, 60, 150}, 10),
                                              strokeAt({150, 150}, 4), strokeAt({}, 50)};
  const auto kept = ogpPruneCloneStrokesInRoi(strokes, region);
  EXPECT_EQ(kept, (std::vector<OgpRetouchStroke>{strokes[1], strokes[3]}));
  // Left and right are both 5, so this region has height but no width and counts as empty.
  EXPECT_EQ(ogpPruneCloneStrokesInRoi(strokes, {5, 5, 5, 9}), strokes) << "an empty region prunes nothing";
}

TEST(OgpPasteRegion, EditsTouchingOnlyAlongAnEdgeAreNotReported) {
  const OgpEdgeRect region{100, 100, 200, 200};
  // The first crop ends at x 100, exactly where the region starts, so they share no pixel. The
  // second overlaps by its crop alone and the third by its selection alone; either is enough.
  const std::vector<OgpAiInpaintEdit> edits{editWithCrop(1, {0, 0, 100, 150}, {10, 10, 20, 20}),
                                            editWithCrop(2, {190, 190, 300, 300}, {250, 250, 260, 260}),
                                            editWithCrop(3, {0, 0, 50, 50}, {120, 120, 130, 130})};
  const auto touching = ogpAiEditsIntersectingFaceRegion(edits, region);
  ASSERT_EQ(touching.size(), 2u);
  EXPECT_EQ(touching[0].id, 2);
  EXPECT_EQ(touching[1].id, 3);
  EXPECT_TRUE(ogpAiEditsIntersectingFaceRegion(edits, {1, 1, 1, 1}).empty());
}

TEST(OgpPasteRegion, FaceEditRegionsInBothSpacesForAPhotoWithAHalfSizePreview) {
  // A stored edit over the face in full-resolution pixels lies beyond the face's preview region.
  const OgpFaceModel target = eyesOnlyFace({100, 100}, {132, 100});
  const OgpEdgeRect original = ogpFaceEditRegionOriginal(4000, 6000, std::nullopt, target, 2.0);
  EXPECT_EQ(original, (OgpEdgeRect{82, 58, 150, 126}));
  const std::vector<OgpAiInpaintEdit> edits{editWithCrop(1, {120, 90, 160, 120}, {125, 95, 150, 115})};
  EXPECT_EQ(ogpAiEditsIntersectingFaceRegion(edits, original).size(), 1u);
  // The preview region ends at 75, 63 while the crop starts at 120, 90. Passing the wrong one of
  // the two regions would therefore miss this edit without any error.
  EXPECT_TRUE(
      ogpAiEditsIntersectingFaceRegion(edits, ogpFaceEditRegionPreview(4000, 6000, std::nullopt, target, 2.0)).empty());
}

class OgpWorkingRegionTest : public ::testing::Test {
 protected:
  // The replace range of 2.0 matches the factor used in the paste tests above, so the same eyes
  // give the same region.
  OgpInpaintFaceReplaceContext face() {
    OgpInpaintFaceReplaceContext context;
    context.pair.targetFaceId = 7;
    context.pair.weights.replaceRange = 2.0;
    context.targetFace = eyesOnlyFace({100, 100}, {132, 100});  // pastes into 82, 58, 150, 126
    return context;
  }
};

TEST_F(OgpWorkingRegionTest, ASelectionTouchingNothingIsWidenedByFortyEightPixels) {
  // The selection arrives in preview pixels and is doubled to 200..300 before the margin is added,
  // which makes 152..348. The margin is thus 48 full-resolution pixels whatever the preview scale.
  const auto plan = buildOgpInpaintWorkingRectPlan({}, 4000, 6000, {}, {100, 100, 150, 150}, {}, 2000, 3000);
  EXPECT_EQ(plan.workingRect, (OgpEdgeRect{152, 152, 348, 348}));
  EXPECT_EQ(plan.selectionFull, (OgpEdgeRect{200, 200, 300, 300}));
  EXPECT_EQ(plan.previewWidth, 3000);
  // Doubled, the selection runs from -40 to 20 across and from 3980 to 4800 down; adding 48 and
  // cutting at the photo leaves 0..68 and 3932..4000.
  const auto edge = buildOgpInpaintWorkingRectPlan({}, 4000, 6000, {}, {-20, 1990, 10, 2400}, {}, 2000, 3000);
  EXPECT_EQ(edge.workingRect, (OgpEdgeRect{0, 3932, 68, 4000})) << "clamped to the photo";
}

TEST_F(OgpWorkingRegionTest, AboveEightyPercentTheWholePhotoIsComposed) {
  // The selection alone covers 880 × 720, or 79.2 percent. With the margin it becomes 988 - 12 =
  // 976 wide and the full 800 high, 97.6 percent, so the share is taken after widening.
  const auto plan = buildOgpInpaintWorkingRectPlan({}, 800, 1000, {}, {60, 40, 940, 760}, {}, 800, 1000);
  EXPECT_EQ(plan.workingRect, (OgpEdgeRect{0, 0, 1000, 800}));
  // Widened, this is 796 × 696, about 69 percent, and stays a partial region.
  const auto below = buildOgpInpaintWorkingRectPlan({}, 800, 1000, {}, {100, 100, 800, 700}, {}, 800, 1000);
  EXPECT_EQ(below.workingRect, (OgpEdgeRect{52, 52, 848, 748}));
}

TEST_F(OgpWorkingRegionTest, AFaceReachingOnlyTheWideningIsListedButNotJoined) {
  // The face's paste region ends at x 150: left of the selection's 190 but past the widened edge
  // 142. The pair is listed, yet the left edge does not move to take in the whole face.
  const auto plan = buildOgpInpaintWorkingRectPlan({face()}, 800, 1000, {}, {190, 60, 260, 120}, {}, 800, 1000);
  EXPECT_EQ(plan.workingRect, (OgpEdgeRect{142, 12, 308, 168}));
  ASSERT_EQ(plan.pairs.size(), 1u);
  EXPECT_EQ(plan.pairs[0].targetFaceId, 7);

  // Starting at 140, the selection itself overlaps the face. The union 82..260 × 58..126 is formed
  // first and widened afterwards, giving 34..308 × 10..174.
  const auto joined = buildOgpInpaintWorkingRectPlan({face()}, 800, 1000, {}, {140, 60, 260, 120}, {}, 800, 1000);
  EXPECT_EQ(joined.workingRect, (OgpEdgeRect{34, 10, 308, 174}));
}

TEST_F(OgpWorkingRegionTest, PatchesAndStrokesTouchingTheSelectionAreJoined) {
  // The first crop stretches the selection to 200..400 × 60..150 before the margin is added. The
  // second patch and the stroke at (600, 600) lie outside the widened area and are left out of the
  // plan.
  const std::vector<OgpAiInpaintEdit> edits{editWithCrop(1, {250, 100, 400, 150}, {260, 110, 300, 140}),
                                            editWithCrop(2, {700, 700, 760, 760}, {700, 700, 710, 710})};
  const std::vector<OgpRetouchStroke> strokes{strokeAt({230, 130}, 10), strokeAt({600, 600}, 5)};
  const auto plan = buildOgpInpaintWorkingRectPlan({}, 800, 1000, edits, {200, 60, 260, 120}, strokes, 800, 1000);
  EXPECT_EQ(plan.workingRect, (OgpEdgeRect{152, 12, 448, 198}));
  ASSERT_EQ(plan.aiEdits.size(), 1u);
  EXPECT_EQ(plan.aiEdits[0].id, 1);
  EXPECT_EQ(plan.strokes, std::vector<OgpRetouchStroke>{strokes[0]});
}

TEST_F(OgpWorkingRegionTest, ACloneStrokeAlsoReachesWhereItCopiesFrom) {
  OgpRetouchStroke clone = strokeAt({100, 100}, 10, kOgpStrokeKindCloneStamp);
  clone.sourceX = 300;
  clone.sourceY = 100;
  // The factor 0.5 is preview over full size, so positions and radius are divided by it: 100 ± 10
  // becomes 180..220. The source at 300 becomes 580..620, and the result spans both ends.
  EXPECT_EQ(ogpStrokeReach(clone, 0.5, 0.5), (OgpEdgeRect{180, 180, 620, 220}));
  OgpRetouchStroke blur = clone;
  // The source point stays set on this copy, so the smaller result shows that it is ignored for
  // kinds that do not copy.
  blur.kind = kOgpStrokeKindBlur;
  EXPECT_EQ(ogpStrokeReach(blur, 0.5, 0.5), (OgpEdgeRect{180, 180, 220, 220}));
}

}  // namespace
