/*
 * Paints one row of photo cells on a scrolling viewport and turns clicks into calls to the owner's
 * actions. setContent replaces everything shown at once; the strip changes neither the selection
 * nor the photos itself. Two kinds of number are in play: a position counts cells in display
 * order, while an index points into the photos, and indexAt leads from the first to the second.
 * cellRect and positionAt convert between positions and viewport pixels and both include the
 * scroll value, so they have to change together.
 */
#include "portrait_retouch/page/list/pr_photo_strip.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "page/component/common/app_flyout_controller.h"
#include "page/component/common/view_util_dialogs.h"
#include "portrait_retouch/page/list/pr_photo_list_order.h"
#include "portrait_retouch/page/list/pr_thumbnail_cache.h"

namespace {

// The distance from one cell's left edge to the next one's.
constexpr int kPitch = PrPhotoStrip::kCell + PrPhotoStrip::kGap;
const QColor kCurrentBorder = QColor::fromRgba(0xFF00E64B);
const QColor kFaint(255, 255, 255, 13);
const QColor kBadgeBox(0, 0, 0, 128);

void paintBadge(QPainter& painter, const QRect& cell, int number) {
  const QString text = QString::number(number);
  QFont small = painter.font();
  small.setPixelSize(10);
  painter.setFont(small);
  // At least as wide as high, and wider for long numbers, with 3 pixels on either side of the
  // text.
  const int width = std::max(16, QFontMetrics(small).horizontalAdvance(text) + 6);
  // QRect's bottom() is the last row inside, hence the + 1: in a cell with rows 0 to 99 the box
  // takes rows 81 to 96 and leaves 3 below it.
  const QRect box(cell.left() + 3, cell.bottom() - 3 - 16 + 1, width, 16);
  painter.fillRect(box, kBadgeBox);
  painter.setPen(QColor(255, 255, 255, 220));
  painter.drawText(box, Qt::AlignCenter, text);
}

// A pencil: a slanted bar with its tip at the lower left.
void paintEditMark(QPainter& painter, const QRect& cell) {
  const QRect box(cell.right() - 3 - 16 + 1, cell.top() + 3, 16, 16);
  painter.fillRect(box, kBadgeBox);
  painter.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(QPointF(box.left() + 4.5, box.bottom() - 3.5), QPointF(box.right() - 3.5, box.top() + 4.5));
  painter.drawLine(QPointF(box.left() + 4, box.bottom() - 3), QPointF(box.left() + 7, box.bottom() - 3));
}

void paintBusyRing(QPainter& painter, const QRect& cell) {
  const QRectF ring(cell.right() - 4 - 14 + 1, cell.bottom() - 4 - 14 + 1, 14, 14);
  painter.setPen(QPen(QColor(255, 255, 255, 200), 2, Qt::SolidLine, Qt::RoundCap));
  // Angles are in sixteenths of a degree and negative spans run clockwise: from twelve o'clock
  // round to nine, leaving the upper left quarter open. The 1-pixel inset keeps the 2-pixel pen
  // inside the ring's square.
  painter.drawArc(ring.adjusted(1, 1, -1, -1), 90 * 16, -270 * 16);
}

}  // namespace

PrPhotoStrip::PrPhotoStrip(PrThumbnailCache& thumbnails, PrStripActions actions, QWidget* parent)
    : QAbstractScrollArea(parent), _thumbnails(thumbnails), _actions(std::move(actions)),
      _menu(new AppFlyoutController(this)) {
  setFixedHeight(kHeight);
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setCursor(Qt::PointingHandCursor);
  // Cells are placed by the scroll value, so any scrolling repaints the whole viewport.
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
  // A cell whose picture is not there yet is painted without one; this signal brings the repaint
  // that can fill it.
  connect(&_thumbnails, &PrThumbnailCache::ready, viewport(), qOverload<>(&QWidget::update));
}

PrPhotoStrip::~PrPhotoStrip() = default;

void PrPhotoStrip::setContent(PrStripContent content) {
  _content = std::move(content);
  _updateScrollRange();
  viewport()->update();
}

QRect PrPhotoStrip::cellRect(int position) const {
  return {kInset + position * kPitch - horizontalScrollBar()->value(), kInset, kCell, kCell};
}

int PrPhotoStrip::positionAt(QPoint point) const {
  const int x = point.x() + horizontalScrollBar()->value() - kInset;
  // Needed before the division, which rounds towards zero: x = -1 would otherwise land in slot 0.
  if (x < 0) return -1;
  const int slot = x / kPitch;
  if (slot >= static_cast<int>(_content.order.size()) || x % kPitch > kCell) return -1;
  return slot;
}

QMenu* PrPhotoStrip::openMenu() const { return _menu->openMenu(); }

void PrPhotoStrip::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  _updateScrollRange();
}

void PrPhotoStrip::_updateScrollRange() {
  const int count = static_cast<int>(_content.order.size());
  // The last cell has no gap after it. Three cells take two insets, three cells and two gaps.
  const int extent = count == 0 ? 0 : 2 * kInset + count * kPitch - kGap;
  horizontalScrollBar()->setPageStep(viewport()->width());
  // When the range shrinks, the scroll bar pulls its value back into it, so a shorter list cannot
  // stay scrolled past its end.
  horizontalScrollBar()->setRange(0, std::max(0, extent - viewport()->width()));
}

void PrPhotoStrip::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const int count = static_cast<int>(_content.order.size());
  // Only cells that can touch the viewport are painted, so the cost follows the width and not the
  // number of photos. With no photos `last` is -1 and the loop does not run.
  const int first = std::max(0, (horizontalScrollBar()->value() - kInset) / kPitch);
  const int last = std::min(count - 1, (horizontalScrollBar()->value() + viewport()->width()) / kPitch);
  for (int position = first; position <= last; ++position) _paintCell(painter, position);
}

void PrPhotoStrip::_paintCell(QPainter& painter, int position) {
  const int index = indexAt(position);
  const PrImage& photo = _content.photos.at(static_cast<std::size_t>(index));
  const QRect cell = cellRect(position);
  // Stays visible as a placeholder while there is no picture; the border and the marks are painted
  // later so that they lie on top.
  painter.fillRect(cell, kFaint);
  const auto version = _content.thumbVersions.find(photo.id);
  const PrThumbnailSource source =
      prThumbnailSource(_content.thumbDir, photo, version == _content.thumbVersions.end() ? 0 : version->second);
  if (const std::optional<QImage> picture = _thumbnails.picture(photo.id, source)) {
    const auto crop = _content.cropInfos.find(photo.id);
    // An entry without any actual crop is treated like no entry, and the cell gets the plain cover
    // picture.
    const bool cropped = crop != _content.cropInfos.end() && crop->second.hasAny();
    painter.drawImage(cell.topLeft(), _cellPictures.cellPicture(photo.id, *picture, cell.size(),
                                                                cropped ? std::optional(crop->second.crop) : std::nullopt));
  }
  const bool current = index == _content.currentIndex;
  if (current || _content.selectedIndices.contains(index)) {
    // The current photo's colour wins when it is also selected.
    painter.setPen(QPen(current ? kCurrentBorder : QColor(Qt::white), 2));
    painter.setBrush(Qt::NoBrush);
    // A 2-pixel pen reaches 1 pixel to either side of its line, so the inset keeps the border
    // within the cell.
    painter.drawRect(QRectF(cell).adjusted(1, 1, -1, -1));
  }
  // The number is the place in the displayed order, starting at 1, so it changes with the filter
  // and the sort.
  paintBadge(painter, cell, position + 1);
  if (_content.editedIds.contains(photo.id)) paintEditMark(painter, cell);
  if (_content.thumbnailBusyIds.contains(photo.id)) paintBusyRing(painter, cell);
}

void PrPhotoStrip::mousePressEvent(QMouseEvent* event) {
  if (_content.busy || _content.order.empty()) return;
  const int position = positionAt(event->position().toPoint());
  if (position < 0) {
    // A click beside the cells clears the selection, but not with Ctrl, Meta or Shift held, so a
    // missed click while selecting several photos loses nothing.
    const Qt::KeyboardModifiers held = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::ShiftModifier);
    if (held == Qt::NoModifier && _actions.onClearSelection) _actions.onClearSelection();
    return;
  }
  if (event->button() == Qt::LeftButton && _actions.onPhotoTap) _actions.onPhotoTap(indexAt(position));
  // A right click opens the menu without reporting a tap, so the strip does not ask for another
  // current photo.
  if (event->button() == Qt::RightButton) _showContextMenu(position, event->globalPosition().toPoint());
}

void PrPhotoStrip::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() & Qt::ShiftModifier) {
    QAbstractScrollArea::wheelEvent(event);
    return;
  }
  QScrollBar* bar = horizontalScrollBar();
  // A vertical wheel turn moves the strip sideways: a usual notch of 120 towards the user adds 120
  // pixels. With Shift held the base class handles the event instead.
  bar->setValue(std::clamp(bar->value() - event->angleDelta().y(), bar->minimum(), bar->maximum()));
  event->accept();
}

void PrPhotoStrip::_showContextMenu(int position, QPoint globalPos) {
  const int index = indexAt(position);
  // Copied, because setContent may replace the photos while the menu is open.
  const QString path = _content.photos.at(static_cast<std::size_t>(index)).path;
  std::vector<MenuEntry> entries;
  entries.push_back(MenuItem{.text = QStringLiteral("打开所在文件夹"), .leading = {}, .trailing = {}, .selected = false,
                             .onPressed = [this, path] {
                               if (_actions.revealFile) _actions.revealFile(path);
                             }});
  entries.push_back(MenuItem{.text = QStringLiteral("删除"), .leading = {}, .trailing = {}, .selected = false,
                             .onPressed = [this, index] { _confirmDelete(index); }});
  _menu->showMenu(this, globalPos, entries, FlyoutOptions{.barrierColor = QColor(0, 0, 0, 26)});
}

void PrPhotoStrip::_confirmDelete(int index) {
  // The current photo belongs to the selection even when selectedIndices lacks it. For a photo
  // outside the selection the question names that photo alone.
  const bool inSelection = index == _content.currentIndex || _content.selectedIndices.contains(index);
  const int selectionCount =
      static_cast<int>(_content.selectedIndices.size()) + (_content.currentIndex >= 0 ? 1 : 0);
  ConfirmDialogOptions options;
  options.content = QStringLiteral("确定要删除 ") + prDeleteSubject(inSelection, selectionCount) +
                    QStringLiteral(" 吗？删除后无法撤销。");
  // The dialog may finish after the strip is gone; the pointer is then null and the confirmation
  // does nothing.
  const QPointer<PrPhotoStrip> self(this);
  // The dialog completes on its own; nothing waits for it.
  [](QCoro::Task<> dialog) -> QCoro::Task<> { co_await dialog; }(ViewUtilDialogs::showConfirmDialog(
      this,
      [self, index] {
        // Only the clicked index is passed on; which photos are deleted is up to the receiver.
        if (self && self->_actions.onDeletePhotos) self->_actions.onDeletePhotos(index);
      },
      QStringLiteral("确认删除"), std::move(options)));
}
