#include "photo_tools/page/pt_exif_table_view.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// A cell text's margins (setTextMargins below), the line edit's own inner margin and its cursor.
constexpr int kCellTextPadding = 2 * 4 + 2 * 2 + 4;
constexpr int kTextColumns = 2;
constexpr int kNarrowestColumn = 96;
// The largest share of the view each text column may take.
constexpr double kColumnShares[kTextColumns] = {0.4, 0.3};

// The row's tint and line come from the view; the text is a read-only, frameless line edit over the cell, which
// selects with the mouse and keys and offers the standard copy menu (a selectable label has no menu in Qt 6.4).
class PtExifCellDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    auto* text = new QLineEdit(parent);
    text->setReadOnly(true);
    text->setFrame(false);
    text->setTextMargins(4, 0, 4, 0);
    if (const QVariant font = index.data(Qt::FontRole); font.isValid()) text->setFont(font.value<QFont>());
    text->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    return text;
  }

  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* text = static_cast<QLineEdit*>(editor);
    text->setText(index.data(Qt::DisplayRole).toString());
    text->setCursorPosition(0);  // a long value shows its start
  }

  void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem ground = option;
    initStyleOption(&ground, index);
    ground.text.clear();
    ground.state &= ~QStyle::State_HasFocus;
    const QWidget* view = option.widget;
    QStyle* style = view ? view->style() : nullptr;
    if (style) style->drawControl(QStyle::CE_ItemViewItem, &ground, painter, view);
  }

  // Keys and focus changes stay with the text and its window: Escape closes the dialog, not a cell.
  bool eventFilter(QObject*, QEvent*) override { return false; }
};

}  // namespace

PtExifTableView::PtExifTableView(QWidget* parent) : QTableView(parent) {
  setItemDelegate(new PtExifCellDelegate(this));
  setSelectionMode(QAbstractItemView::NoSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFocusPolicy(Qt::NoFocus);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { buildRowsInView(); });
}

QLineEdit* PtExifTableView::cellText(int row, int column) const {
  if (!model() || row < _firstBuilt || row > _lastBuilt) return nullptr;
  return qobject_cast<QLineEdit*>(indexWidget(model()->index(row, column)));
}

void PtExifTableView::reset() {
  QTableView::reset();  // releases every cell text
  _firstBuilt = 0;
  _lastBuilt = -1;
  fitTextColumns();
  // The row header learns of the reset after the view; the rows in view are known from the next turn on.
  QMetaObject::invokeMethod(this, &PtExifTableView::buildRowsInView, Qt::QueuedConnection);
}

void PtExifTableView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  fitTextColumns();
  buildRowsInView();
}

void PtExifTableView::setRowsBuilt(int row, int last, bool built) {
  for (; row <= last; ++row)
    for (int column = 0; column < model()->columnCount(); ++column) {
      const QModelIndex index = model()->index(row, column);
      if (built) {
        openPersistentEditor(index);
        // The view selects the whole text of a line edit it opens; a cell shows its text plainly, from its start.
        if (auto* text = qobject_cast<QLineEdit*>(indexWidget(index))) {
          text->deselect();
          text->setCursorPosition(0);
        }
      } else {
        closePersistentEditor(index);
      }
    }
}

// Called after each scroll, resize and model reset: texts for the rows now in view, none for the others.
void PtExifTableView::buildRowsInView() {
  if (!model()) return;
  const int rows = model()->rowCount();
  int first = rowAt(0);
  int last = rowAt(viewport()->height() - 1);
  if (first < 0) first = 0;
  if (last < 0 || last >= rows) last = rows - 1;
  const int oldFirst = _firstBuilt;
  const int oldLast = std::min(_lastBuilt, rows - 1);
  if (oldLast >= oldFirst) {
    setRowsBuilt(oldFirst, std::min(oldLast, first - 1), false);
    setRowsBuilt(std::max(oldFirst, last + 1), oldLast, false);
  }
  _firstBuilt = first;
  _lastBuilt = last;
  for (int row = first; row <= last; ++row)
    if (row < oldFirst || row > oldLast) setRowsBuilt(row, row, true);
}

void PtExifTableView::fitTextColumns() {
  if (!model() || model()->columnCount() <= kTextColumns) return;
  const int room = viewport()->width();
  for (int column = 0; column < kTextColumns; ++column) {
    int widest = 0;
    for (int row = 0; row < model()->rowCount(); ++row) {
      const QModelIndex index = model()->index(row, column);
      const QVariant own = index.data(Qt::FontRole);
      const QFont font = own.isValid() ? own.value<QFont>().resolve(this->font()) : this->font();
      widest = std::max(widest, QFontMetrics(font).horizontalAdvance(index.data(Qt::DisplayRole).toString()));
    }
    const int share = std::max(kNarrowestColumn, static_cast<int>(room * kColumnShares[column]));
    setColumnWidth(column, std::clamp(widest + kCellTextPadding, kNarrowestColumn, share));
  }
}
