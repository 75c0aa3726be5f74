#include "page/component/common/app_widget_style.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include "page/component/common/app_style.h"

AppWidgetStyle::AppWidgetStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void AppWidgetStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const {
  QProxyStyle::drawPrimitive(element, option, painter, widget);
  if (element != PE_IndicatorCheckBox || option == nullptr) return;
  // Fusion outlines the box a little darker than the window: on the app's near-black pages and dialogs
  // an unchecked box could not be seen (about 1.1:1).
  const bool enabled = option->state & State_Enabled;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, true);
  painter->setPen(QPen(QColor::fromRgba(enabled ? app_style::kCheckBoxEdge : app_style::kDisabledCheckBoxEdge), 1));
  painter->setBrush(Qt::NoBrush);
  painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
  painter->restore();
}
