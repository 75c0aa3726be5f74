/*
 * Shows the filtered photos as a grid of tiles and passes clicks and menus on to the page's hooks.
 * The rows are `_shown`, a list of indices into the page's photo list; the model only reports how
 * many there are, and the delegate reads the photo through the index. A resting tile is painted
 * from a cached finished picture, the hovered one from its thumbnail so that it can grow. The page
 * calls setShown() after changes to the photos, which also starts or stops the ring animation.
 */
#include "page/eye_detection/eye_detection_photo_grid.h"

#include <QAbstractListModel>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

#include "page/component/common/decoded_image_cache.h"
#include "page/eye_detection/eye_detection_tile_painter.h"

// Holds a reference to the grid's `_shown`, so that list may only change inside reset(), which
// tells the view before and after. Changing it elsewhere would leave the view with a wrong row
// count.
class EyeDetectionPhotoGrid::Model final : public QAbstractListModel {
 public:
  explicit Model(const QList<int>& shown) : _shown(shown) {}
  // A valid parent has no children: the list is flat.
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(_shown.size()); }
  // Empty for every role, since the delegate takes what it paints from the grid.
  QVariant data(const QModelIndex&, int) const override { return {}; }
  void reset(const std::function<void()>& change) {
    beginResetModel();
    change();
    endResetModel();
  }

 private:
  const QList<int>& _shown;
};

// Paints only the tiles on screen; only they ask for their thumbnail.
class EyeDetectionPhotoGrid::Delegate final : public QStyledItemDelegate {
 public:
  explicit Delegate(EyeDetectionPhotoGrid& grid) : QStyledItemDelegate(&grid), _grid(grid) {}

  // The photo list belongs to the page and may have become shorter than the indices in `_shown`
  // expect, so both the row and the photo index are checked before use.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int row = index.row();
    if (row < 0 || row >= _grid._shown.size()) return;
    const int photoIndex = _grid._shown[row];
    if (photoIndex < 0 || photoIndex >= int(_grid._photos.size())) return;
    const EyePhotoState& photo = _grid._photos[std::size_t(photoIndex)];
    const bool hovered = _grid.hoveredRow() == row;
    // The thumbnail and the prepared picture exclude each other: the hovered tile changes its
    // scale with each animation step, so a picture made for the resting size would not serve it.
    // Both pointers lead into the grid's caches and are meant for this call only.
    paintEyeTile(*painter, _grid.tileOfCell(option.rect),
                 EyeTileLook{
                     .photo = &photo,
                     .thumbnail = hovered ? _grid._thumbnail(photo.file) : nullptr,
                     .prepared = hovered ? nullptr : _grid._prepared(photo),
                     .scale = hovered ? _grid._hoverScale : 1.0,
                     .removable = hovered && _grid._removable,
                     .deleteHovered = hovered && _grid._deleteHovered,
                     .ringAngle = _grid._ringAngle,
                     .badge = &_grid._badge,
                 });
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    // The gap belongs to the cell, to the right of and below the tile; tileOfCell() takes it off
    // again. A tile 150 wide has a cell of 158.
    return {_grid._tileWidth + kGap, kTileHeight + kGap};
  }

 private:
  EyeDetectionPhotoGrid& _grid;
};

EyeDetectionPhotoGrid::EyeDetectionPhotoGrid(const EyePhotoList& photos, DecodedImageCache& images,
                                             EyeDetectionPhotoGridHooks hooks, std::shared_ptr<AppClock> clock,
                                             QWidget* parent)
    : PhotoGridBase(Setup{.clock = std::move(clock),
                          .previewDelayMs = 0,
                          .menuOptions = FlyoutOptions{.barrierColor = QColor(0, 0, 0, 26), .dismissWithEsc = true},
                          .followPointerOnScroll = true},
                    parent),
      _photos(photos),
      _images(images),
      _hooks(std::move(hooks)) {
  setObjectName(QStringLiteral("eyeDetectionGrid"));
  setViewMode(QListView::IconMode);
  setMovement(QListView::Static);
  setResizeMode(QListView::Adjust);
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::NoSelection);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  setMouseTracking(true);
  setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  viewport()->setAutoFillBackground(false);
  _badge = prepareEyeClosedBadge(devicePixelRatioF());
  _model = new Model(_shown);
  _model->setParent(this);
  setModel(_model);
  setItemDelegate(new Delegate(*this));
  _grow = new QVariantAnimation(this);
  _grow->setDuration(kHoverMs);
  // Only the hovered cell is repainted for each step of the growth.
  connect(_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    _hoverScale = value.toDouble();
    if (hoveredRow() >= 0) viewport()->update(visualRect(_model->index(hoveredRow())));
  });
  _spin = new QTimer(this);
  _spin->setInterval(40);
  // 18 degrees every 40 ms make a full turn in 20 steps, or 0.8 s. Only cells whose photo is being
  // detected are repainted.
  connect(_spin, &QTimer::timeout, this, [this] {
    _ringAngle = std::fmod(_ringAngle + 18, 360);
    for (int row = 0; row < _shown.size(); ++row)
      if (_photos[std::size_t(_shown[row])].status == EyeStatus::Detecting)
        viewport()->update(visualRect(_model->index(row)));
  });
  // The tile drawn from the earlier thumbnail is dropped first, so the next paint builds a new
  // one. The loop runs on after a match, because the same file can stand in several rows.
  connect(&_images, &DecodedImageCache::imageReady, this, [this](const QString& path) {
    _preparedTiles.remove(path);
    const QRect visible = viewport()->rect();
    for (int row = 0; row < _shown.size(); ++row) {
      if (_photos[std::size_t(_shown[row])].file != path) continue;
      const QRect cell = visualRect(_model->index(row));
      if (cell.intersects(visible)) viewport()->update(cell);
    }
  });
}

EyeDetectionPhotoGrid::~EyeDetectionPhotoGrid() = default;

// The model is reset only when the indices differ. With the same indices a photo's status or
// verdict may still have changed, so the ring timer and the repaint follow in either case.
void EyeDetectionPhotoGrid::setShown(QList<int> indices, bool removable) {
  const bool sameRows = indices == _shown;
  _removable = removable;
  if (!sameRows) {
    // The hovered row is a row number and would point at another photo after the reset.
    forgetHover();
    _model->reset([&] { _shown = std::move(indices); });
  }
  _followWork();
  viewport()->update();
}

QRect EyeDetectionPhotoGrid::tileOfPhoto(int photoIndex) const {
  // Takes an index into the photo list, not a row: with `_shown` 2, 5, 9 photo 5 is in row 1, and
  // photo 3 gives an empty rectangle.
  const int row = int(_shown.indexOf(photoIndex));
  if (row < 0) return {};
  return tileOfCell(visualRect(_model->index(row)));
}

void EyeDetectionPhotoGrid::doItemsLayout() {
  // The tile width must be set before the base class lays out, because the cells take it from the
  // size hint.
  _fitColumns();
  PhotoGridBase::doItemsLayout();
}

void EyeDetectionPhotoGrid::resizeEvent(QResizeEvent* event) {
  _fitColumns();
  PhotoGridBase::resizeEvent(event);
}

void EyeDetectionPhotoGrid::_fitColumns() {
  // The viewport is one pixel short of a whole row so that a row filling it exactly does not wrap.
  const int width = std::max(1, viewport()->width() - 1);
  // Rounding up gives the fewest columns whose tiles stay within kMaxTileWidth. The extra kGap
  // stands for the gap after the last tile. For a width of 780, 788 / 158 rounds up to 5 columns,
  // and 788 / 5 - 8 gives tiles 149 wide.
  _columns = std::max(1, int(std::ceil(double(width + kGap) / (kMaxTileWidth + kGap))));
  const int tileWidth = std::max(1, (width + kGap) / _columns - kGap);
  // The prepared pictures were drawn at the old width, and the cache key holds only the file.
  if (tileWidth != _tileWidth) _preparedTiles.clear();
  _tileWidth = tileWidth;
  // With an empty grid size the view places the cells by the delegate's size hint, which uses the
  // width just set.
  setGridSize({});
}

void EyeDetectionPhotoGrid::mouseMoveEvent(QMouseEvent* event) {
  PhotoGridBase::mouseMoveEvent(event);
  // Read after the base class has handled the move. The repaint below happens only when the
  // pointer enters or leaves the delete button.
  const int row = hoveredRow();
  const bool overDelete =
      row >= 0 && _removable && eyeTileDeleteRect(tileRect(row)).contains(event->position().toPoint());
  if (overDelete != _deleteHovered) {
    _deleteHovered = overDelete;
    viewport()->update(visualRect(_model->index(row)));
  }
}

void EyeDetectionPhotoGrid::hoveredRowChanged(int row) {
  _deleteHovered = false;
  // Stopped before the scale is reset, so the growth of the row just left cannot go on into the
  // new one. Without a hovered row the scale stays at 1.
  _grow->stop();
  _hoverScale = 1.0;
  if (row < 0) return;
  _grow->setStartValue(1.0);
  _grow->setEndValue(kHoverScale);
  _grow->start();
}

void EyeDetectionPhotoGrid::clickRow(const RowClick& click) {
  if (click.row < 0 || click.row >= _shown.size()) return;
  const int photoIndex = _shown[click.row];
  const QPoint at = viewport()->mapFromGlobal(click.globalPos);
  // The delete button lies on the tile, so it is tested before the click counts as opening the
  // photo. It ends the click even without a remove hook.
  if (_removable && eyeTileDeleteRect(tileRect(click.row)).contains(at)) {
    if (_hooks.remove) _hooks.remove(photoIndex);
    return;
  }
  // The hooks get the index in the photo list, not the row.
  if (_hooks.open) _hooks.open(photoIndex);
}

std::vector<MenuEntry> EyeDetectionPhotoGrid::rowMenu(int row) {
  if (!_hooks.menu || row < 0 || row >= _shown.size()) return {};
  return _hooks.menu(_shown[row]);
}

// The cached picture is used while its marks match the photo and its thumbnail is the current one.
// While the thumbnail is not at hand, a picture with matching marks still serves, so the tile does
// not go blank during a new decode. The pointer holds until the cache changes.
const QPixmap* EyeDetectionPhotoGrid::_prepared(const EyePhotoState& photo) const {
  // Asked on every paint, so the cache keeps the thumbnail in use and a file decoded again (rewritten, or
  // evicted and read back) replaces the picture drawn from its old thumbnail.
  const QImage* thumbnail = _thumbnail(photo.file);
  PreparedTile* ready = _preparedTiles.object(photo.file);
  // cacheKey() identifies the contents of a QImage, so a newly decoded image differs even under
  // the same path.
  if (ready && ready->marks.matches(photo) && (!thumbnail || thumbnail->cacheKey() == ready->thumbnailKey))
    return &ready->picture;
  if (!thumbnail) return nullptr;
  EyeTileMarks marks = EyeTileMarks::of(photo);
  const qreal pixelRatio = devicePixelRatioF();
  // The corners depend only on the pixel ratio, so the tiles share them until the window moves to
  // a screen with another ratio.
  if (_corners.pixelRatio != pixelRatio || _corners.side == 0) _corners = EyeTileCorners::of(pixelRatio);
  QPixmap picture = prepareEyeTile(*thumbnail, marks, QSize(_tileWidth, kTileHeight), pixelRatio, &_badge, &_corners);
  // The cache owns the new tile and evicts the least recently used ones beyond its limit of 400,
  // each insert counting as one.
  _preparedTiles.insert(photo.file, new PreparedTile{.picture = std::move(picture),
                                                     .marks = std::move(marks),
                                                     .thumbnailKey = thumbnail->cacheKey()});
  return &_preparedTiles.object(photo.file)->picture;
}

// Each successful call overwrites the one `_lastThumbnail`, so the returned pointer must be used
// before the next call.
const QImage* EyeDetectionPhotoGrid::_thumbnail(const QString& path) const {
  std::optional<QImage> image = _images.image(path, QSize(kDecodeWidth, 0));
  if (!image) return nullptr;
  _lastThumbnail = std::move(*image);
  return &_lastThumbnail;
}

void EyeDetectionPhotoGrid::_followWork() {
  // Looks at the whole photo list, not only the rows shown.
  const bool working = std::any_of(_photos.begin(), _photos.end(),
                                   [](const EyePhotoState& photo) { return photo.status == EyeStatus::Detecting; });
  // An active timer is left alone: starting it again would restart its interval, and frequent
  // redraws could then hold the ring still.
  if (working && !_spin->isActive()) _spin->start();
  if (!working) _spin->stop();
}
