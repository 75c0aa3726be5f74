// What the add-face overlay and the Alt-drag layer share: the photo's size and the viewport's last
// transform, the box being dragged, and the confirmation that hands a large enough box to the host or
// tells the user it is too small.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QWidget>

#include <memory>
#include <optional>

#include "app_export.h"
#include "page/component/common/zoomable_viewport_transform.h"

class ViewUtil;

inline constexpr char kAddFaceTooSmallTitle[] = "提示";
inline constexpr char kAddFaceTooSmallMessage[] = "框选区域过小，请拖大后再试";

class APP_EXPORT AddFaceDragSurface : public QWidget {
  Q_OBJECT

 public:
  explicit AddFaceDragSurface(QWidget* parent = nullptr);
  ~AddFaceDragSurface() override;

  // Pixels of the photo (the host rounds the viewport's content size).
  void setImageSize(QSize imageSize) { _imageSize = imageSize; }
  // The last transform the viewport reported; a stale or missing one falls back to the centred fit.
  void setTransform(std::optional<ZoomableViewportTransform> transform) { _transform = std::move(transform); }
  // Where the too-small warning goes; the page's own overlay by default.
  void setViewUtil(std::shared_ptr<ViewUtil> viewUtil) { _viewUtil = std::move(viewUtil); }

  bool isDragging() const { return _dragStart.has_value(); }
  std::optional<QRectF> selection() const;

 Q_SIGNALS:
  // A box in image pixels, once per accepted drag.
  void confirmed(const QRectF& imageRect);

 protected:
  void beginDrag(QPointF position);
  void moveDrag(QPointF position);
  // Takes the box out of the state, then confirms it.
  void finishDrag();
  void dropDrag();
  void paintSelection(QPainter& painter, bool dimWhenEmpty) const;

 private:
  void confirm(QPointF a, QPointF b);

  QSize _imageSize;
  std::optional<ZoomableViewportTransform> _transform;
  std::shared_ptr<ViewUtil> _viewUtil;
  std::optional<QPointF> _dragStart;
  std::optional<QPointF> _dragCurrent;
};
