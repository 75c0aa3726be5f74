/*
 * Shows the photos as a vertical strip of tiles and reports clicks and menu choices by row number
 * through the actions. ogpStripTileGeometry computes where each part of a tile lies, and tipAt and
 * thumbRect both measure by it. New tiles replace the model's whole list. Mouse movement feeds
 * _scheduleTip, which compares the tip under the pointer with the pending one and acts only on a
 * change.
 */
#include "optimal_group_photo/page/strip/ogp_photo_strip.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QToolTip>

#include <cmath>

#include "optimal_group_photo/preview/ogp_corner_badges.h"
#include "optimal_group_photo/page/strip/ogp_strip_tile_delegate.h"
#include "optimal_group_photo/page/strip/ogp_strip_tile_menu.h"
#include "page/component/common/decoded_image_cache.h"

namespace {

constexpr int kBadgeInset = 4;
constexpr int kBottomInset = 2;
constexpr int kInfoSide = 16;
constexpr int kBadgeHeight = 14;
constexpr int kBadgePadding = 4;
constexpr int kNameGap = 4;

QRect textBadge(const QString& text, const QRect& thumb, bool right) {
  const int width = QFontMetrics(ogpStripBadgeFont()).horizontalAdvance(text) + 2 * kBadgePadding;
  // QRect::bottom() is the last row inside, hence the + 1. A thumb on rows 0 to 99 puts the
  // badge's top at 99 + 1 - 2 - 14 = 84, so it covers rows 84 to 97 and leaves two free below.
  const int top = thumb.bottom() + 1 - kBottomInset - kBadgeHeight;
  const int left = right ? thumb.right() + 1 - kBottomInset - width : thumb.left() + kBottomInset;
  return {left, top, width, kBadgeHeight};
}

}  // namespace

OgpStripTileGeometry ogpStripTileGeometry(const QRect& cell, const OgpStripTile& tile) {
  OgpStripTileGeometry g;
  g.thumb = QRect(cell.left() + (cell.width() - kOgpStripThumbSide) / 2, cell.top(), kOgpStripThumbSide, kOgpStripThumbSide);
  const QSizeF stars = ogpStarCornerBadgeSize(tile.photo.starRating, kOgpStarBadgeDefaultIconSize);
  // A rating without stars leaves starBadge a null rectangle, which contains no point. Fractional
  // sizes are rounded up so that the stars are not clipped.
  if (!stars.isEmpty())
    g.starBadge = QRect(g.thumb.topLeft() + QPoint(kBadgeInset, kBadgeInset),
                        QSize(static_cast<int>(std::ceil(stars.width())), static_cast<int>(std::ceil(stars.height()))));
  const int marker = static_cast<int>(kOgpFaceCornerBadgeSide);
  g.editedMarker = QRect(g.thumb.right() + 1 - kBadgeInset - marker, g.thumb.top() + kBadgeInset, marker, marker);
  // This and the rectangles below are filled in whether or not the tile shows the mark, so a
  // caller has to check that separately, as tipAt does for this badge.
  g.primaryBadge = textBadge(QStringLiteral("最佳"), g.thumb, false);
  g.leastDefectBadge = textBadge(QStringLiteral("瑕疵最少"), g.thumb, true);
  g.infoMarker = QRect(g.thumb.left() + kBottomInset, g.thumb.bottom() + 1 - kBottomInset - kInfoSide, kInfoSide, kInfoSide);
  // Starts four pixels under the thumb and ends exactly at the cell's bottom: with the thumb's
  // bottom at 99 and the cell's at 129, the top is 104 and the height 26, which covers rows 104 to
  // 129.
  g.name = QRect(cell.left() + (cell.width() - kOgpStripNameWidth) / 2, g.thumb.bottom() + 1 + kNameGap, kOgpStripNameWidth,
                 cell.bottom() - g.thumb.bottom() - kNameGap);
  return g;
}

// The reset makes views drop their indexes; pointers obtained from tile() before it no longer hold
// either.
void OgpPhotoStripModel::setTiles(std::vector<OgpStripTile> tiles) {
  beginResetModel();
  _tiles = std::move(tiles);
  endResetModel();
}

// Null for a row outside the list, including the -1 of an invalid index, which the callers rely on
// instead of checking the range themselves. The pointer refers into _tiles and holds only until
// the next setTiles.
const OgpStripTile* OgpPhotoStripModel::tile(int row) const {
  return row >= 0 && row < static_cast<int>(_tiles.size()) ? &_tiles[static_cast<std::size_t>(row)] : nullptr;
}

int OgpPhotoStripModel::rowCount(const QModelIndex& parent) const {
  // A flat list: the rows hang under the invalid root index, and a tile has no children.
  return parent.isValid() ? 0 : static_cast<int>(_tiles.size());
}

QVariant OgpPhotoStripModel::data(const QModelIndex& index, int role) const {
  const OgpStripTile* entry = tile(index.row());
  if (entry == nullptr) return {};
  if (role == Qt::DisplayRole) return ogpStripFileName(entry->photo.path);
  return {};
}

// The base is initialised first and gets a copy of clock; only afterwards is clock moved into
// _clock, which the tips use.
OgpPhotoStrip::OgpPhotoStrip(DecodedImageCache& images, OgpPhotoStripActions actions, std::shared_ptr<AppClock> clock,
                             QWidget* parent)
    : PhotoGridBase({.clock = clock, .previewDelayMs = 0, .menuOptions = {.barrierColor = QColor(0, 0, 0, 26)}}, parent),
      _images(images),
      _actions(std::move(actions)),
      _clock(std::move(clock)),
      _model(this) {
  setModel(&_model);
  setItemDelegate(new OgpStripTileDelegate(*this));
  setFlow(QListView::TopToBottom);
  setWrapping(false);
  // The view may measure one tile and apply its size to all, so the tiles must not differ in size.
  setUniformItemSizes(true);
  setSpacing(6);
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::NoSelection);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  setCursor(Qt::PointingHandCursor);
  // The signal does not lead to a single tile here; any image that becomes ready repaints the
  // whole viewport.
  connect(&_images, &DecodedImageCache::imageReady, viewport(), qOverload<>(&QWidget::update));
}

// Runs while the members still exist, so an open menu is closed before the strip it belongs to is
// taken apart.
OgpPhotoStrip::~OgpPhotoStrip() { flyout().dismissIfOpen(); }

void OgpPhotoStrip::setTiles(std::vector<OgpStripTile> tiles) {
  _model.setTiles(std::move(tiles));
  // The hovered row was a position in the old list and could now mean another photo.
  forgetHover();
}

void OgpPhotoStrip::clickRow(const RowClick& click) {
  if (_actions.onTap && _model.tile(click.row) != nullptr) _actions.onTap(click.row, click.modifiers);
}

std::vector<MenuEntry> OgpPhotoStrip::rowMenu(int row) {
  // Copies the action and the row, because the entries are used after rowMenu has returned. An
  // action that was not set makes its entry do nothing.
  const auto bind = [](const std::function<void(int)>& action, int row) -> std::function<void()> {
    return [action, row] { if (action) action(row); };
  };
  return ogpStripTileMenu({[action = _actions.onStarRating, row](int rating) { if (action) action(row, rating); },
                           bind(_actions.onAutoBest, row), bind(_actions.onReveal, row), bind(_actions.onDelete, row)});
}

std::optional<OgpPhotoStrip::Tip> OgpPhotoStrip::tipAt(QPoint viewportPos) const {
  const int row = rowAt(viewportPos);
  const OgpStripTile* tile = _model.tile(row);
  if (tile == nullptr) return std::nullopt;
  const OgpStripTileGeometry geometry = ogpStripTileGeometry(visualRect(_model.index(row, 0)), *tile);
  // The information mark lies over the "最佳" badge and takes the pointer first.
  if (geometry.infoMarker.contains(viewportPos)) return Tip{ogpStripImageInfo(*tile), kInfoTipDelayMs, kInfoTipShownMs};
  // The shown time of -1 leaves it to QToolTip to choose the duration from the text's length.
  if (ogpStripShowsPrimaryBadge(*tile) && geometry.primaryBadge.contains(viewportPos))
    return Tip{QStringLiteral("一键合成所选底图（最佳合照）"), kPrimaryTipDelayMs, -1};
  return std::nullopt;
}

QRect OgpPhotoStrip::thumbRect(int row) const {
  const OgpStripTile* tile = _model.tile(row);
  return tile == nullptr ? QRect() : ogpStripTileGeometry(visualRect(_model.index(row, 0)), *tile).thumb;
}

void OgpPhotoStrip::_scheduleTip(QPoint viewportPos) {
  const std::optional<Tip> tip = tipAt(viewportPos);
  const QString text = tip ? tip->text : QString();
  // Movement within the same mark ends here, so the delay runs from when the pointer entered it
  // and is not restarted by every move.
  if (text == _pendingTip) return;
  _pendingTip = text;
  _tipTimer.reset();
  if (!tip) {
    QToolTip::hideText();
    return;
  }
  // The position is the one at which the tip was scheduled, so it appears where the pointer
  // entered the mark, even if the pointer has since moved within it.
  _tipTimer = _clock->singleShot(tip->delayMs, [this, tip = *tip, viewportPos] {
    QToolTip::showText(viewport()->mapToGlobal(viewportPos), tip.text, viewport(), QRect(), tip.shownMs);
  });
}

void OgpPhotoStrip::mouseMoveEvent(QMouseEvent* event) {
  PhotoGridBase::mouseMoveEvent(event);
  _scheduleTip(event->position().toPoint());
}

void OgpPhotoStrip::leaveEvent(QEvent* event) {
  PhotoGridBase::leaveEvent(event);
  // A point outside the viewport lies on no tile, so this takes the path without a tip and hides
  // one that is showing.
  _scheduleTip(QPoint(-1, -1));
}
