/*
 * Shows the controller's filtered photos in a list view, as squares or as masonry tiles placed by
 * hand. Each notice from the controller runs _reload, which patches or resets the copied rows,
 * then recomputes the columns and repaints. Painting pulls its data: a painted cell asks for its
 * thumbnail, then for a picture at its own size, and whatever arrives later repaints the viewport,
 * so the cell asks again. The model, the delegate and the pointer handlers all index _photos by
 * row, so its length and order may change only inside a model reset.
 */
#include "smart_pick/page/grid/sp_photo_grid_view.h"

#include <QCursor>
#include <QFileInfo>
#include <QHelpEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <utility>

#include "page/component/common/decoded_image_cache.h"
#include "smart_pick/controller/sp_project_detail_controller.h"
#include "smart_pick/page/grid/sp_grid_geometry.h"
#include "smart_pick/page/grid/sp_mark_menu.h"
#include "smart_pick/page/grid/sp_photo_cell_painter.h"
#include "utils/drop_import_paths.h"

// Holds no photos, only a reference to the view's vector, so the row count is whatever _photos has
// at that moment. data() stays empty because the delegate reads the photos directly.
class SpPhotoGridView::Model final : public QAbstractListModel {
 public:
  explicit Model(const std::vector<SpImage>& photos) : _photos(photos) {}
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(_photos.size());
  }
  QVariant data(const QModelIndex&, int) const override { return {}; }
  // The vector must be swapped inside `change`, between begin and end, or the view would keep
  // indexes and a row count that no longer match it.
  void reset(const std::function<void()>& change) {
    beginResetModel();
    change();
    endResetModel();
  }
  void rowChanged(int row) {
    const QModelIndex at = index(row, 0);
    Q_EMIT dataChanged(at, at);
  }

 private:
  const std::vector<SpImage>& _photos;
};

// Paints only the cells on screen; only they ask for their thumbnail.
class SpPhotoGridView::Delegate final : public QStyledItemDelegate {
 public:
  explicit Delegate(SpPhotoGridView& grid) : _grid(grid) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int row = index.row();
    // The controller is a QPointer and can be gone while the view still paints.
    if (row < 0 || row >= static_cast<int>(_grid._photos.size()) || !_grid._controller) return;
    const SpImage& photo = _grid._photos[static_cast<std::size_t>(row)];
    const SpDisplayOptions& display = _grid._controller->display();
    bool unreadable = false;
    const QRectF cell(_grid.tileOfCell(option.rect));
    std::optional<QImage> thumbnail = _grid._thumbnail(photo.path, unreadable);
    const bool wholePhoto = display.pickThumbFit == 1;
    // The picture is made in device pixels to stay sharp on a scaled screen: a 200 px cell at
    // ratio 1.5 asks for 300.
    const qreal ratio = painter->device()->devicePixelRatioF();
    const QImage* picture =
        thumbnail ? _grid._pictures.find(*thumbnail, {.deviceSize = (cell.size() * ratio).toSize(),
                                                      .ratio = ratio,
                                                      .wholePhoto = wholePhoto,
                                                      .radius = kSpCellRadius,
                                                      .ground = kSpCellGround,
                                                      .page = kSpPageGround})
                  : nullptr;
    // The picture is looked up before this point because the thumbnail is moved away here. The
    // disk is asked whether the file exists only for an unreadable photo, not at every paint.
    SpPhotoCellLook look{
        .photo = &photo,
        .thumbnail = std::move(thumbnail),
        .picture = picture,
        .texts = &_grid._texts,
        .unreadable = unreadable,
        .missing = unreadable && !QFileInfo::exists(photo.path),
        .pickRunning = _grid._controller->project().pickSessionState == SpPickSessionState::running,
        .wholePhoto = wholePhoto,
        .showInfo = display.pickShowPhotoInfo > 0,
        .hovered = _grid.hoveredRow() == row,
    };
    // The face is derived from `look`, so this comes after the other fields are set. Where words
    // and face would overlap, `dressed` stays null and the painter draws the face itself.
    if (picture && spCellWordsClearOfFace(cell, photo, look.showInfo, _grid._texts)) {
      look.dressed = _grid._faces.dressed(*picture, spCellFace(look), cell.size());
    }
    paintSpPhotoCell(*painter, cell, look);
  }
  // The gap is part of the item and tileOfCell cuts it off again: a 200 px tile sits in a 210 px
  // item.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
    return _grid._cellSize(index.row()) + QSize(kGap, kGap);
  }

 private:
  SpPhotoGridView& _grid;
};

SpPhotoGridView::SpPhotoGridView(SpProjectDetailController& controller, DecodedImageCache& images,
                                 std::shared_ptr<AppClock> clock, ExtractRawPreview extractRawPreview,
                                 QWidget* parent)
    : PhotoGridBase({.clock = std::move(clock),
                     .previewDelayMs = kPreviewDelayMs,
                     .menuOptions = {.barrierColor = QColor(0, 0, 0, 26)},  // 10 %
                     .followPointerOnScroll = true},
                    parent),
      _controller(&controller),
      _images(images),
      _model(std::make_unique<Model>(_photos)),
      _delegate(std::make_unique<Delegate>(*this)),
      _extractRawPreview(std::move(extractRawPreview)) {
  setModel(_model.get());
  setItemDelegate(_delegate.get());
  setViewMode(QListView::IconMode);
  setFlow(QListView::LeftToRight);
  setWrapping(true);
  setResizeMode(QListView::Adjust);
  setMovement(QListView::Static);
  setUniformItemSizes(true);
  setSpacing(0);
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFrameShape(QFrame::NoFrame);
  // updateGeometries sets the masonry's scroll range in pixels, which only fits this mode.
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The columns follow the window's width, so the scroll bar lies over the right-hand gap instead of
  // taking width from the cells.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _overlayBar = new QScrollBar(Qt::Vertical, this);
  _overlayBar->setFixedWidth(kGap - 2);
  QScrollBar* own = verticalScrollBar();
  // The list's own bar is never shown but stays the source of the range; the overlay copies it and
  // hides when there is nothing to scroll.
  connect(own, &QScrollBar::rangeChanged, _overlayBar, [this](int low, int high) {
    _overlayBar->setRange(low, high);
    _overlayBar->setPageStep(verticalScrollBar()->pageStep());
    _overlayBar->setVisible(high > low);
  });
  // The two bars drive each other without looping, since a scroll bar emits valueChanged only when
  // its value really changes.
  connect(own, &QScrollBar::valueChanged, _overlayBar, &QScrollBar::setValue);
  connect(_overlayBar, &QScrollBar::valueChanged, own, &QScrollBar::setValue);
  _overlayBar->hide();
  // The grid paints the page's ground itself, so the cells' pictures are made on it and copied to the screen.
  setStyleSheet(QStringLiteral("QListView { background: %1; }").arg(QColor::fromRgb(kSpPageGround).name()));
  // The last column's and row's cells carry their gap, so only the left and top need a margin.
  setViewportMargins(kGap - 1, kGap, 0, 0);
  connect(&_images, &DecodedImageCache::imageReady, viewport(), qOverload<>(&QWidget::update));
  connect(&_pictures, &SpCellPictures::pictureReady, viewport(), qOverload<>(&QWidget::update));
  // A preview opened before its picture was decoded shows an empty image; this fills it if it
  // still shows the same path.
  connect(&_images, &DecodedImageCache::imageReady, this, [this](const QString& path) {
    if (!_preview.isVisible() || path != _previewedPath) return;
    if (std::optional<QImage> image = _images.image(path)) _preview.setImage(*image);
  });
  connect(&controller, &SpProjectDetailController::changed, this, &SpPhotoGridView::_reload);
  _reload();
}

SpPhotoGridView::~SpPhotoGridView() {
  // The menu is handed _writes, so it is closed before they are drained. RAW preview reads are
  // kept there too.
  flyout().dismissIfOpen();
  _writes.drain(std::chrono::seconds(5));
}

void SpPhotoGridView::_reload() {
  if (!_controller) return;
  const std::vector<SpImage>& shown = _controller->displayImages();
  if (!_updateRowsInPlace(shown)) {
    // After a reset the hovered row number may stand for another photo.
    forgetHover();
    _model->reset([this, &shown] { _photos = shown; });
  }
  _relayout();  // the display options may have changed the columns or the layout
  viewport()->update();
}

// Compares with the layout mode of the last _relayout; a switch of mode is picked up by the
// _relayout that _reload runs next.
bool SpPhotoGridView::_updateRowsInPlace(const std::vector<SpImage>& shown) {
  // Square cells do not depend on the stored dimensions; the masonry's tiles do.
  const auto samePlace = [masonry = _masonry](const SpImage& was, const SpImage& now) {
    return was.id == now.id && (!masonry || (was.width == now.width && was.height == now.height));
  };
  // Differing lengths also compare unequal, so an added or removed photo returns false before any
  // row is touched, and below this line both vectors share their indexes.
  if (!std::ranges::equal(_photos, shown, samePlace)) return false;
  for (std::size_t row = 0; row < shown.size(); ++row) {
    if (_photos[row] == shown[row]) continue;
    _photos[row] = shown[row];
    _model->rowChanged(static_cast<int>(row));
  }
  return true;
}

void SpPhotoGridView::_relayout() {
  if (!_controller) return;
  const SpGridColumns columns = spGridColumns(window()->width(), _controller->display().gridThumbnailExtent);
  // Rounded down so that the columns together never exceed the width they were computed for; at
  // least 1 px for a tiny window.
  const int width = std::max(1, static_cast<int>(std::floor(columns.cellWidth)));
  const bool masonry = _controller->display().pickListLayout == 0;
  // Every notice and every resize ends up here, so an unchanged result must not lay out all the
  // items again.
  if (columns.count == _columns && width == _cellWidth && masonry == _masonry) return;
  _columns = columns.count;
  _cellWidth = width;
  _masonry = masonry;
  // The masonry needs all three: sizes asked for per row, Free movement because
  // setPositionForIndex does nothing in a Static list, and no grid that would space the tiles
  // evenly. The layout runs last, once they are set.
  setUniformItemSizes(!_masonry);
  setMovement(_masonry ? QListView::Free : QListView::Static);
  setGridSize(_masonry ? QSize() : QSize(_cellWidth + kGap, _cellWidth + kGap));
  doItemsLayout();
}

// Both the size hint and the masonry placement take the height from here, so a tile's painted size
// and its place in the column agree.
QSize SpPhotoGridView::_cellSize(int row) const {
  if (!_masonry || row < 0 || row >= static_cast<int>(_photos.size())) return {_cellWidth, _cellWidth};
  const SpImage& photo = _photos[static_cast<std::size_t>(row)];
  return {_cellWidth, static_cast<int>(std::lround(spMasonryTileHeight(_cellWidth, photo.width, photo.height)))};
}

// The base layout runs in both modes, because it creates the items that the masonry then moves.
void SpPhotoGridView::doItemsLayout() {
  PhotoGridBase::doItemsLayout();
  if (!_masonry) return;
  // Each tile into the shortest column, the leftmost of equals.
  std::vector<int> bottoms(static_cast<std::size_t>(std::max(1, _columns)), 0);
  // With two 200 px columns and heights 300, 200, 200: the first tile goes to (0, 0), the second
  // to (210, 0), and the bottoms are 310 and 210. The third goes to (210, 210), which makes the
  // bottoms 310 and 420, so _masonryHeight is 420.
  for (int row = 0; row < static_cast<int>(_photos.size()); ++row) {
    const auto column = std::ranges::min_element(bottoms);
    const int x = static_cast<int>(column - bottoms.begin()) * (_cellWidth + kGap);
    setPositionForIndex(QPoint(x, *column), model()->index(row, 0));
    *column += _cellSize(row).height() + kGap;
  }
  _masonryHeight = *std::ranges::max_element(bottoms);
  // The base pass set the scroll range before the tiles were moved, so it is set again from the
  // new height.
  updateGeometries();
}

void SpPhotoGridView::updateGeometries() {
  PhotoGridBase::updateGeometries();
  if (!_masonry) return;
  QScrollBar* bar = verticalScrollBar();
  // Replaces the range the base call has just set, so it must come after it. A height of 420 in a
  // 300 px viewport scrolls 0 to 120; in a taller one than 420 the range is empty.
  bar->setRange(0, std::max(0, _masonryHeight - viewport()->height()));
  bar->setPageStep(viewport()->height());
}

void SpPhotoGridView::resizeEvent(QResizeEvent* event) {
  PhotoGridBase::resizeEvent(event);
  _overlayBar->setGeometry(width() - _overlayBar->width() - 1, 0, _overlayBar->width(), height());
  // The columns depend on the window's width, and a resize of the grid is where a change of it is
  // noticed.
  _relayout();
}

bool SpPhotoGridView::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Leave) forgetHover();
  // The window system's own tooltip turn comes a moment after the pointer rests: over a photo that could not be
  // read it shows the reason, where the item view would show the cell's empty tooltip and so take the reason away.
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const int row = rowAt(help->pos());
    if (row >= 0 && row < static_cast<int>(_photos.size())) {
      if (const QString reason = spUnreadableReasonText(_photos[static_cast<std::size_t>(row)]); !reason.isEmpty()) {
        // Lets closePreview take this tooltip away as it does the one from openPreview.
        _reasonShown = true;
        QToolTip::showText(help->globalPos(), reason, viewport(), tileRect(row));
        return true;
      }
    }
  }
  return PhotoGridBase::viewportEvent(event);
}

QRect SpPhotoGridView::moreButtonRect(int row) const {
  const QRect tile = tileRect(row);
  // QRect::right() is the last pixel inside: for a tile over 0 to 199 the button covers 180 to
  // 197, leaving 2 px at the right as at the top.
  return {tile.right() - 1 - kMoreSide, tile.top() + 2, kMoreSide, kMoreSide};
}

void SpPhotoGridView::clickRow(const RowClick& click) {
  if (!_controller || click.row < 0 || click.row >= static_cast<int>(_photos.size())) return;
  const QRect more = moreButtonRect(click.row);
  if (!more.contains(viewport()->mapFromGlobal(click.globalPos))) return;  // a click on the cell does nothing
  // The menu's top centre 4 px below the button; the flyout keeps it inside the window.
  const QPoint below = viewport()->mapToGlobal(QPoint(more.center().x() - 48, more.bottom() + 4));
  // The menu gets the photo's id, not its row, since a reload may move rows while it is open.
  showSpMarkMenu(flyout(), viewport(), below, *_controller, _photos[static_cast<std::size_t>(click.row)].id, _writes,
                 SpMarkMenuOrigin::moreButton);
}

std::vector<MenuEntry> SpPhotoGridView::rowMenu(int row) {
  if (!_controller || !hasRowMenu(row)) return {};
  return spMarkMenuEntries(*_controller, _photos[static_cast<std::size_t>(row)].id, _writes);
}

// Does not check the row, so it must be one that hasPreview accepts.
void SpPhotoGridView::openPreview(int row) {
  const SpImage& photo = _photos[static_cast<std::size_t>(row)];
  // What the user needs of a photo the analysis could not read is why, not the card of a photo that may
  // have nothing to show; the tooltip goes once the pointer leaves the tile.
  if (const QString reason = spUnreadableReasonText(photo); !reason.isEmpty()) {
    _reasonShown = true;
    QToolTip::showText(QCursor::pos(), reason, viewport(), tileRect(row));
    return;
  }
  // Set before the card is shown, because late pictures are matched against this path.
  _previewedPath = photo.path;
  bool unreadable = false;
  const std::optional<QImage> image = _thumbnail(photo.path, unreadable);
  _preview.showAt(QCursor::pos(), spHoverPreviewSize(photo.width, photo.height).toSize(), image.value_or(QImage()));
}

void SpPhotoGridView::closePreview() {
  _preview.hide();
  // Hides the tooltip only if the grid put up a reason, and clears the flag in the same step.
  if (std::exchange(_reasonShown, false)) QToolTip::hideText();
}

// An empty result with `unreadable` false means "not yet": the cell is repainted when the picture
// arrives. RAW files bypass the image cache and use _rawPreviews.
std::optional<QImage> SpPhotoGridView::_thumbnail(const QString& path, bool& unreadable) {
  if (!isCameraRawPath(path)) {
    std::optional<QImage> image = _images.image(path);
    unreadable = !image && _images.hasFailed(path);
    return image;
  }
  const auto known = _rawPreviews.constFind(path);
  if (known == _rawPreviews.constEnd()) {
    if (!_extractRawPreview) {
      unreadable = true;
      return std::nullopt;
    }
    if (!_rawPending.contains(path)) {  // asked for once, however often the cell is painted meanwhile
      // Marked before the call, since a QCoro task starts at once and may finish, and remove the
      // path, before it returns.
      _rawPending.insert(path);
      _writes.keep(_readRawPreview(path));
    }
    return std::nullopt;
  }
  // A failed read is remembered as a null image, so it is not tried again at each paint.
  unreadable = known->isNull();
  return unreadable ? std::nullopt : std::optional(*known);
}

// Takes the path by value because it is used after the suspension, when the caller's string may be
// gone.
QCoro::Task<> SpPhotoGridView::_readRawPreview(QString path) {
  const QPointer<SpPhotoGridView> self(this);
  QImage preview;
  try {
    auto extracting = _extractRawPreview(path);
    const QByteArray bytes = co_await extracting;
    preview = QImage::fromData(bytes);
    // Only scales down: 6000 px becomes 1200, while 800 stays. Undecodable bytes give a null image
    // of width 0, which passes through as a failure.
    if (preview.width() > kThumbnailDecodeWidth) {
      preview = preview.scaledToWidth(kThumbnailDecodeWidth, Qt::SmoothTransformation);
    }
  } catch (const std::exception&) {
    preview = QImage();  // the placeholder
  }
  // The view may have been destroyed during the wait, so no member is touched between the co_await
  // and this check.
  if (!self) co_return;
  _rawPending.remove(path);
  _rawPreviews.insert(path, preview);
  viewport()->update();
  // RAW previews do not come through imageReady, so an open card is filled here.
  if (_preview.isVisible() && path == _previewedPath && !preview.isNull()) _preview.setImage(preview);
}
