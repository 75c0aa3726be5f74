/*
 * Draws the widget and its shadow through the base effect at one bounded opacity, and repaints
 * only when that value changes.
 */
#include "page/component/common/fading_shadow_effect.h"

#include <QPainter>

#include <algorithm>

FadingShadowEffect::FadingShadowEffect(QObject* parent) : QGraphicsDropShadowEffect(parent) {}

void FadingShadowEffect::setOpacity(qreal opacity) {
  const qreal bounded = std::min<qreal>(1, std::max<qreal>(0, opacity));
  if (bounded == _opacity) return;
  _opacity = bounded;
  update();
}

void FadingShadowEffect::draw(QPainter* painter) {
  if (_opacity <= 0) return;
  painter->save();
  // Multiplied, so an opacity already on the painter still counts: 0.5 on top of 0.5 draws at
  // 0.25.
  painter->setOpacity(painter->opacity() * _opacity);
  QGraphicsDropShadowEffect::draw(painter);
  painter->restore();
}
