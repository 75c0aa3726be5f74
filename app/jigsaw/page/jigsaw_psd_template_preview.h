// The PSD template at the preview scale: its preview image as background and in each slot the photo,
// cover-fitted, panned and mirrored, seen through the slot's mask. Slots select, pan, drag-swap and add
// photos as in the grid preview; hands-free mode moves the canvas.
#pragma once

#include <QHash>
#include <QImage>
#include <QRectF>

#include "app_export.h"
#include "jigsaw/page/jigsaw_preview_view.h"

// The clip of a slot painting of `size` at the device pixel ratio: snapped to the pixel grid and pulled in
// by half a device pixel, or the whole painting when nothing would remain.
APP_EXPORT QRectF jigsawPsdSlotClipRect(QSizeF size, double devicePixelRatio);

class APP_EXPORT JigsawPsdTemplatePreview : public JigsawPreviewView {
  Q_OBJECT

 public:
  JigsawPsdTemplatePreview(JigsawToolController& controller, DecodedImageCache& images, FilePickers pickers,
                           QWidget* parent = nullptr);

  double drawingScale() const;
  QRectF canvas() const;
  // Slot i's rectangle in widget coordinates; empty without a PSD template or such a slot.
  QRectF slotRect(int index) const;

 protected:
  std::optional<QPoint> actionsAt() const override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  // A slot's mask (its alpha boosted once) or cover, kept while its path stays the same.
  struct LoadedSlotImage {
    QString path;
    QImage image;
  };

  QSizeF canvasSize() const;
  std::optional<int> slotAt(QPointF point) const;
  const QImage* maskOf(int index, const QString& path) const;
  const QImage* coverOf(int index, const QString& path) const;
  void paintBackground(QPainter& painter) const;
  void paintSlotPhoto(QPainter& painter, int index) const;
  void paintEmptySlot(QPainter& painter, const QRectF& box) const;
  void dragStep(QPointF at, QPointF delta);

  mutable QHash<int, LoadedSlotImage> _masks;
  mutable QHash<int, LoadedSlotImage> _covers;
};
