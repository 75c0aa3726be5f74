#include "optimal_group_photo/tools/ogp_eraser_protection_overlay.h"

#include <QEvent>
#include <QPainter>

OgpEraserProtectionOverlay::OgpEraserProtectionOverlay(QWidget* parent)
    : OgpRectDragSurface(parent), _panel(new OgpEraserProtectionPanel(parent)) {
  connect(this, &OgpRectDragSurface::dragChanged, this, qOverload<>(&QWidget::update));
  setInputs({});
}

OgpEraserProtectionOverlay::~OgpEraserProtectionOverlay() { delete _panel.data(); }

void OgpEraserProtectionOverlay::setInputs(OgpEraserProtectionOverlayInputs inputs) {
  _in = std::move(inputs);
  OgpRectDragRules rules;
  rules.photoSize = QSize(_in.width, _in.height);
  rules.transform = _in.viewportTransform;
  rules.minSide = kMinRegionSide;
  rules.drawing = _in.drawingEnabled;
  rules.onRect = [this](QRectF rect) {
    const auto add = _in.onAddRegion;
    if (_in.shape && add) add(*_in.shape, rect);
  };
  rules.onSecondaryWithoutDrag = [this] {
    if (const auto leave = _in.onShape) leave(std::nullopt);
  };
  rules.onWheel = _in.onWheel;
  setRules(std::move(rules));
  if (_panel) _panel->setInputs({_in.shape, _in.regions, _in.onShape, _in.onRemoveRegion});
  _placePanel();
  update();
}

OgpEraserProtectionPaint OgpEraserProtectionOverlay::paint() const {
  OgpEraserProtectionPaint paint;
  if (!_in.viewportTransform) return paint;
  for (const OgpEraserProtectionRegion& region : _in.regions) {
    paint.regions.push_back({region.shape, ogpRectInViewport(region.rect, *_in.viewportTransform)});
  }
  if (const std::optional<QRectF> live = liveDrag(); live && _in.shape) paint.regions.push_back({*_in.shape, *live});
  paint.contentRect = clipArea();
  return paint;
}

bool OgpEraserProtectionOverlay::event(QEvent* event) {
  const bool handled = OgpRectDragSurface::event(event);
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::ParentChange:
    case QEvent::Show:
    case QEvent::Hide:
    // Also sent for a hide() or show() while the parent is not shown, which sends no Hide or Show: the
    // panel must not come up with the page while the layer is put away.
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    // Raised over its siblings by the preview: the panel goes back above it, or the regions would be drawn
    // over the panel and a drag would take the presses meant for its buttons.
    case QEvent::ZOrderChange:
      _placePanel();
      break;
    default:
      break;
  }
  return handled;
}

void OgpEraserProtectionOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  ogpPaintEraserProtections(painter, paint());
}

void OgpEraserProtectionOverlay::_placePanel() {
  if (!_panel) return;
  if (_panel->parentWidget() != parentWidget()) _panel->setParent(parentWidget());
  _panel->move(pos() + kPanelOffset);
  _panel->setVisible(!isHidden());
  if (!isHidden()) _panel->raise();
}
