// The raster of one tiled watermark: drawn on a worker for the area it is shown on, one at a time, and kept
// until the area changes by half a unit or more or a drawing parameter changes. A burst of parameter changes
// costs one raster, 100 ms after the last; a raster that arrives after a newer request, a change or the
// pattern's end is dropped (the generation counter).
#pragma once

#include <QFuture>
#include <QImage>
#include <QObject>
#include <QSizeF>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"

class AppClock;
class AppTimer;

class APP_EXPORT TiledPatternRaster : public QObject {
  Q_OBJECT

 public:
  static constexpr qint64 kDebounceMs = 100;
  // Draws the lattice for an area of `area` units into an image of `raster` pixels; runs on a worker.
  using Render = std::function<QImage(QSize raster, QSizeF area)>;
  using Run = std::function<QFuture<QImage>(std::function<QImage()> job)>;

  // `run` none: the shared thread pool.
  TiledPatternRaster(std::shared_ptr<AppClock> clock, Render render, Run run = {}, QObject* parent = nullptr);
  ~TiledPatternRaster() override;

  // New drawing parameters: the raster is redrawn 100 ms after the last of a burst.
  void setRender(Render render);
  // On paint: asks for a raster of `area` when none fits it and none is under way.
  void ensure(QSizeF area, double devicePixelRatio);
  // The last raster; shown stretched until a new one is ready. Null before the first.
  const QImage& image() const { return _image; }
  bool busy() const { return _busy; }
  quint64 generation() const { return _generation; }

 Q_SIGNALS:
  // A new raster is ready, or one is due: repaint.
  void changed();

 private:
  QCoro::Task<> _rasterize(QSizeF area, double devicePixelRatio);

  std::shared_ptr<AppClock> _clock;
  Render _render;
  Run _run;
  QImage _image;
  std::optional<QSizeF> _rasterArea;
  quint64 _generation = 0;
  bool _busy = false;
  std::unique_ptr<AppTimer> _debounce;
};
