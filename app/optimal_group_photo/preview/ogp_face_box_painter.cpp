/*
 * Turns the state of each face (replaced, marked, hovered) into a frame look, then strokes the
 * frame and, for highlighted faces, the label above it. paint places all boxes through one image
 * rectangle computed from the photo and canvas sizes, so frames and labels share the content's
 * coordinates. strokeProgress and labelProgress drive the highlighted looks only.
 */
#include "optimal_group_photo/preview/ogp_face_box_painter.h"

#include <QPen>

#include "optimal_group_photo/preview/ogp_face_label.h"
#include "optimal_group_photo/preview/ogp_face_mark_style.h"
#include "optimal_group_photo/preview/ogp_outline_progress.h"
#include "page/component/face/ogp_face_frame_geometry.h"
#include "utils/clamp_between.h"

using value_bounds::clampBetween;

namespace {

struct FrameLook {
  bool highlighted = false;
  QRgb colour = 0;
  std::optional<QString> label;
};

// In issue mode a replaced face gets the replaced look even if it still carries a mark; a face
// with neither falls through to the plain frame, which is not highlighted and has no label.
FrameLook lookOf(const OgpFaceModel& face, bool issueMode, bool replaced, bool hovered) {
  if (issueMode && replaced) {
    const OgpFaceMarkStyle style = ogpReplacedFaceStyle();
    return {true, hovered ? style.hoveredColour : style.colour, style.label};
  }
  if (issueMode) {
    if (const std::optional<OgpFaceMarkIssue> mark = ogpPrimaryFaceMarkIssue(face)) {
      const OgpFaceMarkStyle style = ogpFaceMarkStyle(*mark);
      return {true, hovered ? style.hoveredColour : style.colour, style.label};
    }
  }
  return {false, ogpUnmarkedFrameColour(replaced, hovered), std::nullopt};
}

}  // namespace

// Twice the stroke width within 2 to 32: a width of 1.5 gives 3, a width of 0.5 is lifted from 1
// to 2.
double ogpFaceFrameCornerRadius(double width) { return clampBetween(2 * width, 2, 32); }

void OgpFaceBoxPainter::paint(QPainter& painter, QSizeF) const {
  if (!faces || faces->empty()) return;
  if (!showAllBoxes && !issueMode && !hoveredFaceId) return;
  const QRectF imageRect = ogpCalculateImageRect(imageSize, canvasSize);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  for (const OgpFaceModel& face : *faces) {
    const bool hovered = hoveredFaceId == face.id;
    const bool replacedFace = replacedFaceIds && replacedFaceIds->contains(face.id);
    const FrameLook look = lookOf(face, issueMode, replacedFace, hovered);
    // In issue mode an unmarked face is drawn only while hovered, even with showAllBoxes set.
    if (!look.highlighted && !hovered && !(showAllBoxes && !issueMode)) continue;

    // With a base of 1 a highlighted frame is 1.5 wide and 2.1 when hovered. The radius below uses
    // the width before the hover factor, so corners keep their shape under the pointer.
    const double width = baseStrokeWidth * (look.highlighted ? 1.5 : 1);
    const QPen pen(QColor::fromRgba(look.colour), hovered ? width * 1.4 : width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const QRectF frame = ogpCalculateFaceRect(face, imageRect, imageSize);
    const double radius = ogpFaceFrameCornerRadius(width);
    ogpDrawRRectStrokeProgress(painter, frame, radius, pen, look.highlighted ? strokeProgress : 1);
    // The label waits until the outline is fully traced.
    if (!look.highlighted || strokeProgress < 1 || labelProgress <= 0 || !look.label) continue;
    const double s = viewScale > 0 ? viewScale : 1;
    // The label starts above its resting place and sinks into it: at scale 1 and progress 0.5 the
    // offset is 0.5 × -6 = -3. At scale 0.25 the full distance would be 24 and is held at 18.
    const double offset = (1 - clampBetween(labelProgress, 0, 1)) * clampBetween(-6 / s, -18, 0);
    ogpDrawFaceLabelAboveBox(painter, frame, *look.label, canvasSize, viewScale, labelProgress, offset);
  }
  painter.restore();
}

// Every field that paint reads has to be compared here, or a change to it would not ask for a
// repaint.
bool OgpFaceBoxPainter::shouldRepaint(const OgpFaceBoxPainter& previous) const {
  return faces != previous.faces || imageSize != previous.imageSize || canvasSize != previous.canvasSize ||
         baseStrokeWidth != previous.baseStrokeWidth || viewScale != previous.viewScale ||
         hoveredFaceId != previous.hoveredFaceId || showAllBoxes != previous.showAllBoxes ||
         issueMode != previous.issueMode || strokeProgress != previous.strokeProgress ||
         labelProgress != previous.labelProgress || replacedFaceIds != previous.replacedFaceIds;
}
