// Where an AI repaint patch came from and where it goes back: the crop that was uploaded, the selection that
// is pasted back, the upload scale and the size of the uploaded patch (or of the answer once aligned).
#pragma once

#include <bridge/records/group_photo_edit.h>

#include <cstdint>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_ai_inpaint_edit.h"
#include "optimal_group_photo/service/ogp_inpaint_rect_geometry.h"

struct APP_EXPORT AiInpaintCropContext {
  OgpRectD crop;
  OgpRectD selection;
  double scale = 1;
  std::int64_t uploadPatchWidth = 0;
  std::int64_t uploadPatchHeight = 0;

  bool operator==(const AiInpaintCropContext&) const = default;
};

// In full-resolution pixels, rounded, sizes within 1..1048576; without a stored upload size it is the crop
// scaled by the upload scale.
APP_EXPORT AiInpaintCropContext cropContextFromEdit(const OgpAiInpaintEdit& edit);
// Relative to a cut-out whose top-left corner is (originX, originY), unrounded, the stored upload size as is.
APP_EXPORT AiInpaintCropContext cropContextFromEditOnSubcanvas(const OgpAiInpaintEdit& edit, double originX,
                                                               double originY);
APP_EXPORT bridge::OgpAiInpaintCropContext toBridgeCropContext(const AiInpaintCropContext& context,
                                                               std::uint32_t apiOutputWidth = 0,
                                                               std::uint32_t apiOutputHeight = 0);
// The API output size is dropped.
APP_EXPORT AiInpaintCropContext fromBridgeCropContext(const bridge::OgpAiInpaintCropContext& context);
APP_EXPORT AiInpaintCropContext cropContextToPreviewSpace(const AiInpaintCropContext& context, double sx, double sy);
APP_EXPORT AiInpaintCropContext cropContextToFullResSpace(const AiInpaintCropContext& context, double dx, double dy);
// The upload size becomes the answer's when the answer has a size (both at least 1) that differs from it.
APP_EXPORT AiInpaintCropContext ctxAlignApiOutput(const AiInpaintCropContext& context, std::int64_t answerHeight,
                                                  std::int64_t answerWidth);
