// A layer of the preview's content that paints in content units: the widget lies on the content's rectangle
// in the viewport and scales its painter from the content size to its own size. It takes no pointer input.
#pragma once

#include <QPainter>
#include <QSizeF>
#include <QWidget>

#include <functional>

#include "app_export.h"

class APP_EXPORT OgpContentPaintLayer : public QWidget {
  Q_OBJECT

 public:
  using Paint = std::function<void(QPainter& painter, QSizeF contentSize)>;

  explicit OgpContentPaintLayer(QWidget* parent = nullptr);

  void setContentSize(QSizeF contentSize);
  // Repaints with the new painter.
  void setPaint(Paint paint);
  // Repaints with the same painter.
  void repaintContent() { update(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QSizeF _contentSize;
  Paint _paint;
};

// Content units to the pixels of a widget lying on the content rectangle.
APP_EXPORT double ogpContentToWidgetScale(QSizeF contentSize, QSize widgetSize);
