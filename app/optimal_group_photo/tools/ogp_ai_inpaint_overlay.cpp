/*
 * Feeds a rectangle-drag surface with rules built from the current inputs and paints the selection
 * that results. The overlay never changes the selection itself: a finished drag or a right-click
 * goes out through onSelection, and the new rectangle appears once the owner passes it back
 * through setInputs.
 */
#include "optimal_group_photo/tools/ogp_ai_inpaint_overlay.h"

#include <QLabel>
#include <QPainter>

QString ogpAiInpaintOverlayLabel(bool running, bool hasSelection) {
  if (running) return QStringLiteral("重绘中，选区已锁定");
  if (!hasSelection) return QStringLiteral("拖动框选需要 AI 重绘的区域");
  return QStringLiteral("拖动可重新框选，右键取消");
}

OgpAiInpaintOverlay::OgpAiInpaintOverlay(QWidget* parent) : OgpRectDragSurface(parent) {
  _label = new QLabel(this);
  // Lets a drag that starts on top of the label reach the surface below.
  _label->setAttribute(Qt::WA_TransparentForMouseEvents);
  _label->setStyleSheet(QStringLiteral(
      "color: #FFFFFF; font-size: 12px; background: rgba(0,0,0,0.55); border-radius: 6px; padding: 4px 10px;"));
  _label->move(12, 10);
  connect(this, &OgpRectDragSurface::dragChanged, this, qOverload<>(&QWidget::update));
  setInputs({});
}

void OgpAiInpaintOverlay::setInputs(OgpAiInpaintOverlayInputs inputs) {
  _in = std::move(inputs);
  OgpRectDragRules rules;
  rules.photoSize = QSize(_in.width, _in.height);
  rules.transform = _in.viewportTransform;
  rules.minSide = kMinSelectionSide;
  rules.drawing = _in.enabled && !_in.running;
  rules.onRect = [this](QRectF rect) {
    // The callback is copied before the call because it may lead back into setInputs, which
    // replaces _in and the function stored there. The same holds for the right-click handler.
    if (const auto select = _in.onSelection) select(OgpEdgeRect{rect.left(), rect.top(), rect.right(), rect.bottom()});
  };
  rules.onSecondaryWithoutDrag = [this] {
    const auto select = _in.onSelection;
    // Without a selection a right-click reports nothing.
    if (_in.selection && select) select(std::nullopt);
  };
  rules.onWheel = _in.onWheel;
  setRules(std::move(rules));
  _label->setText(ogpAiInpaintOverlayLabel(_in.running, _in.selection.has_value()));
  _label->adjustSize();
  _label->setVisible(_in.running || _in.enabled);
  update();
}

// A live drag is used as it comes, while the confirmed selection is in preview pixels and must go
// through the viewport transform. Without a transform it is left out.
OgpAiInpaintSelectionPaint OgpAiInpaintOverlay::paint() const {
  OgpAiInpaintSelectionPaint paint;
  if (const std::optional<QRectF> live = liveDrag()) {
    paint.selection = live;
  } else if (_in.selection && _in.viewportTransform) {
    const OgpEdgeRect& s = *_in.selection;
    paint.selection = ogpRectInViewport(QRectF(QPointF(s.left, s.top), QPointF(s.right, s.bottom)),
                                        *_in.viewportTransform);
  }
  paint.contentRect = clipArea();
  return paint;
}

void OgpAiInpaintOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  ogpPaintAiInpaintSelection(painter, paint());
}
