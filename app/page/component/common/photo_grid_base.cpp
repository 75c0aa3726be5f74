/*
 * Turns raw pointer, key and scroll events on a list view into hover, preview, click, menu and
 * drag calls that a subclass implements. A press records the row and position, and the move or
 * release that follows decides between a drag, a click and nothing. Every change of the hovered
 * row goes through one setter, which closes the old preview before it starts the timer for the
 * next. Row -1 stands for no tile throughout.
 */
#include "page/component/common/photo_grid_base.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>

#include <utility>

PhotoGridBase::PhotoGridBase(Setup setup, QWidget* parent) : QListView(parent), _setup(std::move(setup)) {
  setMouseTracking(true);  // the hover look and the preview follow the pointer without a button down
}

PhotoGridBase::~PhotoGridBase() = default;

int PhotoGridBase::rowAt(QPoint viewportPos) const {
  // indexAt answers for the whole cell, so a point in the gap around a tile still finds an index
  // and needs the second test.
  const QModelIndex index = indexAt(viewportPos);
  if (!index.isValid() || !tileOfCell(visualRect(index)).contains(viewportPos)) return -1;
  return index.row();
}

QRect PhotoGridBase::tileRect(int row) const {
  return model() == nullptr ? QRect() : tileOfCell(visualRect(model()->index(row, 0)));
}

bool PhotoGridBase::isSelectAllKey(const QKeyEvent& event) const { return event.matches(QKeySequence::SelectAll); }

void PhotoGridBase::_setHoveredRow(int row) {
  if (row == _hoveredRow) return;
  _hoveredRow = row;
  hidePreview();
  // The row can be -1 here and in the hasPreview call below, so overrides of both must accept it.
  hoveredRowChanged(row);
  viewport()->update();
  if (!hasPreview(row)) return;
  _hoverTimer = _setup.clock->singleShot(_setup.previewDelayMs, [this, row] { _showPreview(row); });
}

void PhotoGridBase::_showPreview(int row) {
  // Checked again when the timer fires, as the row may have lost its preview during the delay.
  if (row != _hoveredRow || !hasPreview(row)) return;
  _previewedRow = row;
  openPreview(row);
}

void PhotoGridBase::hidePreview() {
  _hoverTimer.reset();
  _previewedRow.reset();
  closePreview();
}

// The base handler is not called, so QListView's own selection and drag handling does not start
// from this press.
void PhotoGridBase::mousePressEvent(QMouseEvent* event) {
  hidePreview();
  const QPoint pos = event->position().toPoint();
  _pressedRow = rowAt(pos);
  _pressPos = pos;
  if (_pressedRow < 0 && event->button() == Qt::LeftButton) _countAtPress = selectedRowCount();
  setFocus(Qt::MouseFocusReason);
  event->accept();
}

// Qt sends the second press of a double click as this event. Without recording it as a press, the
// release after it would match no row and the second click would be lost.
void PhotoGridBase::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void PhotoGridBase::mouseReleaseEvent(QMouseEvent* event) {
  const int row = rowAt(event->position().toPoint());
  const int pressed = std::exchange(_pressedRow, -1);
  event->accept();
  if (row != pressed) return;  // not a click: a drag, or the pointer left the tile it went down on
  const RowClick click{row, event->modifiers(), event->globalPosition().toPoint()};
  if (event->button() == Qt::LeftButton) {
    if (row < 0) {
      _clickBackground();
      return;
    }
    clickRow(click);
    viewport()->update();
  } else if (event->button() == Qt::RightButton && row >= 0) {
    _openRowMenu(click);
  }
}

void PhotoGridBase::_clickBackground() {
  setFocus(Qt::MouseFocusReason);
  // After the click has been handled everywhere: a selection that click changed is never undone.
  QMetaObject::invokeMethod(
      this,
      [this, countAtPress = _countAtPress] {
        // If 3 rows were selected at the press and 3 still are, the selection is cleared; if the
        // click led to 5 or to none, it is left as it is.
        const int selected = selectedRowCount();
        if (selected != 0 && selected == countAtPress) clearSelectedRows();
      },
      Qt::QueuedConnection);
}

void PhotoGridBase::_openRowMenu(const RowClick& click) {
  if (!hasRowMenu(click.row)) return;
  // A right click inside the selection keeps all of it, so the menu opens with several rows still
  // selected.
  if (!isRowSelected(click.row)) selectRowForMenu(click);
  viewport()->update();
  _flyout.showMenu(this, click.globalPos, rowMenu(click.row), _setup.menuOptions);
}

void PhotoGridBase::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if ((event->buttons() & Qt::LeftButton) && _pressedRow >= 0 && canDragRow(_pressedRow) &&
      (pos - _pressPos).manhattanLength() >= QApplication::startDragDistance()) {
    // Taking the pressed row starts the drag once per press, and a later release on the tile no
    // longer counts as a click.
    const int row = std::exchange(_pressedRow, -1);
    hidePreview();
    dragRow(row);
    return;
  }
  _setHoveredRow(rowAt(pos));
}

void PhotoGridBase::leaveEvent(QEvent* event) {
  QListView::leaveEvent(event);
  _setHoveredRow(-1);
}

void PhotoGridBase::keyPressEvent(QKeyEvent* event) {
  if (!isSelectAllKey(*event)) {
    QListView::keyPressEvent(event);
    return;
  }
  selectAllRows();
  viewport()->update();
  event->accept();
}

void PhotoGridBase::hideEvent(QHideEvent* event) {
  hidePreview();
  QListView::hideEvent(event);
}

void PhotoGridBase::scrollContentsBy(int dx, int dy) {
  // The base class moves the contents first; the row lookup below needs the new positions.
  QListView::scrollContentsBy(dx, dy);
  if (!_setup.followPointerOnScroll) return;
  // The tiles moved under a resting pointer: the one under it now is the hovered one.
  const QPoint pointer = viewport()->mapFromGlobal(QCursor::pos());
  _setHoveredRow(viewport()->rect().contains(pointer) ? rowAt(pointer) : -1);
}
