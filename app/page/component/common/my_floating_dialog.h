// The surface under a dialog view: it covers its parent, centres the view once the view has a size, keeps
// it centred while its size changes, and, when draggable, lets the user move it (unclamped: it may leave
// the window). Once moved, the view keeps its place when its size changes.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>
#include <optional>

#include "app_export.h"

class APP_EXPORT MyFloatingDialog : public QWidget {
  Q_OBJECT

 public:
  explicit MyFloatingDialog(bool draggable, QWidget* parent = nullptr);

  // Takes the dialog view; it is laid out at its size hint, bounded by its maximum size.
  void setChild(std::unique_ptr<QWidget> child);
  QWidget* child() const { return _child; }

  bool draggable() const { return _draggable; }
  bool wasMoved() const { return _moved; }
  // The view's rectangle in this surface; empty until it has been measured.
  QRect boxGeometry() const;

  // Measures the view now (normally done after every layout change of the view or of the surface).
  void remeasure();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void _placeBox();
  bool _handleDrag(QEvent* event);

  bool _draggable;
  QPointer<QWidget> _child;
  std::optional<QPointF> _topLeft;  // none: not placed yet
  std::optional<QSize> _measuredSize;
  bool _moved = false;
  std::optional<QPointF> _dragOrigin;  // pointer position in this surface at the last drag step
};
