/*
 * Serves the stored EXIF entries to the table view, working out each cell's text on request;
 * setEntries swaps the whole list inside a model reset, which makes the view drop its built cells
 * and build new ones.
 */
#include "photo_tools/page/pt_exif_table_model.h"

#include <QColor>
#include <QFont>

#include "photo_tools/data/exif_tag_zh.h"

void PtExifTableModel::setEntries(PtExifEntries entries) {
  beginResetModel();
  _entries = std::move(entries);
  endResetModel();
}

int PtExifTableModel::rowCount(const QModelIndex& parent) const {
  // Rows have no children, so a valid parent answers 0, as Qt expects of a table.
  return parent.isValid() ? 0 : static_cast<int>(_entries.size());
}

int PtExifTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant PtExifTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const auto& [key, value] = _entries.at(static_cast<std::size_t>(index.row()));
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
    switch (index.column()) {
      case 0: return key;
      case 1: return zhExifTagDescription(key);
      default: return ptTruncateExifValue(value, kPtExifTableValueLimit);
    }
  }
  // The view also reads this font to measure the column's width.
  if (role == Qt::FontRole && index.column() == 0) {
    QFont bold;
    bold.setBold(true);
    return bold;
  }
  return {};
}

QVariant PtExifTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case 0: return QStringLiteral("标签");
    case 1: return QStringLiteral("描述");
    default: return QStringLiteral("值");
  }
}
