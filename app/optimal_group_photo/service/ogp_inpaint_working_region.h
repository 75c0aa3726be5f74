// The region of a photo that an AI repaint composes and cuts out: the selection joined with the faces,
// earlier patches and strokes it touches, widened, and the records that reach into it.
#pragma once

#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_ai_inpaint_edit.h"
#include "optimal_group_photo/data/ogp_face_model.h"
#include "optimal_group_photo/data/ogp_replacement_pair.h"
#include "optimal_group_photo/data/ogp_retouch_strokes.h"
#include "optimal_group_photo/service/ogp_inpaint_rect_geometry.h"

// One current face replacement of the photo; no source face for an expression edit.
struct APP_EXPORT OgpInpaintFaceReplaceContext {
  OgpReplacementPair pair;
  OgpFaceModel targetFace;
  std::optional<OgpFaceModel> sourceFace;
};

struct APP_EXPORT OgpInpaintWorkingRectPlan {
  OgpEdgeRect workingRect;    // full resolution
  OgpEdgeRect selectionFull;  // full resolution, on the preview grid
  std::vector<OgpReplacementPair> pairs;
  std::vector<OgpAiInpaintEdit> aiEdits;
  std::vector<OgpRetouchStroke> strokes;
  double previewWidth = 0;
  double previewHeight = 0;
};

// The paste region of the face, else its box when it has a size, else empty.
APP_EXPORT OgpEdgeRect ogpFaceContextRegion(const OgpInpaintFaceReplaceContext& face, double photoHeight,
                                            double photoWidth);
// The squares of the stroke's dabs in full resolution, and for a clone stroke also the place it copies from.
APP_EXPORT OgpEdgeRect ogpStrokeReach(const OgpRetouchStroke& stroke, double sx, double sy);

APP_EXPORT OgpInpaintWorkingRectPlan buildOgpInpaintWorkingRectPlan(
    const std::vector<OgpInpaintFaceReplaceContext>& faces, double photoHeight, double photoWidth,
    const std::vector<OgpAiInpaintEdit>& aiEdits, const OgpEdgeRect& previewSelection,
    const std::vector<OgpRetouchStroke>& strokes, double previewHeight, double previewWidth);
