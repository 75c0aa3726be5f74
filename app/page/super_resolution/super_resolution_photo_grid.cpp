/*
 * Shows photos as square cells in a fixed number of columns. setPhotos() matches the cells, keyed
 * by path, to the new list and reuses those that remain; heightForWidth() then tells the layout
 * the height needed, and placeCells() positions the cells by the same measure.
 */
#include "page/super_resolution/super_resolution_photo_grid.h"

#include <algorithm>

#include "page/component/model_download/single_model_photo_cell.h"

SuperResolutionPhotoGrid::SuperResolutionPhotoGrid(std::function<void(const QString& path)> onRemove, QWidget* parent)
    : QWidget(parent), _onRemove(std::move(onRemove)) {
  setObjectName(QStringLiteral("photoGrid"));
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Without this flag the layout would not ask heightForWidth().
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void SuperResolutionPhotoGrid::setPhotos(const QStringList& photos, bool removable) {
  for (auto it = _cells.begin(); it != _cells.end();) {
    if (!photos.contains(it.key())) {
      // Deferred, because a removal can start in the cell itself and return here through the
      // page's _remove() and _redraw().
      if (it.value()) it.value()->deleteLater();
      it = _cells.erase(it);
    } else {
      ++it;
    }
  }
  for (const QString& path : photos) {
    if (_cells.contains(path)) continue;
    auto* cell = new SingleModelPhotoCell(
        path, SingleModelPhotoCellOptions{.decodeWidth = kDecodeWidth, .hoverScale = kHoverScale, .onRemove = _onRemove, .onClick = {}},
        this);
    // A child added to a parent that is already visible stays hidden until shown.
    cell->show();
    _cells.insert(path, cell);
  }
  for (const auto& cell : std::as_const(_cells)) {
    if (cell) cell->setRemovable(removable);
  }
  // Set before the two calls below, which both depend on it.
  _order = photos;
  updateGeometry();
  placeCells();
}

QList<SingleModelPhotoCell*> SuperResolutionPhotoGrid::cells() const {
  QList<SingleModelPhotoCell*> inOrder;
  for (const QString& path : _order) {
    if (SingleModelPhotoCell* cell = _cells.value(path)) inOrder.append(cell);
  }
  return inOrder;
}

// The lower bound of 1 keeps the side positive when the width is smaller than the gaps.
int SuperResolutionPhotoGrid::cellSide(int width) const {
  return std::max(1, (width - (kColumns - 1) * kSpacing) / kColumns);
}

// Rounds the rows up: in 4 columns, 9 photos would need (9 + 3) / 4 = 3. Zero rows are handled
// apart, as the gap term would be negative.
int SuperResolutionPhotoGrid::heightForWidth(int width) const {
  const int rows = (static_cast<int>(_order.size()) + kColumns - 1) / kColumns;
  return rows == 0 ? 0 : rows * cellSide(width) + (rows - 1) * kSpacing;
}

QSize SuperResolutionPhotoGrid::sizeHint() const { return {800, heightForWidth(800)}; }

void SuperResolutionPhotoGrid::resizeEvent(QResizeEvent*) { placeCells(); }

void SuperResolutionPhotoGrid::placeCells() {
  const int side = cellSide(width());
  int index = 0;
  for (SingleModelPhotoCell* cell : cells()) {
    const int row = index / kColumns;
    const int column = index % kColumns;
    cell->setGeometry(column * (side + kSpacing), row * (side + kSpacing), side, side);
    ++index;
  }
}
