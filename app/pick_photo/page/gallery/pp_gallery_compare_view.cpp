/*
 * Shows the compared photos side by side and reports when one is to leave. Painting, hit testing
 * and toolbar placement all take their geometry from cellRect, so they agree at any size. The
 * hovered cell is the one piece of interaction state: _setHovered replaces the toolbar whenever it
 * changes, and setPhotos and resizeEvent force a rebuild through the value -2. Images come from
 * the shared cache, whose imageReady signal triggers a repaint. A click on a compare box only
 * emits uncompareClicked; the photos change when setPhotos is called again.
 */
#include "pick_photo/page/gallery/pp_gallery_compare_view.h"

#include <QMouseEvent>
#include <QPainter>

#include "page/component/common/decoded_image_cache.h"
#include "pick_photo/page/gallery/pp_shown_file.h"
#include "page/component/common/image_fit.h"
#include "pick_photo/page/marking/pp_mark_painting.h"

namespace {

constexpr int kMargin = 20;
constexpr int kGap = 20;
constexpr int kBox = 19;

}  // namespace

PpGalleryCompareView::PpGalleryCompareView(DecodedImageCache& images, QSize decodeSize, Parts parts, QWidget* parent)
    : QWidget(parent), _images(images), _decodeSize(decodeSize), _parts(std::move(parts)) {
  // Without tracking, move events arrive only while a button is down and hovering would not work.
  setMouseTracking(true);
  connect(&images, &DecodedImageCache::imageReady, this, [this] { update(); });
}

void PpGalleryCompareView::setPhotos(std::vector<LocalPhoto> photos, double cellAspect) {
  _photos = std::move(photos);
  // cellRect divides by the aspect, so zero or a negative value falls back to square cells.
  _cellAspect = cellAspect > 0 ? cellAspect : 1;
  // The hover stays on the same position if that cell still exists; position 3 in a new list of
  // two becomes -1, no cell.
  const int hovered = _hovered < static_cast<int>(_photos.size()) ? _hovered : -1;
  _hovered = -2;  // rebuilds the toolbar from the fresh photo
  _setHovered(hovered);
  update();
}

QRect PpGalleryCompareView::cellRect(int index) const {
  const int count = static_cast<int>(_photos.size());
  if (count == 0) return {};
  const QRectF area = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
  // Cells take the full width first and shrink if too tall. In 1000 x 600 the area is 960 x 560;
  // two cells of aspect 0.5 would be 470 x 940, so they become 280 x 560, and the 580 wide row is
  // centred with its cells at 210 and 510.
  double width = (area.width() - kGap * (count - 1)) / count;
  double height = width / _cellAspect;
  if (height > area.height()) {
    height = area.height();
    width = height * _cellAspect;
  }
  const double rowWidth = width * count + kGap * (count - 1);
  const double left = area.left() + (area.width() - rowWidth) / 2 + index * (width + kGap);
  const double top = area.top() + (area.height() - height) / 2;
  return QRectF(left, top, width, height).toRect();
}

QRect PpGalleryCompareView::compareBoxRect(int index) const {
  const QRect cell = cellRect(index);
  return {cell.right() - kBox - 8, cell.top() + 8, kBox, kBox};
}

int PpGalleryCompareView::_cellAt(QPoint point) const {
  for (int index = 0; index < static_cast<int>(_photos.size()); ++index)
    if (cellRect(index).contains(point)) return index;
  // Gaps and margins belong to no cell, so moving into them clears the hover.
  return -1;
}

void PpGalleryCompareView::_setHovered(int index) {
  // Moves within one cell keep the toolbar; rebuilding it on each move would take it away from
  // under the pointer.
  if (index == _hovered) return;
  _hovered = index;
  if (_toolbar != nullptr) {
    _toolbar->hide();
    // Deletion is deferred because this call can come from a handler of the toolbar's own buttons.
    _toolbar->deleteLater();
    _toolbar = nullptr;
  }
  if (index >= 0 && _parts.toolbar) {
    _toolbar = _parts.toolbar(_photos[static_cast<std::size_t>(index)]);
    // Reparenting hides a widget, hence the show() below; the size must be settled before the
    // move, which uses the height.
    _toolbar->setParent(this);
    _toolbar->adjustSize();
    const QRect cell = cellRect(index);
    _toolbar->move(cell.left() + 8, cell.bottom() - _toolbar->height() - 8);
    _toolbar->show();
  }
  update();
}

void PpGalleryCompareView::resizeEvent(QResizeEvent*) {
  const int hovered = _hovered;
  // The toolbar is positioned only when built, so a new size needs a rebuild; -2 differs from
  // every cell and from -1, which gets past the early return.
  _hovered = -2;
  _setHovered(hovered);
}

void PpGalleryCompareView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  for (int index = 0; index < static_cast<int>(_photos.size()); ++index) {
    const LocalPhoto& photo = _photos[static_cast<std::size_t>(index)];
    const QRectF cell(cellRect(index));
    QRectF photoRect = cell;
    if (const std::optional<QImage> image = _images.image(ppShownFile(photo), _decodeSize)) {
      photoRect = fittedRect(image->size(), cell, ImageFit::Contain);
      painter.drawImage(photoRect, *image);
    }
    if (_parts.overlay) {
      if (PpGalleryViewer::OverlayPainter overlay = _parts.overlay(photo)) {
        // The area comes from the photo's recorded size and not from the decoded image, so the
        // overlay sits correctly even before the image arrives. An unknown size uses the whole
        // cell.
        const QRectF area = photo.width > 0 && photo.height > 0
                                ? fittedRect(QSizeF(photo.width, photo.height), cell, ImageFit::Contain)
                                : cell;
        painter.save();
        // Clipping keeps the overlay out of the neighbouring cells, and the save and restore
        // around it undo whatever painter state it changes.
        painter.setClipRect(area);
        overlay(painter, area);
        painter.restore();
      }
    }
    if (index != _hovered) continue;
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(Qt::NoBrush);
    // Inset by half the 1.5 pen, so the frame stays inside the cell.
    painter.drawRect(cell.adjusted(0.75, 0.75, -0.75, -0.75));
    // Every photo in this view is being compared, so the box is drawn ticked.
    ppPaintCompareBox(painter, QRectF(compareBoxRect(index)), true);
  }
}

void PpGalleryCompareView::mouseMoveEvent(QMouseEvent* event) { _setHovered(_cellAt(event->position().toPoint())); }

void PpGalleryCompareView::leaveEvent(QEvent*) {
  // Entering the toolbar leaves this widget without leaving the cell.
  if (_toolbar != nullptr && _toolbar->underMouse()) return;
  _setHovered(-1);
}

void PpGalleryCompareView::mouseReleaseEvent(QMouseEvent* event) {
  const int index = _cellAt(event->position().toPoint());
  if (index >= 0 && event->button() == Qt::LeftButton && compareBoxRect(index).contains(event->position().toPoint()))
    Q_EMIT uncompareClicked(index);
}
