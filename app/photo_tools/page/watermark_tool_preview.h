// The watermark tool's live preview of the selected photo: a toolbar with the zoom and a fit button, then on
// a black ground a busy mark while the photo's size is unknown, or the photo stretched to its pixel size in a
// zoomable, pannable view with the watermark drawn over it in photo pixels, as the export writes it.
#pragma once

#include <QImage>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>

#include "app_export.h"
#include "page/component/watermark/pp_watermark_layer.h"

class AppClock;
class PtWmCustomWatermarkOverlay;
class QLabel;
class QPushButton;
class QStackedWidget;
class WatermarkToolController;
class ZoomableViewport;

class APP_EXPORT WatermarkToolPreview : public QWidget {
  Q_OBJECT

 public:
  WatermarkToolPreview(WatermarkToolController& controller, std::shared_ptr<AppClock> clock,
                       QWidget* parent = nullptr);
  ~WatermarkToolPreview() override;

  QLabel* zoomLabel() const { return _zoom; }
  QPushButton* fitButton() const { return _fit; }
  ZoomableViewport* viewport() const { return _viewport; }
  QWidget* busyMark() const { return _busy; }
  PtWmCustomWatermarkOverlay* customOverlay() const { return _custom; }
  PpWatermarkPainter& watermark() { return _watermark; }
  // The decoded photo; null before it is read or when it cannot be.
  const QImage& photo() const { return _photo; }
  // Whether the shown picture belongs to the selected photo (a new one is being read otherwise).
  bool photoCurrent() const;
  // What the view shows, in photo pixels: the photo stretched over `size` and, for the nine-grid and tiled
  // layouts, the watermark over it (the custom layout's unit is its own widget over the content).
  void paintContent(QPainter& painter, QSizeF size, double devicePixelRatio);

 private:
  void refresh();
  void showScale(double scale);
  QCoro::Task<> decode(QString path);

  WatermarkToolController& _controller;
  PpWatermarkPainter _watermark;
  QLabel* _zoom = nullptr;
  QPushButton* _fit = nullptr;
  QStackedWidget* _stack = nullptr;
  QWidget* _busy = nullptr;
  ZoomableViewport* _viewport = nullptr;
  PtWmCustomWatermarkOverlay* _custom = nullptr;
  double _scale = 1;
  QString _photoPath;      // the file the shown picture was read from
  QString _decodingPath;   // the file being read
  quint64 _decodeGeneration = 0;
  QImage _photo;
  bool _photoFailed = false;
};
