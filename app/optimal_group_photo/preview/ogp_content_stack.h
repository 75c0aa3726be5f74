// The preview's content as a stack of child widgets: layers that fill the content rectangle, and widgets
// placed on rectangles given in content units (the face targets). It lies on the content's rectangle in the
// viewport, so every child follows zooming and panning.
#pragma once

#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <vector>

#include "app_export.h"

class APP_EXPORT OgpContentStack : public QWidget {
  Q_OBJECT

 public:
  explicit OgpContentStack(QWidget* parent = nullptr);

  void setContentSize(QSizeF contentSize);
  QSizeF contentSize() const { return _contentSize; }
  // Children added in order lie over the ones before.
  void addFillLayer(QWidget* layer);
  // The child is kept on `contentRect`; placing it again moves it.
  void placeInContent(QWidget* child, const QRectF& contentRect);
  // A point of the stack in content units.
  QPointF toContent(QPointF stackPoint) const;
  QPointF fromContent(QPointF contentPoint) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Placed {
    QPointer<QWidget> child;  // children that went are dropped at the next layout
    QRectF contentRect;
  };

  void _place(QWidget* child, const QRectF& contentRect);
  void _placeAll();

  QSizeF _contentSize;
  QList<QPointer<QWidget>> _fillLayers;
  std::vector<Placed> _placed;
};
