// The long image as it will be exported: the photos in one strip at the preview scale with border, gaps,
// shadows and background. A click selects a photo, dragging it onto another swaps the two, the buttons
// beside the selection flip, replace or remove it; hands-free mode moves the canvas instead. After each
// build the strip's real size is stored in the controller.
#pragma once

#include <QRectF>

#include "app_export.h"
#include "jigsaw/data/jigsaw_long_layout.h"
#include "jigsaw/page/jigsaw_preview_view.h"

class APP_EXPORT JigsawLongImagePreview : public JigsawPreviewView {
  Q_OBJECT

 public:
  JigsawLongImagePreview(JigsawToolController& controller, DecodedImageCache& images, FilePickers pickers,
                         QWidget* parent = nullptr);

  JigsawLongLayout layout() const;
  // The strip's canvas and each photo's item in widget coordinates.
  QRectF canvas() const;
  QRectF itemRect(int index) const;

 protected:
  std::optional<QPoint> actionsAt() const override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void scheduleRealSize(const JigsawLongLayout& layout);
  std::optional<int> itemAt(QPointF point) const;
  void paintItem(QPainter& painter, int index) const;
};
