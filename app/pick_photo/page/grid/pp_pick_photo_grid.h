// The pick page's photo grid, virtualised: its placement comes from PpPickGridLayout and is made anew only
// when the grid's identity key changes; cells exist only for the photos whose place meets the scrolled view
// (with a little more above and below), and each is keyed by its photo's path, so that a photo keeps its
// cell, and what the cell has loaded, when the list is re-ordered.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app_export.h"
#include "pick_photo/data/local_photo.h"
#include "pick_photo/page/grid/pp_pick_grid_layout.h"

class APP_EXPORT PpPickPhotoGrid : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr int kOverscan = 200;  // pixels of cells kept built beyond each edge of the view
  static constexpr QColor kGround{0x10, 0x10, 0x12};  // under the cells

  // Builds the cell of the photo at its place in the shown list; the grid sizes and places it.
  using MakeCell = std::function<std::unique_ptr<QWidget>(const LocalPhoto& photo, int index, QSizeF size)>;
  // Brings a built cell up to date with its photo as the list holds it now.
  using UpdateCell = std::function<void(QWidget& cell, const LocalPhoto& photo, int index, QSizeF size)>;

  struct Input {
    std::vector<LocalPhoto> photos;  // the shown list, in order
    PpPickGridGeometry geometry;
    int listLayout = 0;  // 0 masonry, 1 square
    QString identityKey;
  };

  PpPickPhotoGrid(MakeCell makeCell, UpdateCell updateCell, QWidget* parent = nullptr);
  ~PpPickPhotoGrid() override;

  // Takes the shown list; lays the grid out anew under a new identity key or a new geometry.
  void setInput(Input input);
  const std::optional<PpPickGridLayout>& layout() const { return _layout; }
  const PpPickGridGeometry& geometry() const { return _input.geometry; }
  // The built cell of the photo at the path; none while its place is out of view.
  QWidget* cellFor(const QString& path) const;
  int builtCellCount() const { return static_cast<int>(_cells.size()); }
  int layoutCount() const { return _layouts; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  // All: the shown list is new, so every kept cell is brought up to date; NewOnly: only cells coming into view
  // are made, the others keep what they show and move.
  enum class CellRefresh { All, NewOnly };

  void _updateScrollRange();
  void _placeCells(CellRefresh refresh);

  MakeCell _makeCell;
  UpdateCell _updateCell;
  Input _input;
  std::optional<PpPickGridLayout> _layout;
  std::unordered_map<QString, std::unique_ptr<QWidget>> _cells;  // by photo path; placed in the viewport
  int _layouts = 0;
};
