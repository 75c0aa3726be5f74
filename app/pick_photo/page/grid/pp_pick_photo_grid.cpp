#include "pick_photo/page/grid/pp_pick_photo_grid.h"

#include <QPainter>
#include <QScrollBar>

#include <cmath>

PpPickPhotoGrid::PpPickPhotoGrid(MakeCell makeCell, UpdateCell updateCell, QWidget* parent)
    : QAbstractScrollArea(parent), _makeCell(std::move(makeCell)), _updateCell(std::move(updateCell)) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  verticalScrollBar()->setSingleStep(40);
  viewport()->setAutoFillBackground(false);  // painted below
  // The ground covers the whole view: what lies under it (the page) is not painted again at each frame.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

void PpPickPhotoGrid::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), kGround);
}

PpPickPhotoGrid::~PpPickPhotoGrid() = default;

void PpPickPhotoGrid::setInput(Input input) {
  // A new width of the window or a change of the bottom margin moves every place under the same key.
  const PpPickGridGeometry& was = _input.geometry;
  const bool moved = input.geometry.columns != was.columns || input.geometry.cellWidth != was.cellWidth ||
                     input.geometry.bottomMargin != was.bottomMargin;
  const bool relayout = !_layout || input.identityKey != _input.identityKey || moved;
  _input = std::move(input);
  if (relayout) {
    if (_input.listLayout == 1) {
      _layout = PpPickGridLayout::square(_input.geometry, static_cast<int>(_input.photos.size()));
    } else {
      std::vector<QSize> sizes;
      sizes.reserve(_input.photos.size());
      for (const LocalPhoto& photo : _input.photos)
        sizes.emplace_back(static_cast<int>(std::lround(photo.width)), static_cast<int>(std::lround(photo.height)));
      _layout = PpPickGridLayout::masonry(_input.geometry, sizes);
    }
    ++_layouts;
  }
  _updateScrollRange();
  _placeCells(CellRefresh::All);
}

QWidget* PpPickPhotoGrid::cellFor(const QString& path) const {
  const auto found = _cells.find(path);
  return found == _cells.end() ? nullptr : found->second.get();
}

void PpPickPhotoGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  _updateScrollRange();
  _placeCells(CellRefresh::NewOnly);
}

// The list is the same while scrolling: the cells kept only move, and only those coming into view are made.
void PpPickPhotoGrid::scrollContentsBy(int, int) { _placeCells(CellRefresh::NewOnly); }

void PpPickPhotoGrid::_updateScrollRange() {
  const double content = _layout ? _layout->contentHeight() : 0;
  const int viewHeight = viewport()->height();
  verticalScrollBar()->setPageStep(viewHeight);
  verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(std::ceil(content)) - viewHeight));
}

void PpPickPhotoGrid::_placeCells(CellRefresh refresh) {
  if (!_layout) return;
  // The layout is of the shown list as it was laid out: a list shorter now (before its new key arrives)
  // shows only the places it still fills.
  const double top = verticalScrollBar()->value();
  std::vector<int> shown = _layout->cellsIn(top - kOverscan, top + viewport()->height() + kOverscan);
  std::erase_if(shown, [&](int index) { return index >= static_cast<int>(_input.photos.size()); });
  std::unordered_map<QString, std::unique_ptr<QWidget>> kept;
  for (int index : shown) {
    const LocalPhoto& photo = _input.photos[static_cast<std::size_t>(index)];
    const QRectF place = _layout->cells()[static_cast<std::size_t>(index)];
    std::unique_ptr<QWidget> cell;
    if (auto found = _cells.find(photo.path); found != _cells.end()) {
      cell = std::move(found->second);
      if (refresh == CellRefresh::All && _updateCell) _updateCell(*cell, photo, index, place.size());
    } else if (_makeCell) {
      cell = _makeCell(photo, index, place.size());
      if (!cell) continue;
      cell->setParent(viewport());
    } else {
      continue;
    }
    cell->setGeometry(place.translated(0, -top).toAlignedRect());
    cell->show();
    kept.insert_or_assign(photo.path, std::move(cell));
  }
  _cells = std::move(kept);  // the cells out of view now go with the old map
}
