/*
 * Shows a scrolling grid that holds widgets only for the cells near the visible area. A resize
 * measures the grid and offers the layout to the scheduler, which adopts it at once, leaves it
 * pending for a queued flush, or drops it. An adopted layout or a new item count starts the grid
 * afresh, while scrolling and viewport resizes only run placeCards, which creates, moves and
 * destroys cards. The cards are owned by the map from index to widget.
 */
#include "page/component/common/lazy_project_list_grid.h"

#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

LazyProjectListGrid::LazyProjectListGrid(int itemCount, double itemHeight, ItemBuilder itemBuilder, QWidget* parent)
    : QWidget(parent), _itemCount(itemCount), _itemHeight(itemHeight), _itemBuilder(std::move(itemBuilder)),
      _rowHeight(itemHeight) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  _scroll = new QScrollArea(this);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The content's size is set in placeCards from the number of rows, so the scroll area must not
  // stretch it.
  _scroll->setWidgetResizable(false);
  _content = new QWidget;
  _scroll->setWidget(_content);
  layout->addWidget(_scroll);
  connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &LazyProjectListGrid::placeCards);
  // The visible area settles after the grid's own resize (a hidden grid gets it on show).
  _scroll->viewport()->installEventFilter(this);
}

bool LazyProjectListGrid::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _scroll->viewport() && event->type() == QEvent::Resize) placeCards();
  return QWidget::eventFilter(watched, event);
}

QString LazyProjectListGrid::gridKey() const {
  return projectGridKey(_scheduler.current() ? _scheduler.current()->columns : 1, _itemCount);
}

std::vector<int> LazyProjectListGrid::builtIndexes() const {
  std::vector<int> indexes;
  for (const auto& entry : _cards) indexes.push_back(entry.first);
  return indexes;
}

QWidget* LazyProjectListGrid::card(int index) const {
  const auto found = _cards.find(index);
  return found == _cards.end() ? nullptr : found->second.get();
}

// The same count changes nothing and keeps the scroll position; another count returns to the top.
// Clearing the cards also drops those past a smaller count, which placeCards would never visit.
void LazyProjectListGrid::setItemCount(int itemCount) {
  if (itemCount == _itemCount) return;
  _itemCount = itemCount;
  rebuildFresh();
}

void LazyProjectListGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  measure();
}

void LazyProjectListGrid::measure() {
  const ProjectGridMeasure measured = measureProjectGrid(projectGridAvailableWidth(width()), _itemHeight);
  _rowHeight = measured.rowHeight;
  switch (_scheduler.offer(measured.layout)) {
    case ProjectGridLayoutScheduler::Offer::AdoptedNow:
      rebuildFresh();
      return;
    case ProjectGridLayoutScheduler::Offer::Pending:
      // Several resizes before the event loop runs again share one queued flush.
      if (!_flushQueued) {
        _flushQueued = true;
        QMetaObject::invokeMethod(this, &LazyProjectListGrid::flushPending, Qt::QueuedConnection);
      }
      break;
    case ProjectGridLayoutScheduler::Offer::Dropped:
      break;
  }
  // Even with the adopted layout unchanged, the new width changes the size of the cells.
  placeCards();
}

void LazyProjectListGrid::flushPending() {
  _flushQueued = false;
  if (_scheduler.flushPending()) rebuildFresh();
}

void LazyProjectListGrid::rebuildFresh() {
  // A new key is a new grid: its cards and scroll position start anew.
  _cards.clear();
  // Setting the value places the cards through valueChanged only if it was not 0 already, hence
  // the explicit call after it.
  _scroll->verticalScrollBar()->setValue(0);
  placeCards();
}

QSizeF LazyProjectListGrid::cellSize() const {
  const int columns = _scheduler.current() ? _scheduler.current()->columns : 1;
  const double aspect = _scheduler.current() ? _scheduler.current()->aspectRatio : ProjectGridMetrics::kMinItemWidth / _itemHeight;
  const double available = projectGridAvailableWidth(width());
  // The gaps lie between columns only, one fewer than the columns: 1000 wide in four columns with
  // gaps of 10 would give (1000 - 30) / 4 = 242.5.
  const double cellWidth = (available - (columns - 1) * ProjectGridMetrics::kSpacing) / columns;
  return {cellWidth, cellWidth / aspect};
}

void LazyProjectListGrid::placeCards() {
  using M = ProjectGridMetrics;
  const int columns = _scheduler.current() ? _scheduler.current()->columns : 1;
  const QSizeF cell = cellSize();
  // Cards are built for their cell's size: a new size builds them again.
  if (cell != _builtCellSize) {
    _cards.clear();
    _builtCellSize = cell;
  }
  // Rounded up for a partly filled last row: 10 items in 4 columns give 13 / 4 = 3 rows.
  const int rows = (_itemCount + columns - 1) / columns;
  const double contentHeight = rows > 0 ? rows * cell.height() + (rows - 1) * M::kSpacing + M::kPaddingBottom : 0;
  // Resized before the scroll value is read below, because a shorter content can shrink the bar's
  // range and pull the value down with it.
  _content->resize(std::max(0, _scroll->viewport()->width()), static_cast<int>(std::ceil(contentHeight)));

  // Three cell heights are kept on either side of the view: cells 200 high, scrolled to 1000 in a
  // view of 600, keep what touches 400 to 2200.
  const double top = _scroll->verticalScrollBar()->value() - 3 * cell.height();
  const double bottom = _scroll->verticalScrollBar()->value() + _scroll->viewport()->height() + 3 * cell.height();
  for (int index = 0; index < _itemCount; ++index) {
    const int row = index / columns;
    const QRectF box(M::kPaddingLeft + (index % columns) * (cell.width() + M::kSpacing),
                     row * (cell.height() + M::kSpacing), cell.width(), cell.height());
    const bool near = box.bottom() >= top && box.top() <= bottom;
    auto found = _cards.find(index);
    if (!near) {
      // Erasing destroys the widget at once with whatever state it holds; scrolling back builds a
      // new one.
      if (found != _cards.end()) _cards.erase(found);
      continue;
    }
    if (found == _cards.end()) {
      std::unique_ptr<QWidget> card = _itemBuilder(index, cell);
      // A builder that returns nothing leaves the cell empty and is asked again at the next
      // placement.
      if (!card) continue;
      // The parent is for display; the map still deletes the card, which then takes itself off the
      // parent's children, so it is not deleted twice.
      card->setParent(_content);
      card->show();
      found = _cards.emplace(index, std::move(card)).first;
    }
    // Each box is rounded from its exact position, so fractions of a pixel do not add up across
    // the grid.
    found->second->setGeometry(box.toRect());
  }
}
