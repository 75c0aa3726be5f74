// A soft drop shadow that also fades: the widget and its shadow drawn at one opacity. One effect does both
// because Qt cannot draw an effect's widget whose child has an effect of its own: the child's painter is
// refused on the device the parent's effect is painting ("A paint device can only be painted by one painter
// at a time") and parts of it stay undrawn.
#pragma once

#include <QGraphicsDropShadowEffect>

#include "app_export.h"

class APP_EXPORT FadingShadowEffect : public QGraphicsDropShadowEffect {
  Q_OBJECT
  Q_PROPERTY(qreal opacity READ opacity WRITE setOpacity)

 public:
  explicit FadingShadowEffect(QObject* parent = nullptr);

  qreal opacity() const { return _opacity; }
  // 0 (nothing drawn) … 1 (drawn as it is); values outside are taken as the nearer end.
  void setOpacity(qreal opacity);

 protected:
  void draw(QPainter* painter) override;

 private:
  qreal _opacity = 1;
};
