/*
 * Hands out one raster per pattern name and whole-pixel area size. The map keeps only weak
 * pointers, so painters alone decide how long a raster lives, and each request first sweeps out
 * the expired entries.
 */
#include "page/component/watermark/tiled_raster_share.h"

#include <algorithm>

TiledRasterShare::TiledRasterShare(std::shared_ptr<AppClock> clock, TiledPatternRaster::Run run)
    : _clock(std::move(clock)), _run(std::move(run)) {}

std::shared_ptr<TiledPatternRaster> TiledRasterShare::rasterFor(const QString& pattern, QSize area,
                                                                const TiledPatternRaster::Render& render) {
  // Rasters no painter holds any more are let go as new ones are asked for.
  std::erase_if(_rasters, [](const auto& entry) { return entry.second.expired(); });
  // A new key gets an empty pointer here, so the lock below fails and a raster is made. When the
  // lock succeeds, `render` is ignored: the pattern name must therefore change whenever the
  // drawing does.
  std::weak_ptr<TiledPatternRaster>& held = _rasters[{pattern, {area.width(), area.height()}}];
  if (std::shared_ptr<TiledPatternRaster> shared = held.lock()) return shared;
  auto made = std::make_shared<TiledPatternRaster>(_clock, render, _run);
  held = made;
  return made;
}

int TiledRasterShare::heldCount() const {
  return static_cast<int>(std::count_if(_rasters.begin(), _rasters.end(), [](const auto& entry) { return !entry.second.expired(); }));
}
