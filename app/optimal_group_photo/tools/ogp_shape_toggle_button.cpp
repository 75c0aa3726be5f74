/*
 * Draws a toggle whose three colours ease from one look to the next. A change of hover or
 * selection computes the target look and hands it to _animateTo, which stores the two ends and
 * starts the progress; each tick repaints, and painting mixes the ends through shownLook.
 */
#include "optimal_group_photo/tools/ogp_shape_toggle_button.h"

#include <QPainter>

#include "optimal_group_photo/preview/ogp_retouch_painters.h"
#include "optimal_group_photo/tools/ogp_protection_style.h"

namespace {

// Linear mix of each channel, alpha included: from alpha 0.55 to 0.85, t = 0.5 gives 0.70.
QColor mix(const QColor& a, const QColor& b, double t) {
  const auto lerp = [t](double x, double y) { return x + (y - x) * t; };
  return QColor::fromRgbF(float(lerp(a.redF(), b.redF())), float(lerp(a.greenF(), b.greenF())),
                          float(lerp(a.blueF(), b.blueF())), float(lerp(a.alphaF(), b.alphaF())));
}

QColor white(double alpha) {
  QColor colour(Qt::white);
  colour.setAlphaF(float(alpha));
  return colour;
}

}  // namespace

OgpShapeToggleLook ogpShapeToggleLook(bool selected, bool hovered) {
  if (selected) {
    return {Qt::white, hovered ? ogpProtectionColour().lighter(115) : ogpProtectionColour(),
            hovered ? QColor(0x26, 0x26, 0x2A) : QColor(0x18, 0x18, 0x1B)};
  }
  return {hovered ? QColor(0x8A, 0x8A, 0x8A) : QColor(0x5A, 0x5A, 0x5A), white(hovered ? 0.85 : 0.55),
          hovered ? white(0.06) : QColor(Qt::transparent)};
}

OgpShapeToggleButton::OgpShapeToggleButton(OgpEraserProtectionShape shape, const QString& tooltip, QWidget* parent)
    : OgpHoverButton(parent), _shape(shape), _from(ogpShapeToggleLook(false, false)), _to(_from) {
  setFixedSize(sizeHint());
  setToolTip(tooltip);
  setAccessibleName(tooltip);
  _progress.setDuration(kAnimationMs);
  _progress.setStartValue(0.0);
  _progress.setEndValue(1.0);
  connect(&_progress, &QVariantAnimation::valueChanged, this, [this] { update(); });
  // Selection does not pass through this signal; setSelected starts its own easing.
  connect(this, &OgpHoverButton::hoverChanged, this, [this] { _animateTo(ogpShapeToggleLook(_selected, hovered())); });
}

void OgpShapeToggleButton::setSelected(bool selected) {
  if (_selected == selected) return;
  _selected = selected;
  _animateTo(ogpShapeToggleLook(_selected, hovered()));
}

OgpShapeToggleLook OgpShapeToggleButton::shownLook() const {
  // When no animation runs, t is 1 and the target look is shown, also before the first animation
  // has ever started.
  const double t = _progress.state() == QAbstractAnimation::Running ? _progress.currentValue().toDouble() : 1.0;
  return {mix(_from.frame, _to.frame, t), mix(_from.outline, _to.outline, t), mix(_from.fill, _to.fill, t)};
}

void OgpShapeToggleButton::_animateTo(OgpShapeToggleLook target) {
  if (!isVisible()) {  // nothing to ease from on screen
    _progress.stop();
    _from = target;
    _to = target;
    update();
    return;
  }
  // Must come before _to is replaced and the progress stopped, as shownLook depends on both. If
  // the pointer leaves halfway through a hover fade, the way back starts from the colours on
  // screen instead of jumping.
  _from = shownLook();
  _to = target;
  // Starting an animation that is already running has no effect, so it is stopped first to begin
  // again at 0.
  _progress.stop();
  _progress.start();
  update();
}

void OgpShapeToggleButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const OgpShapeToggleLook look = shownLook();
  painter.setPen(QPen(look.frame, 1));
  painter.setBrush(look.fill);
  // The half-pixel inset centres the 1-pixel pen on whole pixels, which keeps the straight edges
  // sharp.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
  ogpPaintShapeIcon(painter, size(), _shape, look.outline);
}
