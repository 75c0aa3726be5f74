// The part of a photo that pasting a re-rendered face back can change, found from stored landmarks without the
// engine; and the retouch strokes and AI repaints it touches.
#pragma once

#include <QPointF>

#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_ai_inpaint_edit.h"
#include "optimal_group_photo/data/ogp_face_model.h"
#include "optimal_group_photo/data/ogp_retouch_strokes.h"
#include "optimal_group_photo/service/ogp_inpaint_rect_geometry.h"

// The 106 points when all are stored, else the present five points when at least two, else the box corners.
APP_EXPORT std::vector<QPointF> ogpFaceLandmarkPoints(const OgpFaceModel& face);
// Eye midpoint and lip centre of 106 points; the midpoint of the first two points and the third point (or a
// point below the midpoint) otherwise.
APP_EXPORT std::pair<QPointF, QPointF> ogpFaceAnchorPoints(const std::vector<QPointF>& points);

// In full-resolution pixels, at least 32 pixels each way where the photo allows; none when the target has
// fewer than two points. No source: an expression edit, whose angle comes from the target too.
APP_EXPORT std::optional<OgpEdgeRect> ogpSmartReplacePasteRoiOriginal(double photoHeight, double photoWidth,
                                                                       const std::optional<OgpFaceModel>& source,
                                                                       const OgpFaceModel& target,
                                                                       std::optional<double> cropScale);
APP_EXPORT std::optional<OgpEdgeRect> ogpSmartReplacePasteRoiPreview(double photoHeight, double photoWidth,
                                                                      const std::optional<OgpFaceModel>& source,
                                                                      const OgpFaceModel& target,
                                                                      std::optional<double> cropScale);
// The paste region, or the target's box when it has a size, else empty; full-resolution pixels, the space of
// stored AI edits (what ogpAiEditsIntersectingFaceRegion is given).
APP_EXPORT OgpEdgeRect ogpFaceEditRegionOriginal(double photoHeight, double photoWidth,
                                                 const std::optional<OgpFaceModel>& source, const OgpFaceModel& target,
                                                 std::optional<double> cropScale);
// The preview paste region, or the target's box in preview pixels.
APP_EXPORT OgpEdgeRect ogpFaceEditRegionPreview(double photoHeight, double photoWidth,
                                                const std::optional<OgpFaceModel>& source, const OgpFaceModel& target,
                                                std::optional<double> cropScale);

// The strokes none of whose dab centres lies in the region widened by the stroke's brush radius.
APP_EXPORT std::vector<OgpRetouchStroke> ogpPruneCloneStrokesInRoi(const std::vector<OgpRetouchStroke>& strokes,
                                                                   const OgpEdgeRect& region);
// The edits whose crop or selection overlaps the region with positive area; both in full-resolution pixels.
APP_EXPORT std::vector<OgpAiInpaintEdit> ogpAiEditsIntersectingFaceRegion(const std::vector<OgpAiInpaintEdit>& edits,
                                                                          const OgpEdgeRect& region);
