// The layout of the clustered view's person and suspected lists: tiles in rows, 15 from the left, right and
// bottom edges and none above, 15 between rows and 10 between columns, each tile as high as its width
// divided by the aspect. Columns are fixed, or as many as needed to keep tiles within a maximum width.
#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

#include "app_export.h"

class APP_EXPORT FcTileGrid : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMargin = 15;
  static constexpr int kRowGap = 15;
  static constexpr int kColumnGap = 10;

  struct Geometry {
    int fixedColumns = 2;  // used when maxTileWidth is 0
    int maxTileWidth = 0;
    double aspect = 0.72;  // width ÷ height
  };

  explicit FcTileGrid(QWidget* parent = nullptr);

  // The columns for the grid's width: the fixed number, or the smallest number not below the width ÷
  // (maximum tile width + the column gap).
  static int columnsFor(const Geometry& geometry, int width);

  void setGeometryRule(Geometry geometry);
  // The tiles in order; they become children of the grid. Tiles left out are not deleted here.
  void setTiles(std::vector<QWidget*> tiles);
  const std::vector<QPointer<QWidget>>& tiles() const { return _tiles; }
  int columns() const { return _columns; }
  QSize tileSize() const { return _tileSize; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QSize _tileSizeFor(int width, int columns) const;
  void _place();

  Geometry _geometry;
  std::vector<QPointer<QWidget>> _tiles;
  int _columns = 2;
  QSize _tileSize;
};
