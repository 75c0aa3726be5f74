// The committed strokes of a photo drawn as layers in commit order, the one drawing of strokes that the preview,
// the bake, the JPEG export and the layered PSD share: each run of clone strokes and each run of eraser strokes
// is a layer of its own, stacked in the order they were painted, and every blur stroke is one merged blur over
// what they left, the top layer. Laid over each other by source-over they are the preview's stroke picture.
#pragma once

#include <QImage>
#include <QPoint>

#include <functional>
#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/service/strokes/ogp_committed_strokes.h"

enum class OgpStrokeLayerKind { clone, eraser, blur };

struct APP_EXPORT OgpStrokeLayer {
  OgpStrokeLayerKind kind = OgpStrokeLayerKind::clone;
  QPoint offset;   // where the picture's top-left pixel lies in the content
  QImage picture;  // premultiplied ARGB, cut to the pixels the run painted
};

// The layer a stroke of this kind paints into: eraser strokes and eraser dabs erase, blur blurs, the rest clone.
APP_EXPORT OgpStrokeLayerKind ogpStrokeLayerKind(int strokeKind);

// The layers bottom first; none when nothing draws (no strokes, no clone source, or strokes that paint nothing);
// nullopt when `stillCurrent` turned false on the way.
APP_EXPORT std::optional<std::vector<OgpStrokeLayer>> ogpRenderStrokeLayers(const OgpCommittedStrokesJob& job,
                                                                            OgpBrushStampCache& stamps,
                                                                            const std::function<bool()>& stillCurrent);

// A fully transparent premultiplied picture of the content size, its sides rounded up to whole pixels.
APP_EXPORT QImage ogpTransparentContentPicture(QSizeF content);

// Each layer drawn over `canvas` at its offset by source-over, bottom first.
APP_EXPORT void ogpLayStrokeLayers(QPainter& canvas, const std::vector<OgpStrokeLayer>& layers);
