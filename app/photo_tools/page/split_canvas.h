// The image split workspace's canvas: the photo in a zoomable viewport inside two ruler bands, the rulers
// following the photo's top and left edges and labelled with the image pixels under them. It keeps nothing
// of its own: its dialog shows it the photo, the lines and the transform the viewport reported last.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "app_export.h"
#include "page/component/common/zoomable_viewport_transform.h"
#include "photo_tools/page/split_canvas_layout.h"
#include "photo_tools/page/split_preview_core.h"

class PtSplitRuler;
class PtSplitRulerCorner;
class ZoomableViewport;

struct PtSplitCanvasInputs {
  QString imagePath;
  QSize imageSize;
  PtSplitLines lines;
  PtSplitAxisMode axisMode = PtSplitAxisMode::Vertical;
  std::vector<double> stripCentres;
  bool interactive = true;
  std::optional<ZoomableViewportTransform> lastTransform;
};

class APP_EXPORT PtSplitCanvas : public QWidget {
  Q_OBJECT

 public:
  PtSplitCanvas(PtSplitPreviewCore::OnGuideDrag onDrag, std::function<void(const ZoomableViewportTransform&)> onTransform,
                QWidget* parent = nullptr);

  void setPhoto(const QImage& photo);
  void showInputs(PtSplitCanvasInputs inputs);
  void fitToViewport();

  ZoomableViewport* viewport() const { return _viewport; }
  PtSplitPreviewCore* core() const { return _core; }
  PtSplitRuler* topRuler() const { return _top; }
  PtSplitRuler* leftRuler() const { return _left; }
  const std::optional<PtSplitCanvasLayout>& layout() const { return _layout; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void relayout();

  std::function<void(const ZoomableViewportTransform&)> _onTransform;
  PtSplitCanvasInputs _inputs;
  std::optional<PtSplitCanvasLayout> _layout;
  ZoomableViewport* _viewport = nullptr;
  PtSplitPreviewCore* _core = nullptr;
  PtSplitRulerCorner* _corner = nullptr;
  PtSplitRuler* _top = nullptr;
  PtSplitRuler* _left = nullptr;
};
