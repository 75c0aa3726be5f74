/*
 * Shows photos as a wrapping grid of square tiles and turns pointer input into selection,
 * previews, a menu and drags. The selection lives in the controller; the grid keeps the hovered
 * and the pressed row, and the delegate reads both selection and hover through probes while
 * painting. A press just records its row: a release on the same row is a click, while a move past
 * the drag distance starts a drag. A change of the hovered row hides the preview and restarts its
 * delay. The controller can go away, so handlers test it before use.
 */
#include "page/face_cluster/view/clustered_photo_grid.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>

#include <cmath>

#include "page/face_cluster/view/clustered_photo_actions.h"
#include "page/face_cluster/view/fc_photo_image_cache.h"
#include "page/face_cluster/view/fc_uncluster_tiles.h"
#include "page/component/common/app_style.h"

namespace {

constexpr int kCorner = 4;

}  // namespace

FcClusteredPhotoDelegate::FcClusteredPhotoDelegate(const FcClusteredPhotoModel& model, FcPhotoImageCache& images,
                                                   Probes probes, QObject* parent)
    : QStyledItemDelegate(parent),
      _model(model),
      _images(images),
      _cells(images, ImageFit::Contain),
      _probes(std::move(probes)) {}

// Selection and hover are asked for at paint time, so a change of either needs a viewport repaint
// and no change to the model.
void FcClusteredPhotoDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const ImageModel* photo = _model.photoAt(index.row());
  if (photo == nullptr) return;
  const QRectF square = QRectF(squareOf(option.rect));
  const bool selected = _probes.isSelected && _probes.isSelected(photo->id);
  const bool hovered = _probes.hoveredRow && _probes.hoveredRow() == index.row();
  // The photo whole, inside the frame's border.
  const QRectF inner = square.adjusted(2, 2, -2, -2);
  // Asked for at the device's pixel ratio. When an image becomes ready, the grid's imageReady
  // connection repaints the viewport and this call is made again.
  const std::optional<QImage> image =
      _cells.cellImage(photo->path, inner.size().toSize(), painter->device()->devicePixelRatioF());
  if (!image) {
    // Still decoding, or the file failed: the shared tile draws the blank or the failed-photo look.
    FcPhotoTileLook look;
    look.failure = _images.failure(photo->path);
    look.selected = selected;
    look.hovered = hovered;
    paintPhotoTile(*painter, square, look);
    return;
  }
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath shape;
  shape.addRoundedRect(square, kCorner, kCorner);
  const QColor accent = QColor::fromRgba(kFcSelectionGreen);
  painter->fillPath(shape, selected ? app_style::withOpacity(accent, 0.2) : app_style::withOpacity(Qt::white, 0.05));
  painter->drawImage(inner, *image);
  if (selected || hovered) {
    painter->setPen(QPen(selected ? accent : app_style::withOpacity(Qt::white, 0.5), 2));
    painter->setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on its path, so an inset of 1 keeps the frame inside the
    // square and clear of the photo, which is inset by 2.
    painter->drawRoundedRect(square.adjusted(1, 1, -1, -1), kCorner, kCorner);
  }
  painter->restore();
}

// The cell is the square plus its gap, which is why the grid sets its own spacing to 0.
QSize FcClusteredPhotoDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return {_side + kGap, _side + kGap};
}

FcClusteredPhotoGrid::FcClusteredPhotoGrid(std::shared_ptr<const FcClusteredViewScope> scope, std::shared_ptr<AppClock> clock,
                                           QWidget* parent)
    : QListView(parent),
      _scope(std::move(scope)),
      _clock(std::move(clock)),
      _delegate(_model, *_scope->images,
                FcClusteredPhotoDelegate::Probes{
                    .isSelected = [this](std::int64_t id) { return _scope->controller && _scope->controller->isImageSelected(id); },
                    .hoveredRow = [this] { return _hoveredRow; },
                    .imageOpacity = {},
                }),
      _preview(*_scope->images, _scope->loadFaces) {
  setViewMode(QListView::ListMode);
  fcSetUpPhotoGridView(*this, _model, _delegate);
  setSpacing(0);
  // The last column's cell carries a gap of its own, so the right margin is that much smaller.
  setViewportMargins(kSideMargin, 0, kSideMargin - FcClusteredPhotoDelegate::kGap, 0);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  connect(_scope->images, &FcPhotoImageCache::imageReady, viewport(), qOverload<>(&QWidget::update));
}

// Lets go of the pending preview timer before the members its callback uses are destroyed.
FcClusteredPhotoGrid::~FcClusteredPhotoGrid() { _hoverTimer.reset(); }

// Rounds up, so a width just over a whole number of steps gets one more column of smaller tiles.
// With a step of 100, widths from 101 to 200 give two columns; zero or less gives one.
int FcClusteredPhotoGrid::columnsForWidth(int availableWidth) {
  const int step = kMaxSide + FcClusteredPhotoDelegate::kGap;
  return std::max(1, (std::max(availableWidth, 0) + step - 1) / step);
}

// Gaps lie between columns, so there is one fewer than columns. With three columns and a gap of 5,
// a width of 310 gives (310 − 10) / 3 = 100; a remainder of the division stays free.
int FcClusteredPhotoGrid::sideForWidth(int availableWidth) {
  const int columns = columnsForWidth(availableWidth);
  const int gaps = (columns - 1) * FcClusteredPhotoDelegate::kGap;
  return std::max(1, (availableWidth - gaps) / columns);
}

// Preview and hovered row are dropped first, because a row number means another photo in the new
// list.
void FcClusteredPhotoGrid::setImages(std::vector<ImageModel> images) {
  _hidePreview();
  _hoveredRow = -1;
  _model.setImages(std::move(images));
}

QRect FcClusteredPhotoGrid::photoRect(int position) const {
  return FcClusteredPhotoDelegate::squareOf(visualRect(_model.index(position)));
}

void FcClusteredPhotoGrid::_relayout() {
  // Room for the scroll bar is always kept, so its coming and going cannot resize the tiles back and forth.
  const int available = width() - 2 * kSideMargin - verticalScrollBar()->sizeHint().width();
  const int columns = columnsForWidth(available);
  // The list wraps a row whose cells reach the viewport's last pixel column, so one pixel stays free.
  const int side = std::max(1, sideForWidth(available - 1));
  // With columns and side unchanged the layout stands, so a resize that alters neither does not
  // lay out the items again.
  if (columns == _columns && side == _delegate.side()) return;
  _columns = columns;
  _delegate.setSide(side);
  doItemsLayout();
}

void FcClusteredPhotoGrid::resizeEvent(QResizeEvent* event) {
  // The new tile size is in place before the base class handles the resize.
  _relayout();
  QListView::resizeEvent(event);
}

void FcClusteredPhotoGrid::showEvent(QShowEvent* event) {
  QListView::showEvent(event);
  _relayout();
  // Takes the focus on showing, so that the select-all key works without a click first.
  setFocus(Qt::OtherFocusReason);
}

void FcClusteredPhotoGrid::hideEvent(QHideEvent* event) {
  _hidePreview();
  QListView::hideEvent(event);
}

// Scrolling moves tiles under a resting pointer without a mouse move, so the hovered row is worked
// out again, after the base class has scrolled.
void FcClusteredPhotoGrid::scrollContentsBy(int dx, int dy) {
  QListView::scrollContentsBy(dx, dy);
  const QPoint pointer = viewport()->mapFromGlobal(QCursor::pos());
  _setHoveredRow(viewport()->rect().contains(pointer) ? _rowAt(pointer) : -1);
}

int FcClusteredPhotoGrid::_rowAt(QPoint viewportPos) const {
  return fcPhotoRowAt(*this, viewportPos, &FcClusteredPhotoDelegate::squareOf);
}

// Moving within one tile returns at once and so does not postpone its preview. A row without a
// photo hides the old preview and starts no timer.
void FcClusteredPhotoGrid::_setHoveredRow(int row) {
  if (row == _hoveredRow) return;
  _hoveredRow = row;
  _hidePreview();
  viewport()->update();
  if (_model.photoAt(row) == nullptr) return;
  _hoverTimer = _clock->singleShot(kFcHoverPreviewDelayMs, [this, row] { _showPreview(row); });
}

void FcClusteredPhotoGrid::_showPreview(int row) {
  const ImageModel* photo = _model.photoAt(row);
  // Checked again because the list, the hovered row or the controller may have changed during the
  // delay.
  if (photo == nullptr || row != _hoveredRow || !_scope->controller) return;
  _previewedRow = row;
  const FcClusteredController& controller = *_scope->controller;
  // While unclassified photos are shown there is no cluster to name, so none is passed on.
  const std::optional<std::int64_t> shown = controller.showUnclassified() ? std::nullopt : controller.lastSelectedClusterId();
  _preview.showPhoto(QCursor::pos(), *photo, shown);
}

// Also cancels a preview still waiting for its delay, so a press, a drag or hiding the grid cannot
// be followed by a late one.
void FcClusteredPhotoGrid::_hidePreview() {
  _hoverTimer.reset();
  _previewedRow.reset();
  _preview.hide();
}

void FcClusteredPhotoGrid::leaveEvent(QEvent* event) {
  QListView::leaveEvent(event);
  _setHoveredRow(-1);
}

// The base class is not called, so the list view's own selection and dragging never start from a
// press.
void FcClusteredPhotoGrid::mousePressEvent(QMouseEvent* event) {
  _hidePreview();
  _pressedRow = _rowAt(event->position().toPoint());
  _pressPos = event->position().toPoint();
  if (_pressedRow < 0 && _scope->controller) {
    // Taken for a press off the tiles; _clickBackground compares it with the count after the
    // click.
    _selectionCountAtPointerDown = static_cast<int>(_scope->controller->selectedImageIds().size());
  }
  event->accept();
}

// Qt sends this event in place of the second press, so passing it on makes a quick second click
// count like the first.
void FcClusteredPhotoGrid::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void FcClusteredPhotoGrid::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  // The Manhattan length adds both axes: 6 across and 4 down count as 10.
  if ((event->buttons() & Qt::LeftButton) && _pressedRow >= 0 &&
      (pos - _pressPos).manhattanLength() >= QApplication::startDragDistance()) {
    // The pressed row is cleared before the drag runs, so later moves cannot start a second drag
    // from the same press.
    _startDrag(std::exchange(_pressedRow, -1));
    return;
  }
  _setHoveredRow(_rowAt(pos));
}

void FcClusteredPhotoGrid::mouseReleaseEvent(QMouseEvent* event) {
  const int row = _rowAt(event->position().toPoint());
  const int pressed = std::exchange(_pressedRow, -1);
  event->accept();
  if (row != pressed) return;  // not a click: a drag, or the pointer left the tile it went down on
  if (event->button() == Qt::LeftButton) {
    // Both rows are −1 here: pressed and released off the tiles.
    if (row < 0) {
      _clickBackground();
    } else {
      _clickPhoto(row, event->modifiers());
    }
  } else if (event->button() == Qt::RightButton && row >= 0) {
    _openMenu(row, event->globalPosition().toPoint(), event->modifiers());
  }
}

void FcClusteredPhotoGrid::_clickPhoto(int row, Qt::KeyboardModifiers modifiers) {
  const ImageModel* photo = _model.photoAt(row);
  if (photo == nullptr || !_scope->controller) return;
  _scope->controller->toggleSelection(photo->id, row, _model.images(), fcIsMultiSelectKey(modifiers),
                                      (modifiers & Qt::ShiftModifier) != 0);
}

void FcClusteredPhotoGrid::_clickBackground() {
  setFocus(Qt::MouseFocusReason);
  // After the click has been handled everywhere: a selection changed by that click is never undone.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Runs later from the event queue, so the controller is tested again. With 3 photos
        // selected at the press and still 3 now, the selection is cleared; if the click made it 4,
        // it stays.
        if (!_scope->controller) return;
        const int selected = static_cast<int>(_scope->controller->selectedImageIds().size());
        if (selected != 0 && selected == _selectionCountAtPointerDown) _scope->controller->clearSelection();
      },
      Qt::QueuedConnection);
}

void FcClusteredPhotoGrid::_openMenu(int row, QPoint globalPos, Qt::KeyboardModifiers modifiers) {
  const ImageModel* photo = _model.photoAt(row);
  if (photo == nullptr || !_scope->controller || !isVisible()) return;
  // A right click on an unselected photo selects it before the menu opens; on a selected one it
  // leaves the whole selection in place.
  if (!_scope->controller->isImageSelected(photo->id)) _clickPhoto(row, modifiers);
  _flyout.showMenu(this, globalPos, fcClusteredPhotoMenu(_scope, this), fcMenuFlyoutOptions());
}

// Dragging one of five selected photos carries all five ids, while an unselected photo is first
// put through a plain selection toggle. Gives null without a photo or a controller, and _startDrag
// then stops.
std::unique_ptr<QMimeData> FcClusteredPhotoGrid::prepareDrag(int position) {
  const ImageModel* photo = _model.photoAt(position);
  if (photo == nullptr || !_scope->controller) return nullptr;
  FcClusteredController& controller = *_scope->controller;
  if (!controller.isImageSelected(photo->id)) controller.toggleSelection(photo->id, position, _model.images(), false);
  return fcPhotoIdsMimeData(controller.selectedImageIds().values());
}

QPixmap FcClusteredPhotoGrid::dragCard(int count) {
  QPixmap card(60, 60);
  // The pixmap starts out uninitialised, and the area outside the rounded corners is never
  // painted, so it must be cleared first.
  card.fill(Qt::transparent);
  QPainter painter(&card);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(0.95);
  painter.setBrush(Qt::white);
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(QRectF(0, 0, 60, 60), 6, 6);
  const QIcon icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
  icon.paint(&painter, QRect(18, 8, 24, 24));
  QFont font = painter.font();
  font.setPixelSize(12);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QRectF(0, 36, 60, 18), Qt::AlignCenter, QStringLiteral("%1张").arg(count));
  return card;
}

void FcClusteredPhotoGrid::_startDrag(int row) {
  _hidePreview();
  std::unique_ptr<QMimeData> mime = prepareDrag(row);
  if (!mime) return;
  // Counted from the payload itself, so the number on the card agrees with what is dropped.
  const int count = static_cast<int>(fcPhotoIdsFromMime(mime.get()).size());
  auto* drag = new QDrag(this);  // Qt owns a drag once it runs
  drag->setMimeData(mime.release());
  drag->setPixmap(dragCard(count));
  // Near the bottom middle of the 60×60 card, so most of it floats above the pointer.
  drag->setHotSpot(QPoint(30, 50));
  drag->exec(Qt::MoveAction);
}

void FcClusteredPhotoGrid::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_A && fcIsMultiSelectKey(event->modifiers()) && _scope->controller) {
    _scope->controller->selectAllImages();
    event->accept();
    return;
  }
  // Skipping the base class also switches off the list view's own keyboard navigation; an ignored
  // key goes on to the parent widget.
  event->ignore();  // no other key has an effect here
}
