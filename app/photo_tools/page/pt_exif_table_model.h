// The EXIF viewer's table: key, description and the value cut at 1200 characters, one row per tag; the
// view asks only for the rows it shows.
#pragma once

#include <QAbstractTableModel>

#include "photo_tools/data/pt_exif_text.h"

class PtExifTableModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  using QAbstractTableModel::QAbstractTableModel;

  void setEntries(PtExifEntries entries);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 private:
  PtExifEntries _entries;
};
