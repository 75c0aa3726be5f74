/*
 * Answers which decodes a change of inputs calls for and which layers the current tool and strokes
 * need. Buffers and stroke lists are compared by identity, so the checks stay cheap for large
 * photos.
 */
#include "optimal_group_photo/preview/ogp_preview_decode_inputs.h"

#include <QFileInfo>

#include <algorithm>

#include "optimal_group_photo/data/ogp_preview_paths.h"

QSizeF OgpPreviewDecodeInputs::contentSize() const { return ogpPreviewContentSize(logicalWidth, logicalHeight); }

bool OgpPreviewDecodeInputs::previewInputsDiffer(const OgpPreviewDecodeInputs& other) const {
  return imageId != other.imageId || workBasePath != other.workBasePath || logicalWidth != other.logicalWidth ||
         logicalHeight != other.logicalHeight || displayPath != other.displayPath ||
         !ogpSameBuffer(previewPacked, other.previewPacked) || previewEpoch != other.previewEpoch;
}

bool OgpPreviewDecodeInputs::retouchInputsDiffer(const OgpPreviewDecodeInputs& other) const {
  return previewInputsDiffer(other) || tool != other.tool || strokes != other.strokes;
}

bool ogpSameBuffer(const std::optional<QByteArray>& a, const std::optional<QByteArray>& b) {
  // Two absent buffers count as the same, an absent and a present one as different.
  if (!a || !b) return a.has_value() == b.has_value();
  // Copies of a QByteArray share their data until one is modified, so an unmodified copy has the
  // same address.
  return a->constData() == b->constData() && a->size() == b->size();
}

bool ogpNeedRetouchComposite(const OgpPreviewDecodeInputs& inputs) {
  const bool brush = inputs.tool == OgpRetouchTool::cloneStamp || inputs.tool == OgpRetouchTool::eraser ||
                     inputs.tool == OgpRetouchTool::blur;
  // Committed strokes keep the composite needed after a return to the select tool; a null list
  // counts as empty.
  return brush || (inputs.strokes && !inputs.strokes->empty());
}

bool ogpNeedsOriginalRaster(const OgpPreviewDecodeInputs& inputs) {
  if (!ogpNeedRetouchComposite(inputs)) return false;
  if (inputs.tool == OgpRetouchTool::eraser) return true;
  return inputs.strokes && std::ranges::any_of(*inputs.strokes, [](const OgpRetouchStroke& stroke) {
           return stroke.kind == kOgpStrokeKindEraser || stroke.kind == kOgpStrokeKindEraserDabs;
         });
}

bool ogpHasFusionPreview(const OgpPreviewDecodeInputs& inputs) {
  if (inputs.previewPacked) return true;
  // The cheap checks come first, so the disk is asked only when the display file differs from the
  // photo's own.
  if (inputs.displayPath == inputs.imagePath) return false;
  return QFileInfo::exists(inputs.displayPath);
}
