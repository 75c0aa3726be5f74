/*
 * Darkens the displayed image except for a rounded hole at each face the issue highlight shows.
 * The paint step maps faces to canvas coordinates, adds the image rectangle and the holes to one
 * path and fills it once, so the progress value alone fades the whole veil.
 */
#include "optimal_group_photo/preview/ogp_closed_eye_dim_painter.h"

#include <QPainterPath>

#include "optimal_group_photo/service/ogp_face_mark_issue.h"
#include "page/component/face/ogp_face_frame_geometry.h"
#include "utils/clamp_between.h"

using value_bounds::clampBetween;

OgpRoundedRect ogpClosedEyeHighlightCutoutRRect(const QRectF& faceFrame, double inset) {
  // An inset of 3 gives a radius of 6 and a hole radius of 3; an inset of 20 is capped at 32 and
  // gives 12.
  const double radius = clampBetween(2 * inset, 2, 32);
  const QRectF deflated = faceFrame.adjusted(inset, inset, -inset, -inset);
  // A frame 10 wide with an inset of 6 would come out at -2, so the frame itself is used.
  if (deflated.width() > 0 && deflated.height() > 0) return {deflated, clampBetween(radius - inset, 0, radius)};
  return {faceFrame, radius};
}

void OgpClosedEyeDimOverlayPainter::paint(QPainter& painter, QSizeF) const {
  const double amount = clampBetween(progress, 0, 1);
  if (!enabled || amount <= 0) return;
  const QRectF imageRect = ogpCalculateImageRect(imageSize, canvasSize);
  const QColor veil(0, 0, 0, qRound(255 * amount * maxDimAlpha));
  QPainterPath path;
  // Under the odd-even rule a face's hole, lying inside the image rectangle, is enclosed twice and
  // stays clear.
  path.setFillRule(Qt::OddEvenFill);
  path.addRect(imageRect);
  const QSet<std::int64_t> noIds;
  const QSet<std::int64_t>& replaced = replacedFaceIds ? *replacedFaceIds : noIds;
  if (faces) {
    for (const OgpFaceModel& face : *faces) {
      if (!ogpFaceShownInIssueHighlight(face, replaced)) continue;
      const OgpRoundedRect hole =
          ogpClosedEyeHighlightCutoutRRect(ogpCalculateFaceRect(face, imageRect, imageSize), baseStrokeWidth * 1.5);
      path.addRoundedRect(hole.rect, hole.radius, hole.radius);
    }
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(path, veil);
  painter.restore();
}

bool OgpClosedEyeDimOverlayPainter::shouldRepaint(const OgpClosedEyeDimOverlayPainter& previous) const {
  return faces != previous.faces || imageSize != previous.imageSize || canvasSize != previous.canvasSize ||
         enabled != previous.enabled || progress != previous.progress ||
         baseStrokeWidth != previous.baseStrokeWidth || replacedFaceIds != previous.replacedFaceIds;
}
