/*
 * Lays photos out in square cells, paints them, and turns pointer and key input into selection
 * changes, previews, menus and drags. The grid keeps no selection of its own: the row hooks ask or
 * change the shared controller, and the delegate reads the result back through its probes when it
 * paints. The tile size flows one way, from _relayout to the delegate's side and from there to
 * sizeHint. The controller can be absent, and the selection hooks then report nothing selected or
 * do nothing.
 */
#include "face_cluster/page/view/clustered_photo_grid.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>

#include <cmath>

#include "face_cluster/page/view/clustered_photo_actions.h"
#include "page/component/common/decoded_image_cache.h"
#include "face_cluster/page/view/fc_uncluster_tiles.h"
#include "page/component/common/app_style.h"

namespace {

constexpr int kCorner = 4;

}  // namespace

// The model and the image cache are held by reference and must outlive the delegate. Contain keeps
// the whole photo visible, with transparent bands where its shape differs from the square.
FcClusteredPhotoDelegate::FcClusteredPhotoDelegate(const FcClusteredPhotoModel& model, DecodedImageCache& images,
                                                   Probes probes, QObject* parent)
    : QStyledItemDelegate(parent),
      _model(model),
      _images(images),
      _cells(images, ImageFit::Contain),
      _probes(std::move(probes)) {}

void FcClusteredPhotoDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const ImageModel* photo = _model.photoAt(index.row());
  if (photo == nullptr) return;
  const QRectF square = QRectF(squareOf(option.rect));
  // Each probe is tested before its call, since an empty std::function would throw.
  const bool selected = _probes.isSelected && _probes.isSelected(photo->id);
  const bool hovered = _probes.hoveredRow && _probes.hoveredRow() == index.row();
  // The photo whole, inside the frame's border.
  const QRectF inner = square.adjusted(2, 2, -2, -2);
  // A miss also starts the decode; imageReady later repaints the viewport, and this line then
  // finds the photo. The size is in logical pixels and the ratio scales it to the screen's.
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
  // The view draws its cells with one painter, so its state is put back at the end. The early
  // return above comes before this save and keeps the pair balanced.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath shape;
  shape.addRoundedRect(square, kCorner, kCorner);
  const QColor accent = QColor::fromRgba(kFcSelectionGreen);
  // The fill shows through the transparent bands that Contain leaves beside the photo.
  painter->fillPath(shape, selected ? app_style::withOpacity(accent, 0.2) : app_style::withOpacity(Qt::white, 0.05));
  painter->drawImage(inner, *image);
  if (selected || hovered) {
    painter->setPen(QPen(selected ? accent : app_style::withOpacity(Qt::white, 0.5), 2));
    painter->setBrush(Qt::NoBrush);
    // A pen 2 wide, centred 1 inside the edge, covers just the strip of 2 that inner leaves free,
    // so the frame does not hide any of the photo.
    painter->drawRoundedRect(square.adjusted(1, 1, -1, -1), kCorner, kCorner);
  }
  painter->restore();
}

QSize FcClusteredPhotoDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return {_side + kGap, _side + kGap};
}

// The delegate keeps references to _model and to the scope's images, so _scope and _model must
// stay declared before it. The probes look the controller up at each call.
FcClusteredPhotoGrid::FcClusteredPhotoGrid(std::shared_ptr<const FcClusteredViewScope> scope, std::shared_ptr<AppClock> clock,
                                           QWidget* parent)
    : PhotoGridBase({.clock = std::move(clock), .previewDelayMs = kFcHoverPreviewDelayMs, .menuOptions = fcMenuFlyoutOptions()},
                    parent),
      _scope(std::move(scope)),
      _delegate(_model, *_scope->images,
                FcClusteredPhotoDelegate::Probes{
                    .isSelected = [this](std::int64_t id) { return _scope->controller && _scope->controller->isImageSelected(id); },
                    .hoveredRow = [this] { return hoveredRow(); },
                    .imageOpacity = {},
                }),
      _preview(*_scope->images, _scope->loadFaces) {
  setViewMode(QListView::ListMode);
  fcSetUpPhotoGridView(*this, _model, _delegate);
  // The gap is part of each cell, so spacing from the view would be added on top of it.
  setSpacing(0);
  // The last column's cell carries a gap of its own, so the right margin is that much smaller.
  setViewportMargins(kSideMargin, 0, kSideMargin - FcClusteredPhotoDelegate::kGap, 0);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  connect(_scope->images, &DecodedImageCache::imageReady, viewport(), qOverload<>(&QWidget::update));
}

FcClusteredPhotoGrid::~FcClusteredPhotoGrid() = default;

// Rounds the division by 205 up: 800 gives (800 + 204) / 205 = 4 columns and 821 gives 5. A zero
// or negative width still gives 1.
int FcClusteredPhotoGrid::columnsForWidth(int availableWidth) {
  const int step = kMaxSide + FcClusteredPhotoDelegate::kGap;
  return std::max(1, (std::max(availableWidth, 0) + step - 1) / step);
}

// For 800, 4 columns with 3 gaps of 5 leave 785, and 785 / 4 gives a side of 196 with the
// remainder dropped. The outer max keeps the side at 1 when the width is tiny or negative.
int FcClusteredPhotoGrid::sideForWidth(int availableWidth) {
  const int columns = columnsForWidth(availableWidth);
  const int gaps = (columns - 1) * FcClusteredPhotoDelegate::kGap;
  return std::max(1, (availableWidth - gaps) / columns);
}

void FcClusteredPhotoGrid::setImages(std::vector<ImageModel> images) {
  // Hover is known by row, so it is dropped before the rows come to mean other photos.
  forgetHover();
  _model.setImages(std::move(images));
}

QRect FcClusteredPhotoGrid::photoRect(int position) const { return tileRect(position); }

void FcClusteredPhotoGrid::_relayout() {
  // Room for the scroll bar is always kept, so its coming and going cannot resize the tiles back and forth.
  const int available = width() - 2 * kSideMargin - verticalScrollBar()->sizeHint().width();
  // With 800 available this gives 4 columns and a side of (799 - 15) / 4 = 196, so the cells take
  // 4 * 201 = 804 of a viewport that is 805 wide beside the scroll bar.
  const int columns = columnsForWidth(available);
  // The list wraps a row whose cells reach the viewport's last pixel column, so one pixel stays free.
  const int side = std::max(1, sideForWidth(available - 1));
  if (columns == _columns && side == _delegate.side()) return;
  _columns = columns;
  _delegate.setSide(side);
  // setSide merely stores the number, so the view has to be told to lay its cells out again.
  doItemsLayout();
}

void FcClusteredPhotoGrid::resizeEvent(QResizeEvent* event) {
  // Runs before the base handler, so that one already works with the new cell size.
  _relayout();
  PhotoGridBase::resizeEvent(event);
}

void FcClusteredPhotoGrid::showEvent(QShowEvent* event) {
  PhotoGridBase::showEvent(event);
  _relayout();
  // With the focus here, the select-all key works without a click first.
  setFocus(Qt::OtherFocusReason);
}

// Dereferences the controller and the photo unchecked, so hasPreview must hold for the row. Among
// unclassified photos no person id is passed.
void FcClusteredPhotoGrid::openPreview(int row) {
  const FcClusteredController& controller = *_scope->controller;
  const std::optional<std::int64_t> shown = controller.showUnclassified() ? std::nullopt : controller.lastSelectedClusterId();
  _preview.showPhoto(QCursor::pos(), *_model.photoAt(row), shown);
}

void FcClusteredPhotoGrid::clickRow(const RowClick& click) {
  const ImageModel* photo = _model.photoAt(click.row);
  if (photo == nullptr || !_scope->controller) return;
  _scope->controller->toggleSelection(photo->id, click.row, _model.images(), fcIsMultiSelectKey(click.modifiers),
                                      (click.modifiers & Qt::ShiftModifier) != 0);
}

bool FcClusteredPhotoGrid::isRowSelected(int row) const {
  const ImageModel* photo = _model.photoAt(row);
  return photo != nullptr && _scope->controller && _scope->controller->isImageSelected(photo->id);
}

// Counts the ids the controller holds, not rows of the model.
int FcClusteredPhotoGrid::selectedRowCount() const {
  return _scope->controller ? static_cast<int>(_scope->controller->selectedImageIds().size()) : 0;
}

void FcClusteredPhotoGrid::clearSelectedRows() {
  if (_scope->controller) _scope->controller->clearSelection();
}

void FcClusteredPhotoGrid::selectAllRows() {
  if (_scope->controller) _scope->controller->selectAllImages();
}

bool FcClusteredPhotoGrid::hasRowMenu(int row) const {
  return _model.photoAt(row) != nullptr && _scope->controller && isVisible();
}

std::vector<MenuEntry> FcClusteredPhotoGrid::rowMenu(int /*row*/) { return fcClusteredPhotoMenu(_scope, this); }

std::unique_ptr<QMimeData> FcClusteredPhotoGrid::prepareDrag(int position) {
  const ImageModel* photo = _model.photoAt(position);
  if (photo == nullptr || !_scope->controller) return nullptr;
  FcClusteredController& controller = *_scope->controller;
  // The selection has to change before the ids are read below. With 4 and 7 selected, dragging 7
  // carries both, while dragging 9 carries 9 alone.
  if (!controller.isImageSelected(photo->id)) controller.toggleSelection(photo->id, position, _model.images(), false);
  return fcPhotoIdsMimeData(controller.selectedImageIds().values());
}

QPixmap FcClusteredPhotoGrid::dragCard(int count) {
  QPixmap card(60, 60);
  // A new pixmap has undefined content; clearing it also leaves the rounded corners see-through.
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

void FcClusteredPhotoGrid::dragRow(int row) {
  std::unique_ptr<QMimeData> mime = prepareDrag(row);
  if (!mime) return;
  // Counted from the finished data, so the number on the card matches what a drop delivers.
  const int count = static_cast<int>(fcPhotoIdsFromMime(mime.get()).size());
  auto* drag = new QDrag(this);  // Qt owns a drag once it runs
  drag->setMimeData(mime.release());
  drag->setPixmap(dragCard(count));
  // Centres the card on the pointer sideways and keeps 50 of its 60 pixels above it.
  drag->setHotSpot(QPoint(30, 50));
  drag->exec(Qt::MoveAction);
}

void FcClusteredPhotoGrid::keyPressEvent(QKeyEvent* event) {
  if (isSelectAllKey(*event)) {
    PhotoGridBase::keyPressEvent(event);
  } else {
    // An ignored event goes on to the parent widget. The list view's own keys, such as the arrows,
    // get no handling here.
    event->ignore();
  }
}
