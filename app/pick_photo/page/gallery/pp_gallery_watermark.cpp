/*
 * Keeps one watermark painter per photo id, all fed the same parameters, and hands out overlays
 * that paint through them. setSource has to supply settings before overlayFor gives anything but
 * an empty overlay.
 */
#include "pick_photo/page/gallery/pp_gallery_watermark.h"

#include <QPainter>

#include "pick_photo/page/watermark/pp_watermark_config_from.h"

PpGalleryWatermark::PpGalleryWatermark(std::shared_ptr<AppClock> clock, std::function<void()> repaint, QObject* parent)
    : QObject(parent), _clock(std::move(clock)), _repaint(std::move(repaint)) {}

PpGalleryWatermark::~PpGalleryWatermark() = default;

std::optional<PpWatermarkLayerParams> ppPickWatermarkParams(const PpGalleryWatermarkSource& source) {
  if (!source.settings) return std::nullopt;
  PpWatermarkLayerParams params;
  params.config = ppWatermarkConfigFrom(*source.settings);
  params.imageDir = source.watermarkFolder;
  params.imageEpoch = source.imageEpoch;
  params.edgePadding = 8;
  params.textShadow = true;
  return params;
}

void PpGalleryWatermark::setSource(const PpGalleryWatermarkSource& source) {
  const std::optional<PpWatermarkLayerParams> made = ppPickWatermarkParams(source);
  if (!made) {
    _params.reset();
    // Overlays already handed out share ownership of their painters, so those live on until the
    // overlays go.
    _painters.clear();
    return;
  }
  const PpWatermarkLayerParams& params = *made;
  // Only these three fields can differ between two sources: the padding and the text shadow are
  // constants.
  const bool same = _params && _params->config == params.config && _params->imageDir == params.imageDir &&
                    _params->imageEpoch == params.imageEpoch;
  // Stored even when equal, and before the painters are told, since overlayFor gives a new painter
  // its parameters from here.
  _params = params;
  if (same) return;
  for (auto& [id, painter] : _painters) painter->setParams(params);
}

PpGalleryViewer::OverlayPainter PpGalleryWatermark::overlayFor(const LocalPhoto& photo) {
  if (!_params) return {};
  // A first lookup inserts a null pointer, which the next lines fill through the reference.
  auto& painter = _painters[photo.imageId];
  if (!painter) {
    painter = std::make_shared<PpWatermarkPainter>(_clock);
    connect(painter.get(), &PpWatermarkPainter::changed, this, [this] {
      if (_repaint) _repaint();
    });
    painter->setParams(*_params);
  }
  // The overlay keeps its painter while a view still holds it.
  return [shown = painter](QPainter& target, const QRectF& area) {
    shown->paint(target, area, target.device()->devicePixelRatioF());
  };
}
