/*
 * Turns pointer, key and scroll events on the list into controller calls, menus and a delayed
 * preview. Row 0 is the add-photos tile, so the photo at position p sits in row p + 1, and code
 * that hands a position to the controller subtracts one. The hovered row drives the preview:
 * changing it drops the running delay and starts a new one. Decoded images arrive through
 * imageReady, which starts a fade and fills a preview that is already open. The selection lives in
 * the controller, which is held weakly and tested before use.
 */
#include "page/face_cluster/view/uncluster_photo_grid.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>

#include "page/face_cluster/view/fc_photo_image_cache.h"
#include "page/face_cluster/view/fc_uncluster_tiles.h"
#include "utils/view_util_dialogs.h"

// The probes capture this grid and read its hover, selection and fade state whenever they are
// called, so nothing has to be pushed to the delegate. The image cache is kept by reference and
// must outlive the grid.
UnclusterPhotoGrid::UnclusterPhotoGrid(QPointer<FcUnclusterController> controller, FcPhotoImageCache& images,
                                       std::shared_ptr<AppClock> clock, RunTask run, QWidget* parent)
    : QListView(parent),
      _controller(std::move(controller)),
      _images(images),
      _clock(std::move(clock)),
      _run(std::move(run)),
      _delegate(_model, images,
                UnclusterPhotoDelegate::Probes{
                    .isSelected = [this](std::int64_t id) { return _controller && _controller->isSelected(id); },
                    .hoveredRow = [this] { return _hoveredRow; },
                    .imageOpacity = [this](const QString& path) { return _imageOpacity(path); },
                }) {
  _fadeClock.start();
  _fadeTicker.setInterval(16);
  connect(&_fadeTicker, &QTimer::timeout, this, &UnclusterPhotoGrid::_advanceFades);
  setViewMode(QListView::ListMode);
  fcSetUpPhotoGridView(*this, _model, _delegate);
  // The squares keep half the gap inside their cells; the other half runs around the grid.
  setSpacing(0);
  const int half = UnclusterPhotoDelegate::kHalfGap;
  setViewportMargins(half, half, half, half);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  connect(&_images, &FcPhotoImageCache::imageReady, this, &UnclusterPhotoGrid::_onImageReady);
}

// The pending hover callback uses this grid, so its timer goes before any member is destroyed.
UnclusterPhotoGrid::~UnclusterPhotoGrid() { _hoverTimer.reset(); }

// Integer division: a window 1210 wide gives 6 columns, 1209 gives 5, and one narrower than 210
// still gets 1.
int UnclusterPhotoGrid::columnsForWindowWidth(int windowWidth) { return std::max(1, (windowWidth - kGap) / kColumnWidth); }

// Hovered and previewed rows refer to the old list, so both are cleared before the model changes.
void UnclusterPhotoGrid::setImages(std::vector<ImageModel> images) {
  _hidePreview();
  _setHoveredRow(-1);
  _model.setImages(std::move(images));
}

QRect UnclusterPhotoGrid::photoRect(int position) const {
  return UnclusterPhotoDelegate::squareOf(visualRect(_model.index(UnclusterPhotoModel::rowOfPosition(position))));
}

QRect UnclusterPhotoGrid::pickTileRect() const { return UnclusterPhotoDelegate::squareOf(visualRect(_model.index(0))); }

int UnclusterPhotoGrid::_rowAt(QPoint viewportPos) const {
  return fcPhotoRowAt(*this, viewportPos, &UnclusterPhotoDelegate::squareOf);
}

// Columns come from the top-level window, the side from the grid's own width. With 1000 available
// and 5 columns, 999 / 5 - 10 gives a side of 189; five steps of 199 take 995 and still fit.
void UnclusterPhotoGrid::_relayoutCells() {
  const int columns = columnsForWindowWidth(window()->width());
  // Room for the scroll bar is always kept, so its coming and going cannot resize the cells back and forth.
  const int available = width() - 2 * frameWidth() - verticalScrollBar()->sizeHint().width() - kGap;
  // The list wraps a row whose cells would reach the viewport's last pixel column, so one pixel stays free.
  const int side = std::max(1, (available - 1) / columns - kGap);
  // Both showing and resizing come through here, so an unchanged result skips the costly new
  // layout.
  if (columns == _columns && side == _delegate.cellSide()) return;
  _columns = columns;
  _delegate.setCellSide(side);
  doItemsLayout();
}

void UnclusterPhotoGrid::resizeEvent(QResizeEvent* event) {
  _relayoutCells();
  QListView::resizeEvent(event);
}

void UnclusterPhotoGrid::showEvent(QShowEvent* event) {
  QListView::showEvent(event);
  _relayoutCells();
}

void UnclusterPhotoGrid::hideEvent(QHideEvent* event) {
  _hidePreview();
  QListView::hideEvent(event);
}

void UnclusterPhotoGrid::scrollContentsBy(int dx, int dy) {
  QListView::scrollContentsBy(dx, dy);
  // The cells moved under a resting pointer: the one under it now is the hovered one.
  const QPoint pointer = viewport()->mapFromGlobal(QCursor::pos());
  _setHoveredRow(viewport()->rect().contains(pointer) ? _rowAt(pointer) : -1);
}

void UnclusterPhotoGrid::_setHoveredRow(int row) {
  // Moves inside one cell end here and leave the running delay alone; otherwise a slightly moving
  // pointer would keep postponing the preview.
  if (row == _hoveredRow) return;
  _hoveredRow = row;
  _hidePreview();
  viewport()->setCursor(row == 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
  viewport()->update();
  // Leaving the photos, or resting on the add-photos tile, starts no delay.
  if (_model.photoAt(row) == nullptr) return;
  _hoverTimer = _clock->singleShot(kFcHoverPreviewDelayMs, [this, row] { _showPreview(row); });
}

void UnclusterPhotoGrid::_showPreview(int row) {
  const ImageModel* photo = _model.photoAt(row);
  // The row is checked again because the hover or the list may have changed during the delay.
  if (photo == nullptr || row != _hoveredRow) return;
  _previewedRow = row;
  // An image that is not ready yet opens the card empty at its final size; _onImageReady fills it
  // in later, which is why _previewedRow is set first.
  const std::optional<QImage> image = _images.image(photo->path);
  _preview.showAt(QCursor::pos(), fcHoverPreviewSize(photo->width, photo->height), image.value_or(QImage()));
}

void UnclusterPhotoGrid::_hidePreview() {
  _hoverTimer.reset();
  _previewedRow.reset();
  _preview.hide();
}

double UnclusterPhotoGrid::_imageOpacity(const QString& path) const {
  const auto started = _fadeStarts.constFind(path);
  // Photos without a start time count as fully shown; the others rise linearly, so half the fade
  // time gives 0.5.
  if (started == _fadeStarts.constEnd()) return 1;
  return std::min(1.0, double(_fadeClock.elapsed() - *started) / kFcTileFadeInMs);
}

void UnclusterPhotoGrid::_advanceFades() {
  const qint64 now = _fadeClock.elapsed();
  // Finished entries go before the repaint, so the last frame draws them at full opacity; the
  // ticker then stops until _onImageReady starts it again.
  _fadeStarts.removeIf([now](const auto& entry) { return now - entry.value() >= kFcTileFadeInMs; });
  if (_fadeStarts.isEmpty()) _fadeTicker.stop();
  viewport()->update();
}

void UnclusterPhotoGrid::_onImageReady(const QString& path) {
  // A failed image gets no fade but still causes the repaint below.
  if (!_images.hasFailed(path)) {
    _fadeStarts.insert(path, _fadeClock.elapsed());
    if (!_fadeTicker.isActive()) _fadeTicker.start();
  }
  viewport()->update();
  const ImageModel* previewed = _previewedRow ? _model.photoAt(*_previewedRow) : nullptr;
  if (previewed == nullptr || previewed->path != path) return;
  if (const std::optional<QImage> image = _images.image(path)) _preview.setImage(*image);
}

void UnclusterPhotoGrid::mouseMoveEvent(QMouseEvent* event) {
  _setHoveredRow(_rowAt(event->position().toPoint()));
}

void UnclusterPhotoGrid::leaveEvent(QEvent* event) {
  QListView::leaveEvent(event);
  _setHoveredRow(-1);
}

void UnclusterPhotoGrid::mousePressEvent(QMouseEvent* event) {
  _hidePreview();
  setFocus(Qt::MouseFocusReason);
  _pressedRow = _rowAt(event->position().toPoint());
  // Remembered only for a left press on empty space; _clickBackground compares it with the count
  // after the release.
  if (_pressedRow < 0 && event->button() == Qt::LeftButton && _controller) {
    _selectionCountAtPointerDown = static_cast<int>(_controller->selectedImageIds().size());
  }
  event->accept();
}

// Qt sends this event in place of the second press. Without it _pressedRow would still be -1 and
// the second click on a photo would be dropped.
void UnclusterPhotoGrid::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void UnclusterPhotoGrid::mouseReleaseEvent(QMouseEvent* event) {
  const int row = _rowAt(event->position().toPoint());
  // -1 stands for empty space as well, so a press and release both outside the squares match and
  // count as a background click.
  const int pressed = std::exchange(_pressedRow, -1);
  event->accept();
  if (row != pressed) return;  // not a click: the pointer left the cell it went down on
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  if (event->button() == Qt::LeftButton) {
    if (row < 0) {
      _clickBackground();
    } else if (row == 0) {
      _openPickMenu(event->globalPosition().toPoint());
    } else {
      _clickPhoto(row, modifiers);
    }
  } else if (event->button() == Qt::RightButton && row > 0) {
    _openPhotoMenu(row, event->globalPosition().toPoint(), modifiers);
  }
}

void UnclusterPhotoGrid::_clickPhoto(int row, Qt::KeyboardModifiers modifiers) {
  const ImageModel* photo = _model.photoAt(row);
  if (photo == nullptr || !_controller) return;
  // The controller gets the index within images(): row 3 is passed as 2.
  _controller->toggleSelection(photo->id, row - 1, _model.images(), fcIsMultiSelectKey(modifiers),
                               (modifiers & Qt::ShiftModifier) != 0);
}

void UnclusterPhotoGrid::_clickBackground() {
  setFocus(Qt::MouseFocusReason);
  // After the click has been handled everywhere: a photo click that changed the selection is never undone.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // This runs from the event loop, when the controller may be gone. With 3 selected at the
        // press and 3 now, the selection is cleared; with 3 then and 1 now, it stays.
        if (!_controller) return;
        const int selected = static_cast<int>(_controller->selectedImageIds().size());
        if (selected != 0 && selected == _selectionCountAtPointerDown) _controller->clearSelection();
      },
      Qt::QueuedConnection);
}

void UnclusterPhotoGrid::_openPickMenu(QPoint globalPos) {
  // The entries hold copies, not the grid, and test the controller again when one is chosen.
  QPointer<FcUnclusterController> controller = _controller;
  const RunTask run = _run;
  _flyout.showMenu(
      this, globalPos,
      fcPickImageMenuEntries(
          [controller, run] {
            if (controller) run(controller->selectFolder());
          },
          [controller, run] {
            if (controller) run(controller->selectPhotos());
          }),
      fcMenuFlyoutOptions());
}

void UnclusterPhotoGrid::_openPhotoMenu(int row, QPoint globalPos, Qt::KeyboardModifiers modifiers) {
  const ImageModel* photo = _model.photoAt(row);
  if (photo == nullptr || !_controller) return;
  // Deletion works on the whole selection, so an unselected photo first goes through the normal
  // click path, while a photo already selected keeps its group.
  if (!_controller->isSelected(photo->id)) _clickPhoto(row, modifiers);
  std::vector<MenuEntry> entries;
  auto onDelete = [self = QPointer<UnclusterPhotoGrid>(this)] {
    if (self) self->_confirmDelete();
  };
  entries.push_back(MenuItem{QString::fromUtf8("删除"), style()->standardIcon(QStyle::SP_TrashIcon), {}, false, onDelete});
  _flyout.showMenu(this, globalPos, entries, fcMenuFlyoutOptions());
}

void UnclusterPhotoGrid::_confirmDelete() {
  if (!_controller) return;
  QPointer<FcUnclusterController> controller = _controller;
  QPointer<UnclusterPhotoGrid> self(this);
  const RunTask run = _run;
  // The dialog can outlast the grid or the controller, so both are tested on confirmation. The
  // count in the text is taken when the dialog opens, the image list only when it is confirmed.
  auto onConfirm = [controller, self, run] {
    if (controller && self) run(controller->deleteSelectedImages(self->images()));
  };
  ConfirmDialogOptions options;
  options.content = fcDeletePhotosConfirmText(static_cast<int>(_controller->selectedImageIds().size()));
  run(ViewUtilDialogs::showConfirmDialog(this, std::move(onConfirm), QString::fromUtf8("确认删除"), std::move(options)));
}

void UnclusterPhotoGrid::keyPressEvent(QKeyEvent* event) {
  // Handled only with a controller present; otherwise the key falls through to the list's own
  // handling.
  if (event->key() == Qt::Key_A && fcIsMultiSelectKey(event->modifiers()) && _controller) {
    _controller->selectAllImages(_model.images());
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
}
