// The EXIF viewer's table: every cell is selectable text with the standard copy menu. The cell texts are
// kept open only on the rows in view, so a long tag list builds its rows as they scroll in. The tag and description
// columns are as wide as their longest texts (each within its share of the view); the value column has the rest.
#pragma once

#include <QTableView>

#include "app_export.h"

class QLineEdit;

class APP_EXPORT PtExifTableView : public QTableView {
  Q_OBJECT

 public:
  explicit PtExifTableView(QWidget* parent = nullptr);

  // The text of a cell in view, or null for a cell out of view.
  QLineEdit* cellText(int row, int column) const;
  // How many rows have their texts built.
  int builtRows() const { return _lastBuilt < _firstBuilt ? 0 : _lastBuilt - _firstBuilt + 1; }

 public Q_SLOTS:
  void reset() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildRowsInView();
  void fitTextColumns();
  void setRowsBuilt(int row, int last, bool built);

  int _firstBuilt = 0;
  int _lastBuilt = -1;
};
