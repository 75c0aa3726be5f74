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
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/data/ogp_retouch_strokes.h"
#include "optimal_group_photo/preview/ogp_clone_stamp_stroke_painter.h"

class OgpBrushStampCache;
class OgpCloneStampCursorLayer;
class OgpCloneStampHint;
class OgpCommittedStrokeLayer;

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
  using Clock = std::function<qint64()>;  // milliseconds

  explicit OgpCloneStampOverlay(QWidget* parent = nullptr);
  ~OgpCloneStampOverlay() override;

  void setInputs(OgpCloneStampOverlayInputs inputs);
  const OgpCloneStampOverlayInputs& inputs() const { return _inputs; }
  // The clock that spaces the repaints of a live blur stroke.
  void setClock(Clock clock) { _clock = std::move(clock); }

  // The picture of the committed strokes as last rendered (null when none), and the count of renders asked for.
  const QImage& committedPicture() const;
  std::int64_t committedRenderGeneration() const;
  bool committedRenderRunning() const;
  // The stroke being drawn, in preview pixels; empty when none.
  const std::vector<QPointF>& livePoints() const { return _livePoints; }
  // A committed clone or blur stroke still drawn as it was live, until a picture that holds it is shown.
  bool showsReleasedStroke() const { return !_releasedPoints.empty(); }
  // The hint shown, when one is.
  const OgpCloneStampHint* hint() const { return _hint; }
  const OgpCloneStampCursorLayer* cursorLayer() const { return _cursorLayer; }

 Q_SIGNALS:
  void committedPictureChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QSizeF content() const { return {_inputs.width, _inputs.height}; }
  QPointF toContent(QPointF widgetPoint) const;
  bool inside(QPointF point) const;
  QPointF clamped(QPointF point) const;
  void rebuildCommitted();
  void loadLiveStamp();
  void updateCursor(std::optional<QPointF> cursor);
  void refreshCursorLayer();
  void refreshHint();
  void cancelStroke();
  // Draws the stroke in progress (or the released one) again; paints only lay it over the picture.
  void refreshLiveLayer();
  void dropReleasedStroke();
  bool holdsStroke(std::int64_t commitSeq) const;
  QCoro::Task<> commit();
  OgpRetouchStroke strokeFrom(const std::vector<QPointF>& points) const;
  bool appendEraserStroke(const OgpRetouchStroke& stroke, const std::vector<OgpEraserProtectionRegion>& regions);

  OgpCloneStampOverlayInputs _inputs;
  Clock _clock;
  std::shared_ptr<OgpBrushStampCache> _stamps;
  OgpCommittedStrokeLayer* _committed = nullptr;
  OgpCloneStampCursorLayer* _cursorLayer = nullptr;
  OgpCloneStampHint* _hint = nullptr;
  QImage _liveStamp;
  std::vector<QPointF> _livePoints;
  OgpLiveStrokeLayer _liveLayer;
  bool _drawing = false;
  std::optional<QPointF> _cursor;
  qint64 _lastBlurRepaintMs = 0;
  // The protection regions each eraser stroke was drawn with, by commit sequence.
  std::map<std::int64_t, std::vector<OgpEraserProtectionRegion>> _protectionCopies;
  // An eraser stroke already drawn onto the picture, not yet in the committed strokes.
  std::optional<std::int64_t> _pendingEraserSeq;
  // The last released stroke, kept on screen while the picture that holds it renders.
  std::vector<QPointF> _releasedPoints;
  std::int64_t _releasedSeq = 0;
  bool _releasedAwaitsPicture = false;
};
