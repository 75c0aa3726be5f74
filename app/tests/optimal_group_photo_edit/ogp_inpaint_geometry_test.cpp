// Repaint geometry: snapping to pixels and to the preview grid, preview/full-resolution conversions, the
// nearest service aspect and the widening to it, and the crop contexts of stored edits.
#include <gtest/gtest.h>

#include "optimal_group_photo/service/ai_inpaint_crop_context.h"
#include "optimal_group_photo/service/ogp_inpaint_rect_geometry.h"

namespace {

TEST(OgpInpaintRectGeometry, SnapToPixelsFloorsCeilsClampsAndKeepsOnePixel) {
  const struct {
    const char* name;
    OgpEdgeRect in;
    std::optional<double> maxW;
    std::optional<double> maxH;
    OgpEdgeRect out;
  } cases[] = {
      {"fractions", {10.2, 5.7, 10.4, 5.9}, std::nullopt, std::nullopt, {10, 5, 11, 6}},
      {"clamped right edge", {20.5, 0, 130, 10}, 100.0, std::nullopt, {20, 0, 100, 10}},
      {"collapsed at the bound", {120, 0, 130, 10}, 100.0, 5.0, {100, 0, 101, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ogpSnapRectToPixels(c.in, c.maxW, c.maxH), c.out);
  }
}

TEST(OgpInpaintRectGeometry, SnapRoundKeepsTheRectangleInside) {
  // The bounds are height, then width. Left rounds to 95 and the width 24.8 to 25, which would end
  // at 120, so the rectangle moves to 75–100. The size is rounded on its own: top 11 plus height
  // 9.9 rounded to 10 gives 21, while 20.4 alone would round to 20.
  EXPECT_EQ(ogpSnapRectRound({95.4, 10.5, 120.2, 20.4}, 50, 100), (OgpEdgeRect{75, 11, 100, 21}));
  EXPECT_EQ(ogpSnapRectRound({-3, -3, 500, 500}, 40, 60), (OgpEdgeRect{0, 0, 60, 40}));
}

TEST(OgpInpaintRectGeometry, GridOfAHalfSizePreviewHasStepsOfTwo) {
  // 6000 × 4000 under a 3000 × 2000 preview: 39 / 2 = 19.5 rounds to 20 steps, 11 / 2 = 5.5 to 6.
  EXPECT_EQ(ogpSnapFullResRectToPreviewGrid({11, 11, 50, 50}, 4000, 6000, 2, 2), (OgpEdgeRect{12, 12, 52, 52}));
  EXPECT_EQ(ogpFullResRectFromPreviewAxis({10, 20, 30, 40}, 0.5, 0.5), (OgpEdgeRect{20, 40, 60, 80}));
  EXPECT_EQ(ogpPreviewRectFromFullResAxis({12, 12, 52, 52}, 2000, 3000, 0.5, 0.5), (OgpEdgeRect{6, 6, 26, 26}));
  // The numbers fit a trip through full resolution: doubled and snapped outwards, the selection is
  // 10, 11, 51, 51. In steps of two the corner is 5 and 5.5, rounded to 6, and the size 20.5,
  // rounded to 21, and 20, so both far edges are 26.
  EXPECT_EQ(ogpNormalizePreviewSelectionRect({5.4, 5.6, 25.2, 25.5}, 0.5, 0.5, 2000, 3000),
            (OgpEdgeRect{5, 6, 26, 26}));
}

// A factor of zero or below counts as 1, so the rectangle comes back unscaled and there is no
// division by zero.
TEST(OgpInpaintRectGeometry, NonPositiveFactorsReadAsOne) {
  EXPECT_EQ(ogpFullResRectFromPreviewAxis({1, 2, 3, 4}, 0, -2), (OgpEdgeRect{1, 2, 3, 4}));
  EXPECT_EQ(ogpSnapFullResRectToPreviewGrid({1, 2, 3, 4}, 10, 10, 0, 0), (OgpEdgeRect{1, 2, 3, 4}));
}

TEST(OgpInpaintRectGeometry, NearestAspectAndWideningToIt) {
  const struct {
    double width;
    double height;
    // A patch without width has no usable ratio and falls back to 1:1. The 300 × 100 patch is
    // wider than 21:9, which is still its nearest match.
    const char* key;
  } aspects[] = {{300, 100, "21:9"}, {100, 100, "1:1"}, {0, 50, "1:1"}, {160, 90, "16:9"}, {90, 160, "9:16"}};
  for (const auto& a : aspects) {
    SCOPED_TRACE(a.key);
    EXPECT_EQ(ogpGeminiAspectForPatch(a.width, a.height).key, QString::fromLatin1(a.key));
  }
  const OgpAspect wide = ogpGeminiAspectForPatch(300, 100);
  // th = round(300 × 3 / 7) = 129 about the centre; the half-pixel top is then snapped outwards.
  EXPECT_EQ(ogpExpandRectToAspect({100, 200, 300, 100}, wide.ratio, 2000, 1000), (OgpRectD{100, 185, 300, 130}));
  EXPECT_EQ(ogpExpandRectToAspect({10, 10, 100, 100}, 1.0, 2000, 1000), (OgpRectD{10, 10, 100, 100}));
  // Against the photo's edge the widened rectangle moves inside instead of leaving it.
  EXPECT_EQ(ogpExpandRectToAspect({0, 0, 300, 100}, wide.ratio, 2000, 1000), (OgpRectD{0, 0, 300, 129}));
}

TEST(OgpInpaintRectGeometry, RectanglesIntersectOnlyWithPositiveArea) {
  EXPECT_TRUE(ogpRectsIntersect({0, 0, 10, 10}, {9, 9, 20, 20}));
  EXPECT_FALSE(ogpRectsIntersect({0, 0, 10, 10}, {10, 0, 20, 10}));
  // The second rectangle lies inside the first but has no width, so it does not count as an
  // overlap.
  EXPECT_FALSE(ogpRectsIntersect({0, 0, 10, 10}, {5, 5, 5, 8}));
  // An empty rectangle adds nothing to the union; otherwise its corner would pull the result to
  // 0,0.
  EXPECT_EQ(ogpJoinRects({0, 0, 0, 0}, {3, 4, 5, 6}), (OgpEdgeRect{3, 4, 5, 6}));
  EXPECT_EQ(ogpJoinRects({0, 0, 2, 2}, {3, 4, 5, 6}), (OgpEdgeRect{0, 0, 5, 6}));
}

// The upload size is left unset while the scale is 0.5, so the conversions have to derive the size
// or leave it at zero.
OgpAiInpaintEdit storedEdit() {
  OgpAiInpaintEdit edit;
  edit.cropLeft = 99.6;
  edit.cropTop = 50.2;
  edit.cropWidth = 401;
  edit.cropHeight = 301;
  edit.selectionLeft = 150.4;
  edit.selectionTop = 80.6;
  edit.selectionWidth = 200.5;
  edit.selectionHeight = 0.2;
  edit.uploadScale = 0.5;
  return edit;
}

TEST(OgpAiInpaintCropContext, FromAStoredEditRoundsAndFillsTheUploadSize) {
  const AiInpaintCropContext context = cropContextFromEdit(storedEdit());
  EXPECT_EQ(context.crop, (OgpRectD{100, 50, 401, 301}));
  // The selection is rounded relative to the crop: 150.4 − 99.6 = 50.8 becomes 51, and 100 + 51 =
  // 151. In the same way 30.4 becomes 30 and the top 80. The height of 0.2 is raised to one pixel.
  EXPECT_EQ(context.selection, (OgpRectD{151, 80, 201, 1}));
  // Derived from crop and scale: 401 × 0.5 = 200.5 rounds to 201, and 301 × 0.5 = 150.5 to 151.
  EXPECT_EQ(context.uploadPatchWidth, 201);
  EXPECT_EQ(context.uploadPatchHeight, 151);

  OgpAiInpaintEdit withSize = storedEdit();
  withSize.uploadPatchWidth = 640;
  withSize.uploadPatchHeight = 480;
  // A stored upload size wins over the derived one.
  EXPECT_EQ(cropContextFromEdit(withSize).uploadPatchWidth, 640);
}

TEST(OgpAiInpaintCropContext, SubcanvasBridgeAndSpaces) {
  OgpAiInpaintEdit edit = storedEdit();
  // Moving to the subcanvas only subtracts its origin. Fractions are kept and the missing upload
  // size stays 0, unlike in the plain conversion above.
  const AiInpaintCropContext sub = cropContextFromEditOnSubcanvas(edit, 50, 20);
  EXPECT_DOUBLE_EQ(sub.crop.x, 99.6 - 50);
  EXPECT_DOUBLE_EQ(sub.crop.y, 50.2 - 20);
  EXPECT_DOUBLE_EQ(sub.selection.x, 150.4 - 50);
  EXPECT_EQ(sub.crop.width, 401);
  EXPECT_EQ(sub.uploadPatchWidth, 0);

  const AiInpaintCropContext context = cropContextFromEdit(edit);
  const bridge::OgpAiInpaintCropContext wire = toBridgeCropContext(context, 1024, 768);
  EXPECT_EQ(wire, (bridge::OgpAiInpaintCropContext{100, 50, 401, 301, 151, 80, 201, 1, 0.5, 201, 151, 1024, 768}));
  // The way back yields an equal context, although the answer size was added only for the bridge.
  EXPECT_EQ(fromBridgeCropContext(wire), context);

  const AiInpaintCropContext preview = cropContextToPreviewSpace(context, 0.5, 0.5);
  EXPECT_EQ(preview.crop, (OgpRectD{50, 25, 201, 151}));
  // Scaling to the preview changes crop and selection but not the upload size, which describes the
  // image that was sent.
  EXPECT_EQ(preview.uploadPatchWidth, context.uploadPatchWidth);
  EXPECT_EQ(cropContextToFullResSpace(context, 10, -5).selection, (OgpRectD{161, 75, 201, 1}));
}

TEST(OgpAiInpaintCropContext, AligningToTheAnswerSize) {
  const AiInpaintCropContext context = cropContextFromEdit(storedEdit());
  EXPECT_EQ(ctxAlignApiOutput(context, 0, 0), context);
  // The answer size is given as height, then width, so 151 and 201 match the context and nothing
  // changes. An unknown size of zero is ignored in the same way.
  EXPECT_EQ(ctxAlignApiOutput(context, 151, 201), context);
  const AiInpaintCropContext aligned = ctxAlignApiOutput(context, 768, 1024);
  EXPECT_EQ(aligned.uploadPatchWidth, 1024);
  EXPECT_EQ(aligned.uploadPatchHeight, 768);
  EXPECT_EQ(aligned.crop, context.crop);
}

}  // namespace
