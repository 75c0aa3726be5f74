// The long image as it will be exported: the photos in one strip at the preview scale with border, gaps,
// shadows and background. A click selects a photo, dragging it onto another swaps the two, the buttons
// beside the selection flip, replace or remove it; hands-free mode moves the canvas instead. After each
// build the strip's real size is stored in the controller.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <optional>

#include "app_export.h"
#include "jigsaw/data/jigsaw_long_layout.h"
#include "jigsaw/page/jigsaw_preview_input.h"
#include "utils/file_pickers.h"

class DecodedImageCache;
class JigsawActionColumn;
class JigsawToolController;

class APP_EXPORT JigsawLongImagePreview : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDisplayDecodeWidth = 1000;

  JigsawLongImagePreview(JigsawToolController& controller, DecodedImageCache& images, FilePickers pickers,
                         QWidget* parent = nullptr);
  ~JigsawLongImagePreview() override;

  JigsawLongLayout layout() const;
  // The strip's canvas and each photo's item in widget coordinates.
  QRectF canvas() const;
  QRectF itemRect(int index) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  void scheduleAfterFrame(const JigsawLongLayout& layout);
  std::optional<int> itemAt(QPointF point) const;
  void paintItem(QPainter& painter, int index) const;
  void placeActions();

  JigsawToolController& _controller;
  DecodedImageCache& _images;
  std::optional<JigsawPreviewGesture> _gesture;
  JigsawActionColumn* _actions = nullptr;
  JigsawPreviewInput _input;
};
