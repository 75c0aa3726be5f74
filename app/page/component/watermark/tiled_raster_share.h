// Tiled watermark rasters shared by the painters of one view: the cells of a grid that show the same pattern
// over areas of the same size draw one raster between them instead of one each. A raster is held while a
// painter holds it; a new pattern (another text, colour or picture) or another area size has its own.
#pragma once

#include <QObject>
#include <QSize>
#include <QString>

#include <map>
#include <memory>
#include <utility>

#include "app_export.h"
#include "page/component/watermark/tiled_pattern_raster.h"

class AppClock;

class APP_EXPORT TiledRasterShare {
 public:
  // `run` none: the shared thread pool.
  explicit TiledRasterShare(std::shared_ptr<AppClock> clock, TiledPatternRaster::Run run = {});

  // The raster of the pattern named `pattern` for areas of `area` pixels, made with `render` when none is held.
  std::shared_ptr<TiledPatternRaster> rasterFor(const QString& pattern, QSize area, const TiledPatternRaster::Render& render);
  // The rasters some painter still holds.
  int heldCount() const;

 private:
  std::shared_ptr<AppClock> _clock;
  TiledPatternRaster::Run _run;
  std::map<std::pair<QString, std::pair<int, int>>, std::weak_ptr<TiledPatternRaster>> _rasters;
};
