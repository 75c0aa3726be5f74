// The committed strokes of a photo drawn into one picture of the content size: the stroke layers
// (ogp_stroke_layers.h) laid over each other, clone and eraser strokes in commit order, then every blur stroke as
// one merged blur over what they left.
#pragma once

#include <QImage>
#include <QPainter>
#include <QSizeF>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/service/strokes/ogp_brush_stamp.h"
#include "optimal_group_photo/service/strokes/ogp_stroke_painting.h"

using OgpProtectionCopies = std::map<std::int64_t, std::vector<OgpEraserProtectionRegion>>;

// Everything one render needs, held by value so that it can run away from the UI thread.
struct APP_EXPORT OgpCommittedStrokesJob {
  OgpRetouchImages images;
  QSizeF content;
  std::vector<OgpRetouchStroke> strokes;
  // The protection regions each eraser stroke was drawn with, by commit sequence.
  OgpProtectionCopies protections;
  // Content pixels per preview pixel: the blur's sigma, set in preview pixels, grows by it.
  double blurScale = 1;
};

// All blur strokes as one blur: one composite, one Gaussian of the mean strength, each stroke's mask at its own
// strength. Strokes without points, radius or dabs are left out. The sigma is multiplied by `blurScale`.
APP_EXPORT void ogpPaintMergedBlurStrokes(QPainter& canvas, const QImage& blurSource,
                                          const std::vector<OgpRetouchStroke>& blurStrokes, OgpBrushStampCache& stamps,
                                          const QImage& committed, QSizeF content, double blurScale = 1);
// The picture, a null image when there is nothing to draw (no strokes, no clone source, nothing painted), or nullopt when
// `stillCurrent` turned false on the way.
APP_EXPORT std::optional<QImage> ogpRenderCommittedStrokes(const OgpCommittedStrokesJob& job,
                                                           OgpBrushStampCache& stamps,
                                                           const std::function<bool()>& stillCurrent);
