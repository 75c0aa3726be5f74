/*
 * Shows the add-photos tile and the photos as square cells, sizes those cells to the window, and
 * turns pointer actions into controller calls. PhotoGridBase reports clicks, hover and menu
 * requests by row; row 0 is the tile, so a photo's list position is its row minus 1. The selection
 * lives in the controller, which is held by a guarded pointer and checked before use. Decoded
 * images arrive through one cache signal that starts a fade, repaints the viewport and fills an
 * open preview that was waiting for its picture.
 */
#include "face_cluster/page/view/uncluster_photo_grid.h"

#include <QCursor>
#include <QScrollBar>
#include <QStyle>

#include "page/component/common/view_util_dialogs.h"
#include "page/component/common/decoded_image_cache.h"
#include "face_cluster/page/view/fc_uncluster_tiles.h"

FcUnclusterPhotoGrid::FcUnclusterPhotoGrid(QPointer<FcUnclusterController> controller, DecodedImageCache& images,
                                           std::shared_ptr<AppClock> clock, RunTask run, QWidget* parent)
    : PhotoGridBase(
          {.clock = std::move(clock), .previewDelayMs = kFcHoverPreviewDelayMs, .menuOptions = fcMenuFlyoutOptions()},
          parent),
      _controller(std::move(controller)),
      _images(images),
      _run(std::move(run)),
      _delegate(_model, images,
                FcUnclusterPhotoDelegate::Probes{
                    .isSelected = [this](std::int64_t id) { return _controller && _controller->isSelected(id); },
                    .hoveredRow = [this] { return hoveredRow(); },
                    .imageOpacity = [this](const QString& path) { return _imageOpacity(path); },
                }) {
  // QElapsedTimer has no defined reading until it is started, and both the fade starts and the
  // opacities are read from it. The 16 ms ticker gives about 60 repaints a second and runs while
  // fades are pending.
  _fadeClock.start();
  _fadeTicker.setInterval(16);
  connect(&_fadeTicker, &QTimer::timeout, this, &FcUnclusterPhotoGrid::_advanceFades);
  // Setting the view mode also resets QListView properties such as flow and wrapping that were not
  // set explicitly, so it comes before the rest of the set-up.
  setViewMode(QListView::ListMode);
  fcSetUpPhotoGridView(*this, _model, _delegate);
  // The squares keep half the gap inside their cells; the other half runs around the grid.
  setSpacing(0);
  const int half = FcUnclusterPhotoDelegate::kHalfGap;
  setViewportMargins(half, half, half, half);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  connect(&_images, &DecodedImageCache::imageReady, this, &FcUnclusterPhotoGrid::_onImageReady);
}

FcUnclusterPhotoGrid::~FcUnclusterPhotoGrid() = default;

// A width of 1290 gives (1290 − 10) ÷ 200 = 6 columns. Below 210 the division yields 0, and the
// lower bound keeps _relayoutCells from dividing by zero.
int FcUnclusterPhotoGrid::columnsForWindowWidth(int windowWidth) {
  return std::max(1, (windowWidth - kGap) / kColumnWidth);
}

void FcUnclusterPhotoGrid::setImages(std::vector<ImageModel> images) {
  // The hovered row refers to the old list, so it is dropped before the rows change their meaning.
  forgetHover();
  _model.setImages(std::move(images));
}

QRect FcUnclusterPhotoGrid::photoRect(int position) const {
  return tileRect(FcUnclusterPhotoModel::rowOfPosition(position));
}

QRect FcUnclusterPhotoGrid::pickTileRect() const { return tileRect(0); }

// Derives the square's side from the space left per column: with 1201 pixels available and 6
// columns, 1200 ÷ 6 = 200, less the gap of 10, gives 190. The kGap taken off the available width
// stands for the two viewport margins of 5.
void FcUnclusterPhotoGrid::_relayoutCells() {
  const int columns = columnsForWindowWidth(window()->width());
  // Room for the scroll bar is always kept, so its coming and going cannot resize the cells back and forth.
  const int available = width() - 2 * frameWidth() - verticalScrollBar()->sizeHint().width() - kGap;
  // The list wraps a row whose cells would reach the viewport's last pixel column, so one pixel stays free.
  const int side = std::max(1, (available - 1) / columns - kGap);
  // Many resizes leave both values as they were; the full item layout is then skipped.
  if (columns == _columns && side == _delegate.cellSide()) return;
  _columns = columns;
  _delegate.setCellSide(side);
  doItemsLayout();
}

void FcUnclusterPhotoGrid::resizeEvent(QResizeEvent* event) {
  // The new cell size is set before the base class handles the resize, so that it works with the
  // current cells.
  _relayoutCells();
  PhotoGridBase::resizeEvent(event);
}

void FcUnclusterPhotoGrid::showEvent(QShowEvent* event) {
  PhotoGridBase::showEvent(event);
  // The column count depends on the window's width, which can differ at show time from what it was
  // at the last resize of this widget.
  _relayoutCells();
}

void FcUnclusterPhotoGrid::hoveredRowChanged(int row) {
  viewport()->setCursor(row == 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Expects a row for which hasPreview is true, as the photo is dereferenced directly. The size
// comes from the photo's recorded dimensions, so the preview can open before decoding ends; it
// then starts with a null image and _onImageReady supplies the picture.
void FcUnclusterPhotoGrid::openPreview(int row) {
  const ImageModel* photo = _model.photoAt(row);
  const std::optional<QImage> image = _images.image(photo->path);
  _preview.showAt(QCursor::pos(), fcHoverPreviewSize(photo->width, photo->height), image.value_or(QImage()));
}

// The opacity grows linearly, so half of kFcTileFadeInMs after the start gives 0.5. The cap at 1
// covers a paint that falls between the end of a fade and the tick that removes its entry.
double FcUnclusterPhotoGrid::_imageOpacity(const QString& path) const {
  const auto started = _fadeStarts.constFind(path);
  if (started == _fadeStarts.constEnd()) return 1;
  return std::min(1.0, double(_fadeClock.elapsed() - *started) / kFcTileFadeInMs);
}

void FcUnclusterPhotoGrid::_advanceFades() {
  const qint64 now = _fadeClock.elapsed();
  _fadeStarts.removeIf([now](const auto& entry) { return now - entry.value() >= kFcTileFadeInMs; });
  if (_fadeStarts.isEmpty()) _fadeTicker.stop();
  // Repaints even when the last fade has just been removed, so the final frame is drawn at full
  // opacity.
  viewport()->update();
}

// A failed decode starts no fade but still repaints, so its cell can leave the waiting state. A
// path reported again restarts its fade, since the insert replaces the earlier start.
void FcUnclusterPhotoGrid::_onImageReady(const QString& path) {
  if (!_images.hasFailed(path)) {
    _fadeStarts.insert(path, _fadeClock.elapsed());
    if (!_fadeTicker.isActive()) _fadeTicker.start();
  }
  viewport()->update();
  const std::optional<int> shownRow = previewedRow();
  const ImageModel* previewed = shownRow ? _model.photoAt(*shownRow) : nullptr;
  if (previewed == nullptr || previewed->path != path) return;
  if (const std::optional<QImage> image = _images.image(path)) _preview.setImage(*image);
}

void FcUnclusterPhotoGrid::clickRow(const RowClick& click) {
  if (click.row == 0) {
    _openPickMenu(click.globalPos);
  } else {
    _clickPhoto(click.row, click.modifiers);
  }
}

bool FcUnclusterPhotoGrid::isRowSelected(int row) const {
  const ImageModel* photo = _model.photoAt(row);
  return photo != nullptr && _controller && _controller->isSelected(photo->id);
}

int FcUnclusterPhotoGrid::selectedRowCount() const {
  return _controller ? static_cast<int>(_controller->selectedImageIds().size()) : 0;
}

void FcUnclusterPhotoGrid::clearSelectedRows() {
  if (_controller) _controller->clearSelection();
}

void FcUnclusterPhotoGrid::selectAllRows() {
  if (_controller) _controller->selectAllImages(_model.images());
}

void FcUnclusterPhotoGrid::_clickPhoto(int row, Qt::KeyboardModifiers modifiers) {
  const ImageModel* photo = _model.photoAt(row);
  if (photo == nullptr || !_controller) return;
  // The controller gets the list position along with the list itself, as a Shift range needs both:
  // row 3 is passed as position 2.
  _controller->toggleSelection(photo->id, row - 1, _model.images(), fcIsMultiSelectKey(modifiers),
                               (modifiers & Qt::ShiftModifier) != 0);
}

// The menu entries hold the guarded controller and their own copy of the runner, not the grid, and
// test the controller when an entry is chosen rather than when the menu opens.
void FcUnclusterPhotoGrid::_openPickMenu(QPoint globalPos) {
  QPointer<FcUnclusterController> controller = _controller;
  const RunTask run = _run;
  flyout().showMenu(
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

// The row is unused because removal applies to the controller's whole selection.
std::vector<MenuEntry> FcUnclusterPhotoGrid::rowMenu(int /*row*/) {
  auto onDelete = [self = QPointer<FcUnclusterPhotoGrid>(this)] {
    if (self) self->_confirmDelete();
  };
  return {MenuItem{QString::fromUtf8("删除"), style()->standardIcon(QStyle::SP_TrashIcon), {}, false, onDelete}};
}

void FcUnclusterPhotoGrid::_confirmDelete() {
  if (!_controller) return;
  QPointer<FcUnclusterController> controller = _controller;
  QPointer<FcUnclusterPhotoGrid> self(this);
  const RunTask run = _run;
  // The dialog is answered later, so controller and grid are checked again here, and the list is
  // read at that moment. The count in the dialog's text is taken when it opens.
  auto onConfirm = [controller, self, run] {
    if (controller && self) run(controller->deleteSelectedImages(self->images()));
  };
  ConfirmDialogOptions options;
  options.content = fcDeletePhotosConfirmText(static_cast<int>(_controller->selectedImageIds().size()));
  run(ViewUtilDialogs::showConfirmDialog(this, std::move(onConfirm), QString::fromUtf8("确认删除"), std::move(options)));
}
