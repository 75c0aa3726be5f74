// Draws a pick watermark over a displayed photo as the client will see it: one mark in a cell of the
// nine-grid, or a tiled lattice from a cached raster, text or picture, at the settings' opacity. The
// painter serves views that draw it into their own painter (the zoomed gallery photo); the layer is the
// same as a widget laid over a photo, letting the pointer through. Callers place it over the picture with
// ppWatermarkImageRect and clip it there.
#pragma once

#include <QFuture>
#include <QImage>
#include <QObject>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "page/component/watermark/pp_watermark_visual_config.h"

class AppClock;
class TiledPatternRaster;
class TiledRasterShare;

struct PpWatermarkLayerParams {
  std::optional<PpWatermarkVisualConfig> config;  // none: nothing is drawn
  QString imageDir;                                // where wmImageFile is looked up
  qint64 imageEpoch = 0;                           // a new epoch reads the picture file again
  std::optional<double> gridUnitCap;               // 56
  std::optional<double> tiledUnitCap;              // 36
  std::optional<double> tiledStepFactorX;          // 1.95
  std::optional<double> tiledStepFactorY;          // 0.92
  double edgePadding = 0;
  std::optional<double> fontSize;                  // 12
  bool textShadow = false;
  std::optional<QFont::Weight> textWeight;         // DemiBold
  // Text placed by its inked pixels on one line, without kerning, as the engine cuts the text it writes;
  // otherwise by its wrapped lines' boxes.
  bool inkBoxText = false;
  double rotation = 0;  // radians, each mark about its own centre
};

class APP_EXPORT PpWatermarkPainter : public QObject {
  Q_OBJECT

 public:
  // `runRaster` none: tiled rasters are drawn on the shared thread pool.
  explicit PpWatermarkPainter(std::shared_ptr<AppClock> clock, std::function<QFuture<QImage>(std::function<QImage()>)> runRaster = {},
                              QObject* parent = nullptr);
  ~PpWatermarkPainter() override;

  // Tiled rasters drawn once for every painter of the share that shows the same pattern over the same size;
  // none: this painter draws its own.
  void shareRasters(std::shared_ptr<TiledRasterShare> share);
  void setParams(PpWatermarkLayerParams params);
  const PpWatermarkLayerParams& params() const { return _params; }
  void paint(QPainter& painter, const QRectF& area, double devicePixelRatio);
  // Readies what a paint over an area of the size needs, as a paint does (a tiled raster is asked for); true
  // when such a paint draws anything now, false while the mark is off or its raster or picture is not there yet.
  bool prepare(QSizeF area, double devicePixelRatio);
  // The tiled raster, none for a nine-grid mark.
  TiledPatternRaster* raster() const { return _raster.get(); }
  // The picture of an image mark once decoded.
  const QImage& picture() const { return _picture; }

 Q_SIGNALS:
  void changed();

 private:
  QString _picturePath() const;
  QString _patternKey() const;
  void _restartPattern();
  // The raster to draw over `area`: this painter's own, or the share's for its pattern and the area's size.
  TiledPatternRaster* _tiledRaster(QSizeF area, double devicePixelRatio);
  // The tiled raster shown over the area now, asked for when it is missing; none while there is none to show.
  const QImage* _shownTiles(QSizeF area, double devicePixelRatio);
  void _leaveSharedRaster();
  QCoro::Task<> _decode(QString path);
  void _paintGridMark(QPainter& painter, const QRectF& area) const;

  std::shared_ptr<AppClock> _clock;
  std::function<QFuture<QImage>(std::function<QImage()>)> _runRaster;
  PpWatermarkLayerParams _params;
  QString _key;
  QImage _picture;
  quint64 _decodeGeneration = 0;
  std::shared_ptr<TiledPatternRaster> _raster;
  // With a share: the pattern's name and drawing, the area size of the raster held and its link, and the
  // last raster shown before a change of pattern or size.
  std::shared_ptr<TiledRasterShare> _share;
  QString _pattern;
  std::function<QImage(QSize, QSizeF)> _render;
  QSize _sharedArea;
  QMetaObject::Connection _sharedLink;
  QImage _previousShared;
};

class APP_EXPORT PpWatermarkLayer : public QWidget {
  Q_OBJECT

 public:
  PpWatermarkLayer(std::shared_ptr<AppClock> clock, PpWatermarkLayerParams params, QWidget* parent = nullptr);

  void setParams(PpWatermarkLayerParams params) { _painter.setParams(std::move(params)); }
  PpWatermarkPainter& painter() { return _painter; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PpWatermarkPainter _painter;
};
