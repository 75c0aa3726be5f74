// The photo area of the preview: the viewport, the hints over the photo and the add-face mode.
#include <QEvent>
#include <QLabel>

#include <algorithm>
#include <cmath>
#include <vector>

#include "optimal_group_photo/preview/ogp_image_face_overlay.h"
#include "optimal_group_photo/preview/ogp_overlay_geometry.h"
#include "page/component/common/add_face_region_overlay.h"
#include "page/component/common/zoomable_viewport.h"

namespace {

constexpr int kSpaceHintInset = 12;
constexpr int kHighlightOffHintBottom = 88;

// Returns a hidden label that lets the mouse through, so a hint never blocks the photo. Opacities
// from 0 to 1 become alpha values up to 255: 0.72 gives 184 and 0.5 gives 128.
QLabel* hintLabel(const QString& text, int pixelSize, double textOpacity, double backgroundOpacity, int radius,
                  QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  label->setAlignment(Qt::AlignCenter);
  label->setStyleSheet(QStringLiteral("color: rgba(255,255,255,%1); background: rgba(0,0,0,%2); border-radius: %3px;"
                                      " padding: 4px 8px; font-size: %4px; font-weight: 500;")
                           .arg(qRound(255 * textOpacity))
                           .arg(qRound(255 * backgroundOpacity))
                           .arg(radius)
                           .arg(pixelSize));
  label->hide();
  return label;
}

}  // namespace

// Creates the children from bottom to top. The viewport has to come before _buildContent, which
// places the content stack in it.
void OgpImageFaceOverlay::_buildPhotoArea() {
  _photoArea = new QWidget(this);
  _photoArea->installEventFilter(this);
  _viewport = new ZoomableViewport(_photoArea);
  connect(_viewport, &ZoomableViewport::scaleChanged, this, &OgpImageFaceOverlay::_onViewportScale);
  connect(_viewport, &ZoomableViewport::transformChanged, this, &OgpImageFaceOverlay::_onViewportTransformChanged);
  connect(_viewport, &ZoomableViewport::panActiveChanged, this, [this](bool active) {
    // Select-tool pans don't change the flag, and a repeated report of the same state returns
    // early to spare a rebuild.
    if (faceInteractionEnabled() || active == _spacePanDragging) return;
    _spacePanDragging = active;
    _rebuild();
  });
  _buildContent();
  _spacePanHint = hintLabel(QStringLiteral("按住空格可拖动平移"), 12, 0.9, 0.72, 4, _photoArea);
  _noIssueHint = hintLabel(QStringLiteral("该照片未检测到明显瑕疵"), 20, 0.92, 0, 0, _photoArea);
  // Appended last so that it overrides the 4px 8px padding set by hintLabel.
  _noIssueHint->setStyleSheet(_noIssueHint->styleSheet() + QStringLiteral(" padding: 0px 32px;"));
  // The AI selection overlay, the AI repaint panel and the eraser protection overlay stack here, between
  // the no-defect hint and the highlight hint, when their tools are active.
  _highlightOffHint = hintLabel(QStringLiteral("按空格键可关闭瑕疵高亮"), 20, 0.92, 0.5, 8, _photoArea);
  _addFaceOverlay = new AddFaceRegionOverlay(_photoArea);
  _addFaceOverlay->hide();
  connect(_addFaceOverlay, &AddFaceDragSurface::confirmed, this, [this](const QRectF& contentRect) {
    // The coroutine starts at once and keeps running after this Task object is dropped; nothing
    // here waits for its result.
    QCoro::Task<> adding = _onAddFaceRegionConfirmed(contentRect);
    Q_UNUSED(adding);
  });
  connect(_addFaceOverlay, &AddFaceRegionOverlay::cancelled, this, &OgpImageFaceOverlay::_exitAddFaceMode);
}

// Besides geometry this settles the stacking: tool overlays first, then the repaint panel, then
// two of the hints. It also adopts the page's tool widgets into the photo area and hides those no
// longer in use.
void OgpImageFaceOverlay::_layoutPhotoArea() {
  const QRect area = _photoArea->rect();
  _viewport->setGeometry(area);
  _addFaceOverlay->setGeometry(area);
  std::vector<QPointer<QWidget>> taken;
  for (const auto& [layer, tool] : {std::pair{_in.aiInpaintOverlay, OgpRetouchTool::aiInpaint},
                                    std::pair{_in.eraserProtectionOverlay, OgpRetouchTool::eraser}}) {
    if (!layer) continue;
    if (_in.tool != tool || _in.hidePhoto) {
      layer->hide();
      continue;
    }
    // Reparenting hides a widget in Qt, so it is done only when needed and show() follows.
    if (layer->parentWidget() != _photoArea) layer->setParent(_photoArea);
    layer->setGeometry(area);
    layer->show();
    layer->raise();
    taken.emplace_back(layer);
  }
  const bool besidePanel = _in.aiInpaintPanel && _in.tool == OgpRetouchTool::aiInpaint;
  if (besidePanel) {
    const int width = _in.aiInpaintPanel->sizeHint().width();
    _in.aiInpaintPanel->setParent(_photoArea);
    // QRect::right() is one less than the true edge, hence the + 1. In an area 1000 wide, a panel
    // of 320 starts at 999 + 1 - 320 = 680.
    _in.aiInpaintPanel->setGeometry(area.right() + 1 - width, 0, width, area.height());
    _in.aiInpaintPanel->show();
    _in.aiInpaintPanel->raise();
    taken.emplace_back(_in.aiInpaintPanel);
  }
  // Must come after both the overlays and the panel have been added to taken, or a widget shown
  // just above would be hidden again.
  _putAwayToolLayersExcept(taken);
  // The no-defect hint is left out on purpose of the order: it stays below the tool layers raised
  // above.
  for (QLabel* hint : {_spacePanHint, _highlightOffHint}) hint->raise();
  _spacePanHint->adjustSize();
  // Moves the hint clear of the panel. With a panel of 320 the inset is 332, so a hint 150 wide in
  // an area of 1000 sits at x = 518.
  const int right = besidePanel ? _in.aiInpaintPanel->width() + kSpaceHintInset : kSpaceHintInset;
  _spacePanHint->move(area.width() - right - _spacePanHint->width(), kSpaceHintInset);
  _highlightOffHint->adjustSize();
  _highlightOffHint->move((area.width() - _highlightOffHint->width()) / 2,
                          area.height() - kHighlightOffHintBottom - _highlightOffHint->height());
  _noIssueHint->adjustSize();
  // Centres on the photo as currently panned and zoomed, not on the area. Without a centre the
  // label keeps its old position.
  const std::optional<QPointF> centre =
      ogpPhotoCenterInViewport(_viewportTransform, QSizeF(_in.logicalWidth, _in.logicalHeight), previewContentSize());
  if (centre) _noIssueHint->move((*centre - QPointF(_noIssueHint->width(), _noIssueHint->height()) / 2).toPoint());
}

// The inputs carry only the current tool's layers: one taken in for an earlier tool goes from the photo
// area here, or it would stay on screen over the next tool's.
void OgpImageFaceOverlay::_putAwayToolLayersExcept(const std::vector<QPointer<QWidget>>& taken) {
  for (const QPointer<QWidget>& earlier : _takenToolLayers) {
    if (earlier && std::ranges::find(taken, earlier) == taken.end()) earlier->hide();
  }
  // Remembered for the next pass, which hides whatever is in this list but not in its own.
  _takenToolLayers = taken;
}

// Sets visibility and stacking from the inputs and the add-face mode, then has _layoutPhotoArea
// place everything.
void OgpImageFaceOverlay::_syncHints() {
  // While the merge celebration flies over the page the whole photo area is transparent.
  const bool shown = !_in.hidePhoto;
  _spacePanHint->setVisible(shown && _in.tool != OgpRetouchTool::select);
  _noIssueHint->setVisible(shown && _in.issueHighlight && issueHighlightFaceCount() == 0 &&
                           _viewportTransform.has_value());
  _highlightOffHint->setVisible(shown && _in.issueHighlight && faceInteractionEnabled());
  // Leaving the select tool hides the drawing surface without ending the mode.
  const bool drawing = shown && _addFaceMode && faceInteractionEnabled();
  if (drawing) {
    const QSizeF content = previewContentSize();
    _addFaceOverlay->setImageSize(QSize(std::lround(content.width()), std::lround(content.height())));
    // The overlay lies outside the zoomed content, so it needs the transform to relate a drag on
    // screen to the photo.
    _addFaceOverlay->setTransform(_viewportTransform);
    _addFaceOverlay->raise();
  }
  _addFaceOverlay->setVisible(drawing);
  _viewport->setVisible(shown);
  // Has to precede _layoutPhotoArea. Raised afterwards, the no-defect hint would cover the tool
  // overlays and the panel.
  for (QLabel* hint : {_spacePanHint, _noIssueHint, _highlightOffHint}) hint->raise();
  _layoutPhotoArea();
  _photoArea->update();
}

void OgpImageFaceOverlay::_enterAddFaceMode() {
  // No new region can be started while the page is still adding faces from an earlier one.
  if (!_in.onAddFaceInRegion || _in.addingFaces) return;
  _addFaceMode = true;
  _rebuild();
}

void OgpImageFaceOverlay::_exitAddFaceMode() {
  if (!_addFaceMode) return;
  _addFaceMode = false;
  _rebuild();
}

// The rectangle is taken by value because the signal's reference may be gone once the coroutine
// suspends. The mode ends before the wait, so the drawing surface does not linger during
// detection.
QCoro::Task<> OgpImageFaceOverlay::_onAddFaceRegionConfirmed(QRectF contentRect) {
  if (!_in.onAddFaceInRegion) co_return;
  _exitAddFaceMode();
  // Converts to the pixels of the image itself, using its own width and height rather than the
  // logical size used for the frames.
  const QRectF pixels =
      ogpContentRectToImagePixels(contentRect, _in.image.width, _in.image.height, previewContentSize());
  // A copy: the inputs may be replaced while the page detects.
  const std::function<QCoro::Task<>(QRectF)> add = _in.onAddFaceInRegion;
  // No member is read after this wait; the callable lives in the coroutine's frame until it
  // finishes.
  co_await add(pixels);
}
