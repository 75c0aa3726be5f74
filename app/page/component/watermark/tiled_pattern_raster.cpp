#include "page/component/watermark/tiled_pattern_raster.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include "page/component/watermark/tiled_watermark_lattice.h"
#include "utils/app_clock.h"

TiledPatternRaster::TiledPatternRaster(std::shared_ptr<AppClock> clock, Render render, Run run, QObject* parent)
    : QObject(parent), _clock(std::move(clock)), _render(std::move(render)), _run(std::move(run)) {
  if (!_run) _run = [](std::function<QImage()> job) { return QtConcurrent::run(std::move(job)); };
}

TiledPatternRaster::~TiledPatternRaster() = default;

void TiledPatternRaster::setRender(Render render) {
  _render = std::move(render);
  // A raster under way was drawn with the old parameters: it is dropped when it arrives.
  ++_generation;
  _debounce = _clock->singleShot(kDebounceMs, [this] {
    _rasterArea.reset();
    Q_EMIT changed();
  });
}

void TiledPatternRaster::ensure(QSizeF area, double devicePixelRatio) {
  if (!(area.width() > 0) || !(area.height() > 0) || _busy || !_render) return;
  if (_rasterArea && tiled_watermark::sameLayoutSize(*_rasterArea, area)) return;
  _rasterize(area, devicePixelRatio);
}

QCoro::Task<> TiledPatternRaster::_rasterize(QSizeF area, double devicePixelRatio) {
  QPointer<TiledPatternRaster> self(this);
  _busy = true;
  const quint64 mine = ++_generation;
  const QSize raster = tiled_watermark::rasterSize(area, devicePixelRatio);
  QFuture<QImage> drawing = _run([render = _render, raster, area] { return render(raster, area); });
  // Awaited without its result: a job given up (cancelled) has none.
  co_await QFuture<void>(drawing);
  // The pattern has gone: the raster is released with this frame.
  if (!self) co_return;
  _busy = false;
  if (_generation != mine || drawing.isCanceled() || drawing.resultCount() == 0) co_return;
  const QImage image = drawing.result();
  _image = image;
  _rasterArea = area;
  Q_EMIT changed();
}
