/*
 * Builds and converts the geometry of an inpainting crop: the crop, the selection, the upload
 * scale and the upload patch size. Contexts come from an edit, either rounded or merely shifted
 * onto a subcanvas, or from the bridge's form. The remaining functions return changed copies and
 * leave their input as it was, so one context can serve several coordinate spaces.
 */
#include "optimal_group_photo/service/ai_inpaint_crop_context.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kOgpCropMaxSide = 1048576;

// Rounds to a whole side of at least 1: 0.3 becomes 1, and so does NaN, because of the argument
// order in min and max. The upper limit keeps the later casts to 64-bit integers in range.
double ogpRoundedSide(double value) { return std::max(1.0, std::min(std::round(value), kOgpCropMaxSide)); }

std::uint32_t ogpWireSize(std::int64_t value) {
  // Saturates instead of wrapping: -5 becomes 0, and anything too large becomes the 32-bit
  // maximum.
  return static_cast<std::uint32_t>(std::max<std::int64_t>(0, std::min<std::int64_t>(value, UINT32_MAX)));
}

OgpRectD ogpScaledSnapped(const OgpRectD& rect, double sx, double sy) {
  // Scales edges rather than sides, so the width follows from the snapped edges. With x 10, width
  // 5 and a factor of 0.5, the edges are 5 and 7.5 before snapping.
  const OgpEdgeRect scaled{rect.x * sx, rect.y * sy, (rect.x + rect.width) * sx, (rect.y + rect.height) * sy};
  return OgpRectD::fromEdges(ogpSnapRectToPixels(scaled));
}

}  // namespace

AiInpaintCropContext cropContextFromEdit(const OgpAiInpaintEdit& edit) {
  AiInpaintCropContext context;
  context.crop = {std::round(edit.cropLeft), std::round(edit.cropTop), ogpRoundedSide(edit.cropWidth),
                  ogpRoundedSide(edit.cropHeight)};
  // The distance from the crop is rounded, not the position itself. A crop at 10.4 and a selection
  // at 20.8 give 10 + 10 = 20, where rounding the position alone would give 21.
  context.selection = {context.crop.x + std::round(edit.selectionLeft - edit.cropLeft),
                       context.crop.y + std::round(edit.selectionTop - edit.cropTop),
                       ogpRoundedSide(edit.selectionWidth), ogpRoundedSide(edit.selectionHeight)};
  context.scale = edit.uploadScale;
  // The edit's own patch size counts only if both sides are at least 1; otherwise both are
  // derived, so a crop 800 wide at scale 0.5 gives 400.
  if (edit.uploadPatchWidth >= 1 && edit.uploadPatchHeight >= 1) {
    context.uploadPatchWidth = static_cast<std::int64_t>(ogpRoundedSide(static_cast<double>(edit.uploadPatchWidth)));
    context.uploadPatchHeight =
        static_cast<std::int64_t>(ogpRoundedSide(static_cast<double>(edit.uploadPatchHeight)));
  } else {
    context.uploadPatchWidth = static_cast<std::int64_t>(ogpRoundedSide(context.crop.width * edit.uploadScale));
    context.uploadPatchHeight = static_cast<std::int64_t>(ogpRoundedSide(context.crop.height * edit.uploadScale));
  }
  return context;
}

// Only shifts positions, with no rounding or limits: a crop at 120 with the origin at 100 lands at
// 20. Patch sizes pass through as stored, even 0, unlike in cropContextFromEdit.
AiInpaintCropContext cropContextFromEditOnSubcanvas(const OgpAiInpaintEdit& edit, double originX, double originY) {
  return {{edit.cropLeft - originX, edit.cropTop - originY, edit.cropWidth, edit.cropHeight},
          {edit.selectionLeft - originX, edit.selectionTop - originY, edit.selectionWidth, edit.selectionHeight},
          edit.uploadScale,
          edit.uploadPatchWidth,
          edit.uploadPatchHeight};
}

bridge::OgpAiInpaintCropContext toBridgeCropContext(const AiInpaintCropContext& context, std::uint32_t apiOutputWidth,
                                                    std::uint32_t apiOutputHeight) {
  // The values are matched by position, so their order must follow the fields of the bridge type.
  // The API output size comes from the caller.
  return {context.crop.x,
          context.crop.y,
          context.crop.width,
          context.crop.height,
          context.selection.x,
          context.selection.y,
          context.selection.width,
          context.selection.height,
          context.scale,
          ogpWireSize(context.uploadPatchWidth),
          ogpWireSize(context.uploadPatchHeight),
          apiOutputWidth,
          apiOutputHeight};
}

AiInpaintCropContext fromBridgeCropContext(const bridge::OgpAiInpaintCropContext& c) {
  return {{c.crop_left, c.crop_top, c.crop_width, c.crop_height},
          {c.selection_left, c.selection_top, c.selection_width, c.selection_height},
          c.upload_scale,
          c.upload_patch_width,
          c.upload_patch_height};
}

AiInpaintCropContext cropContextToPreviewSpace(const AiInpaintCropContext& context, double sx, double sy) {
  // The copy keeps the upload scale and patch size; only the two rectangles change space.
  AiInpaintCropContext scaled = context;
  scaled.crop = ogpScaledSnapped(context.crop, sx, sy);
  scaled.selection = ogpScaledSnapped(context.selection, sx, sy);
  return scaled;
}

// Moves without resizing; given the subcanvas origin, it reverses the shift made by
// cropContextFromEditOnSubcanvas.
AiInpaintCropContext cropContextToFullResSpace(const AiInpaintCropContext& context, double dx, double dy) {
  AiInpaintCropContext moved = context;
  moved.crop.x += dx;
  moved.crop.y += dy;
  moved.selection.x += dx;
  moved.selection.y += dy;
  return moved;
}

// Takes the height before the width; swapped arguments would compile unnoticed. An answer with a
// side below 1 leaves the context unchanged.
AiInpaintCropContext ctxAlignApiOutput(const AiInpaintCropContext& context, std::int64_t answerHeight,
                                       std::int64_t answerWidth) {
  if (answerWidth < 1 || answerHeight < 1) return context;
  if (answerWidth == context.uploadPatchWidth && answerHeight == context.uploadPatchHeight) return context;
  AiInpaintCropContext aligned = context;
  // Only the patch size follows the answer; crop, selection and scale stay as they were.
  aligned.uploadPatchWidth = answerWidth;
  aligned.uploadPatchHeight = answerHeight;
  return aligned;
}
