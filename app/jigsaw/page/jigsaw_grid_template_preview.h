// The interactive preview of a grid jigsaw: the canvas at the preview scale with border, spacing, shadows
// and background; each cell's photo cover-fitted, panned and flipped; a click selects, a drag pans inside the
// cell and becomes a swap once it leaves the cell; empty cells add a photo; hands-free mode moves the canvas.
// It keeps no state of its own beyond the gesture under way and rebuilds from the controller.
#pragma once

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <optional>

#include "app_export.h"
#include "jigsaw/data/jigsaw_grid_geometry.h"
#include "jigsaw/page/jigsaw_preview_input.h"
#include "utils/detached_tasks.h"
#include "utils/file_pickers.h"

class DecodedImageCache;
class JigsawActionColumn;
class JigsawToolController;

class APP_EXPORT JigsawGridTemplatePreview : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDisplayDecodeWidth = 1000;

  JigsawGridTemplatePreview(JigsawToolController& controller, DecodedImageCache& images, FilePickers pickers,
                            QWidget* parent = nullptr);
  ~JigsawGridTemplatePreview() override;

  // The geometry of the current build (for tests and the dialog's floating controls).
  JigsawGridGeometry geometry() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void scheduleAfterFrame(const JigsawGridGeometry& geometry);
  std::optional<int> cellAt(QPointF point) const;
  void paintCell(QPainter& painter, const GridLayout& layout, const GridCell& cell) const;
  void paintDragImage(QPainter& painter) const;
  void dragStep(QPointF at, QPointF delta);
  void trackDropTarget(QPointF at);
  void placeActions();

  JigsawToolController& _controller;
  DecodedImageCache& _images;
  std::optional<JigsawPreviewGesture> _gesture;
  JigsawActionColumn* _actions = nullptr;
  JigsawPreviewInput _input;
};
