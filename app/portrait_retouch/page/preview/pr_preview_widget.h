// The live preview: the picture the pipeline holds, laid out with the applied mirrors, turns and crop,
// zoomed and panned in the viewport, with the busy note while the engine renders. Black while there is no
// picture. While show-original is held the original is shown in the same place, once its size is known.
// While the crop tool is open the whole photo is shown with the mirrors, turns and angle being edited,
// under the crop overlay, which takes all pointer input.
#pragma once

#include <QWidget>

#include "app_export.h"
#include "portrait_retouch/page/preview/pr_preview_viewport.h"

class PrCropOverlay;
class PrOriginalRasterImage;
class PrPreviewPipeline;

class APP_EXPORT PrPreviewWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kBusyText = "正在生成预览图...";

  explicit PrPreviewWidget(PrPreviewPipeline& pipeline, QWidget* parent = nullptr);

  const PrPreviewViewport& viewport() const { return _viewport; }
  // The picture's on-screen rectangle (after crop), empty when nothing is drawn.
  QRectF pictureRect() const;
  // The zoom in the photo's own pixels: 1 when a pixel of the photo covers a pixel of the screen.
  double photoZoom() const;
  // The zoom of the toolbar's menu: 0 fits, any other key is a percentage of the photo's own pixels.
  void selectScale(int key);
  // A band at the right edge that something lies over (0: none): the picture is fitted beside it.
  void setCoveredRight(int width);
  void fit();
  // The original shown while show-original is held; none: nothing is shown then.
  void setOriginal(PrOriginalRasterImage* original);
  // Whether the original is the picture on show.
  bool showsOriginal() const { return _source().original; }
  // Shown only in crop mode.
  PrCropOverlay* cropOverlay() const { return _cropOverlay; }

 Q_SIGNALS:
  // The zoom or the offset may have changed.
  void viewChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  // A trackpad pinch (the platform's zoom gesture) zooms about the pointer.
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  struct Source {
    std::optional<QSizeF> size;  // before the applied geometry; none: nothing to show
    bool original = false;
  };
  Source _source() const;
  std::optional<QSizeF> _contentSize() const;
  // The part of the widget the picture is laid out in: all of it but the covered band.
  QRect _pictureArea() const;
  double _screenPixelsPerPhotoPixel() const;
  // The geometry the picture is shown with: the edited one in crop mode, else the applied one.
  const PrCropValues& _shownGeometry() const;
  // The turned content and, outside crop mode, the part of it the applied crop keeps.
  struct Layout;
  Layout _layoutOf(QSizeF sourceSize) const;
  void _syncCropOverlay();
  void _paintSource(QPainter& painter, const Source& source);
  void _relayout();
  void _onPipelineChanged();

  PrPreviewPipeline& _pipeline;
  PrPreviewViewport _viewport;
  PrOriginalRasterImage* _original = nullptr;
  PrCropOverlay* _cropOverlay = nullptr;
  std::optional<QPointF> _dragFrom;
  double _pinchScale = 1.0;  // the running pinch's cumulative scale
  int _coveredRight = 0;
};
