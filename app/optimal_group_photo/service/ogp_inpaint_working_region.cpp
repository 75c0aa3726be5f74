/*
 * Works out which part of a photo a repaint needs, starting from a selection in preview pixels.
 * The inputs are brought to full resolution, those that meet the selection enlarge it once, and
 * the result is widened, clamped and possibly replaced by the whole photo. The final rectangle
 * then decides which face pairs, AI edits and strokes go into the plan. Testing against the
 * selection first and the final rectangle second keeps the region from growing along chains of
 * neighbours.
 */
#include "optimal_group_photo/service/ogp_inpaint_working_region.h"

#include <algorithm>

#include "optimal_group_photo/data/ogp_stroke_dabs.h"
#include "optimal_group_photo/service/ogp_paste_region.h"

namespace {

constexpr double kOgpWorkingMargin = 48;
// Compared with the area after margin and clamping: on a 1000 by 1000 photo a 900 by 900 region
// (810000 over 800000) becomes the whole photo.
constexpr double kOgpWholePhotoShare = 0.8;

// Sizes and scales end up as divisors, so zero, negative and NaN values are replaced by 1.
double ogpFactorOrOne(double value) { return value > 0 ? value : 1; }

// Each edge within 0..width or 0..height, at least one pixel where the bounds allow.
OgpEdgeRect ogpClampToBounds(OgpEdgeRect r, double width, double height) {
  r.left = std::max(0.0, std::min(r.left, width));
  r.right = std::max(0.0, std::min(r.right, width));
  r.top = std::max(0.0, std::min(r.top, height));
  r.bottom = std::max(0.0, std::min(r.bottom, height));
  if (r.right <= r.left) r.right = std::min(r.left + 1, width);
  if (r.bottom <= r.top) r.bottom = std::min(r.top + 1, height);
  return r;
}

OgpEdgeRect ogpEditCrop(const OgpAiInpaintEdit& edit) {
  return {edit.cropLeft, edit.cropTop, edit.cropLeft + edit.cropWidth, edit.cropTop + edit.cropHeight};
}

OgpEdgeRect ogpMoved(const OgpEdgeRect& r, double dx, double dy) {
  return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

}  // namespace

OgpEdgeRect ogpFaceContextRegion(const OgpInpaintFaceReplaceContext& face, double photoHeight, double photoWidth) {
  return ogpFaceEditRegionOriginal(photoHeight, photoWidth, face.sourceFace, face.targetFace,
                                   face.pair.weights.replaceRange);
}

OgpEdgeRect ogpStrokeReach(const OgpRetouchStroke& stroke, double sx, double sy) {
  sx = ogpFactorOrOne(sx);
  sy = ogpFactorOrOne(sy);
  const std::vector<QPointF> dabs = cloneStrokeDabCenters(cloneStrokePoints(stroke), stroke.brushRadius);
  if (dabs.empty()) return {};
  // The brush radius is in preview pixels, and both axes share one half side taken from the mean
  // of the inverse scales: radius 10 at scale 0.25 each way gives 40 photo pixels.
  const double half = (1 / sx + 1 / sy) / 2 * stroke.brushRadius;
  OgpEdgeRect reach;
  for (const QPointF& dab : dabs) {
    const double x = dab.x() / sx;
    const double y = dab.y() / sy;
    reach = ogpJoinRects(reach, {x - half, y - half, x + half, y + half});
  }
  if (stroke.kind != kOgpStrokeKindCloneStamp) return reach;
  // The copy offset is fixed by the first dab, so the whole reach moves by it: a first dab at x
  // 100 with its source at 60 and a scale of 0.5 moves it by -80.
  const OgpEdgeRect source =
      ogpMoved(reach, (stroke.sourceX - dabs.front().x()) / sx, (stroke.sourceY - dabs.front().y()) / sy);
  return ogpJoinRects(reach, source);
}

OgpInpaintWorkingRectPlan buildOgpInpaintWorkingRectPlan(const std::vector<OgpInpaintFaceReplaceContext>& faces,
                                                         double photoHeight, double photoWidth,
                                                         const std::vector<OgpAiInpaintEdit>& aiEdits,
                                                         const OgpEdgeRect& previewSelection,
                                                         const std::vector<OgpRetouchStroke>& strokes,
                                                         double previewHeight, double previewWidth) {
  const double w = ogpFactorOrOne(photoWidth);
  const double h = ogpFactorOrOne(photoHeight);
  const double pw = ogpFactorOrOne(previewWidth);
  const double ph = ogpFactorOrOne(previewHeight);
  const double sx = pw / w;
  const double sy = ph / h;

  const OgpEdgeRect selection = ogpFullResRectFromPreviewAxis(ogpClampToBounds(previewSelection, pw, ph), sx, sy);
  std::vector<OgpEdgeRect> faceRegions;
  for (const auto& face : faces) faceRegions.push_back(ogpFaceContextRegion(face, h, w));
  std::vector<OgpEdgeRect> strokeReaches;
  for (const auto& stroke : strokes) strokeReaches.push_back(ogpStrokeReach(stroke, sx, sy));

  OgpEdgeRect working = selection;
  // Compares with the fixed selection, not with the growing rectangle, so a region that only
  // touches an already joined one adds nothing, and the order of the joins does not decide what is
  // included.
  const auto joinTouching = [&working, &selection](const OgpEdgeRect& r) {
    if (ogpRectsIntersect(r, selection)) working = ogpJoinRects(working, r);
  };
  std::ranges::for_each(faceRegions, joinTouching);
  for (const auto& edit : aiEdits) joinTouching(ogpEditCrop(edit));
  std::ranges::for_each(strokeReaches, joinTouching);

  working = ogpClampToBounds({working.left - kOgpWorkingMargin, working.top - kOgpWorkingMargin,
                              working.right + kOgpWorkingMargin, working.bottom + kOgpWorkingMargin},
                             w, h);
  if ((working.right - working.left) * (working.bottom - working.top) > kOgpWholePhotoShare * w * h) {
    working = {0, 0, w, h};
  }

  OgpInpaintWorkingRectPlan plan;
  plan.workingRect = working;
  plan.selectionFull =
      ogpSnapFullResRectToPreviewGrid(ogpFullResRectFromPreviewAxis(previewSelection, sx, sy), h, w, 1 / sx, 1 / sy);
  // faceRegions was filled in the order of faces, so one index serves both. A record that reaches
  // only into the margin is kept here even if it missed the selection.
  for (std::size_t i = 0; i < faces.size(); ++i) {
    if (ogpRectsIntersect(faceRegions[i], working)) plan.pairs.push_back(faces[i].pair);
  }
  for (const auto& edit : aiEdits) {
    if (ogpRectsIntersect(ogpEditCrop(edit), working)) plan.aiEdits.push_back(edit);
  }
  for (std::size_t i = 0; i < strokes.size(); ++i) {
    if (ogpRectsIntersect(strokeReaches[i], working)) plan.strokes.push_back(strokes[i]);
  }
  plan.previewWidth = pw;
  plan.previewHeight = ph;
  return plan;
}
