// The project's watermark over the galleries' photos, as the pick grid cells draw it: inset 8, text shadow
// on, no rotation, the default sizes. One painter per photo shown, so that a tiled raster is made once per
// photo area and kept while the photo stays in view.
#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "app_export.h"
#include "page/component/watermark/pp_watermark_layer.h"
#include "pick_photo/data/local_photo.h"
#include "pick_photo/data/pp_project_settings.h"
#include "pick_photo/page/gallery/pp_gallery_viewer.h"

class AppClock;

// What the pick controller holds for the watermark.
struct PpGalleryWatermarkSource {
  std::optional<PpProjectSettings> settings;  // none: no watermark
  QString watermarkFolder;
  qint64 imageEpoch = 0;
};

// The layer's parameters for the source as the pick screens draw it (inset 8, text shadow, no rotation);
// none while the project has no settings.
APP_EXPORT std::optional<PpWatermarkLayerParams> ppPickWatermarkParams(const PpGalleryWatermarkSource& source);

class APP_EXPORT PpGalleryWatermark : public QObject {
  Q_OBJECT

 public:
  PpGalleryWatermark(std::shared_ptr<AppClock> clock, std::function<void()> repaint, QObject* parent = nullptr);
  ~PpGalleryWatermark() override;

  // The controller's settings, folder and epoch now; painters keep their rasters when nothing changed.
  void setSource(const PpGalleryWatermarkSource& source);
  // The overlay for one photo; none while the project has no watermark settings.
  PpGalleryViewer::OverlayPainter overlayFor(const LocalPhoto& photo);

 private:
  std::shared_ptr<AppClock> _clock;
  std::function<void()> _repaint;
  std::optional<PpWatermarkLayerParams> _params;
  std::map<std::int64_t, std::shared_ptr<PpWatermarkPainter>> _painters;
};
