// The transparent layer over a photo's preview that shows its committed retouch strokes and, while a brush
// tool is active, turns mouse drags into new clone stamp, blur and eraser strokes.
//
// The widget covers the photo's content: its rectangle is the content rectangle (0, 0, width, height) in
// preview pixels, scaled to the widget's size, so a creator that zooms the content sets the widget's
// geometry to the content's rectangle in the viewport and passes the zoom as viewScale.
#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/data/ogp_retouch_strokes.h"

struct APP_EXPORT OgpCloneStampOverlayInputs {
  // Accepts pointer input; false under the select tool, while Space pans and while a protection shape is
  // being drawn.
  bool enabled = false;
  OgpRetouchTool tool = OgpRetouchTool::select;
  double width = 0;   // preview content size
  double height = 0;
  double viewScale = 1;  // screen pixels per preview pixel
  QImage previewImage;     // clone strokes copy from it
  QImage blurSourceImage;  // blur strokes soften it; the preview when null
  QImage eraserBaseImage;  // the unedited base that eraser strokes bring back
  double brushRadiusPx = 16;
  double brushHardness = 0.5;
  double brushOpacity = 1;
  std::optional<QPointF> cloneSource;
  std::vector<OgpRetouchStroke> retouchStrokes;  // committed, in commit order
  std::int64_t nextStrokeCommitSeq = 1;
  std::vector<OgpEraserProtectionRegion> eraserProtectionRegions;
  // Where window managers take Alt-clicks: the next primary click sets the clone source.
  bool pickSourceOnNextClick = false;
  std::function<void(QPointF)> onSetCloneSource;
  std::function<QCoro::Task<>(OgpRetouchStroke)> onCommitStroke;
};

class APP_EXPORT OgpCloneStampOverlay : public QWidget {
  Q_OBJECT

 public:
  explicit OgpCloneStampOverlay(QWidget* parent = nullptr);
  ~OgpCloneStampOverlay() override;

  void setInputs(OgpCloneStampOverlayInputs inputs);
  const OgpCloneStampOverlayInputs& inputs() const { return _inputs; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  OgpCloneStampOverlayInputs _inputs;
};
