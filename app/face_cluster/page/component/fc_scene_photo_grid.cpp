/*
 * Shows the active group's photos as tiles and passes what the user does with them to the editor's
 * hooks. `PhotoGridBase` drives the row-level overrides, which turn a row into a photo id through
 * `_model`. Painting goes through the delegate, which asks the hooks for the selection on each
 * paint, so no copy of it can go stale here. The tile side follows the viewport width and is
 * shared by the layout and the delegate's size hint.
 */
#include "face_cluster/page/component/fc_scene_photo_grid.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>

#include "face_cluster/page/component/fc_scene_editor_rules.h"
#include "page/component/common/decoded_image_cache.h"
#include "face_cluster/page/view/fc_uncluster_tiles.h"

// Paints only the tiles on screen; only they ask for their photo to be decoded.
class FcScenePhotoGrid::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(FcScenePhotoGrid& grid) : _grid(grid) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const ImageModel* photo = _grid._model.photoAt(index.row());
    if (photo == nullptr) return;
    FcPhotoTileLook look;
    look.image = _grid._images.image(photo->path);
    // The failure is looked up only when there is no image, so the tile can tell a photo that
    // failed from one still pending.
    if (!look.image) look.failure = _grid._images.failure(photo->path);
    look.selected = _grid._hooks.isSelected && _grid._hooks.isSelected(photo->id);
    look.hovered = _grid.hoveredRow() == index.row();
    paintPhotoTile(*painter, QRectF(_grid.tileOfCell(option.rect)), look);
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {_grid._side + kSpacing, _grid._side + kSpacing};
  }

 private:
  FcScenePhotoGrid& _grid;
};

FcScenePhotoGrid::FcScenePhotoGrid(FcScenePhotoGridHooks hooks, DecodedImageCache& images,
                                   ImageWithFaceAnnotationsWidget::LoadFaces loadFaces, std::shared_ptr<AppClock> clock,
                                   QWidget* parent)
    : PhotoGridBase({.clock = std::move(clock),
                     .previewDelayMs = kFcHoverPreviewDelayMs,
                     .menuOptions = fcMenuFlyoutOptions(),
                     .followPointerOnScroll = false},
                    parent),
      _hooks(std::move(hooks)),
      _images(images),
      _preview(images, std::move(loadFaces)) {
  // The delegate must exist before the view is set up, as it is passed along by reference.
  _delegate = std::make_unique<Delegate>(*this);
  setViewMode(QListView::IconMode);
  fcSetUpPhotoGridView(*this, _model, *_delegate);
  setMovement(QListView::Static);
  // Each cell ends in a gap of 5, so the right margin is 15 - 5 = 10 and both sides look 15 wide.
  setViewportMargins(kSideMargin, 0, kSideMargin - kSpacing, 0);
  connect(&_images, &DecodedImageCache::imageReady, viewport(), qOverload<>(&QWidget::update));
}

// Defined here because the header only declares `Delegate`, and its `unique_ptr` needs the full
// type to delete it.
FcScenePhotoGrid::~FcScenePhotoGrid() = default;

void FcScenePhotoGrid::setImages(std::vector<ImageModel> images) {
  // Hover state refers to rows of the old list, so it is dropped before those rows come to mean
  // other photos.
  forgetHover();
  _model.setImages(std::move(images));
  verticalScrollBar()->setValue(0);
}

QRect FcScenePhotoGrid::photoRect(int position) const { return tileRect(position); }

void FcScenePhotoGrid::_relayout() {
  const int width = std::max(1, viewport()->width());
  // Rounds up to the fewest columns whose tiles need not exceed 200. At a width of 900, (900 +
  // 204) / 205 gives 5 columns and 900 / 5 - 5 = 175 a side; at 1025 there are still 5, of exactly
  // 200.
  const int columns = std::max(1, (width + kMaxCell + kSpacing - 1) / (kMaxCell + kSpacing));
  const int side = std::min(kMaxCell, width / columns - kSpacing);
  if (side == _side) return;
  // A viewport narrower than the gap would give a side of 0 or less, so 1 is the least.
  _side = std::max(1, side);
  setGridSize({_side + kSpacing, _side + kSpacing});
  doItemsLayout();
}

void FcScenePhotoGrid::resizeEvent(QResizeEvent* event) {
  PhotoGridBase::resizeEvent(event);
  _relayout();
}

QString FcScenePhotoGrid::dragBadgeText(int count) { return QString::number(count) + QStringLiteral("张"); }

QPixmap FcScenePhotoGrid::dragBadge(int count) {
  const qreal ratio = qApp->devicePixelRatio();
  // The pixmap is sized in device pixels, 120 x 120 at a ratio of 2, while the drawing below keeps
  // to 60 x 60 units.
  QPixmap badge(QSize(kBadgeSide, kBadgeSide) * ratio);
  badge.setDevicePixelRatio(ratio);
  badge.fill(Qt::transparent);
  QPainter painter(&badge);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(0.95);
  painter.setPen(QPen(QColor(0, 0, 0, 60), 1));
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(QRectF(0.5, 0.5, kBadgeSide - 1, kBadgeSide - 1), 8, 8);
  painter.setPen(QPen(QColor(0x33, 0x33, 0x33), 1.5));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(QRectF(20, 10, 20, 16), 2, 2);  // a small photo frame
  QFont font = painter.font();
  font.setPixelSize(13);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(QRectF(0, 30, kBadgeSide, 24), Qt::AlignCenter, dragBadgeText(count));
  return badge;
}

std::unique_ptr<QDrag> FcScenePhotoGrid::prepareDrag(int position) {
  const ImageModel* photo = _model.photoAt(position);
  if (photo == nullptr) return nullptr;
  // Copied because the hooks below may give the grid a new list, which would leave `photo`
  // dangling.
  const ImageModel dragged = *photo;
  // The payload is settled before the drag-start hook runs. Without a payload hook the drag
  // carries just the photo under the pointer.
  const std::vector<std::int64_t> payload = _hooks.dragPayload ? _hooks.dragPayload(dragged) : std::vector{dragged.id};
  if (_hooks.onDragStarted) _hooks.onDragStarted(dragged);
  auto drag = std::make_unique<QDrag>(this);
  auto data = std::make_unique<QMimeData>();
  data->setData(QString::fromLatin1(kFcSceneImageIdsMime), fcEncodeSceneImageIds(payload));
  drag->setMimeData(data.release());
  drag->setPixmap(dragBadge(static_cast<int>(payload.size())));
  drag->setHotSpot({30, 50});  // the badge sits 30 to the left of and 50 above the pointer
  return drag;
}

void FcScenePhotoGrid::dragRow(int row) {
  if (std::unique_ptr<QDrag> drag = prepareDrag(row)) {
    QDrag* raw = drag.release();  // the drag deletes itself once it ends
    // Blocks until the drag ends. The result is not read and no row is removed here.
    raw->exec(Qt::MoveAction);
  }
}

// The row must be one the model holds, since the photo is read without a null check; the same goes
// for the other row overrides below.
void FcScenePhotoGrid::clickRow(const RowClick& click) {
  if (_hooks.onTap) _hooks.onTap(_model.photoAt(click.row)->id, click.row, click.modifiers);
}

bool FcScenePhotoGrid::isRowSelected(int row) const {
  return _hooks.isSelected && _hooks.isSelected(_model.photoAt(row)->id);
}

void FcScenePhotoGrid::selectRowForMenu(const RowClick& click) {
  if (_hooks.onContextSelect) _hooks.onContextSelect(_model.photoAt(click.row)->id, click.row, click.modifiers);
}

void FcScenePhotoGrid::clearSelectedRows() {
  if (_hooks.onClearSelection) _hooks.onClearSelection();
}

void FcScenePhotoGrid::selectAllRows() {
  if (_hooks.onSelectAll) _hooks.onSelectAll();
}

void FcScenePhotoGrid::openPreview(int row) { _preview.showPhoto(QCursor::pos(), *_model.photoAt(row), std::nullopt); }
