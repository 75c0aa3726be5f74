// The app's widget style: Fusion, with the edges its dark palette would hide drawn where they can be seen.
#pragma once

#include <QProxyStyle>

#include "app_export.h"

class APP_EXPORT AppWidgetStyle final : public QProxyStyle {
 public:
  AppWidgetStyle();

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};
