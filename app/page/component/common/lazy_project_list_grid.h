// The responsive grid of project cards: as many columns as fit, cards that keep their proportions, cards
// built only near the visible area, and a change of column count shown from the next frame on, as a
// fresh grid.
#pragma once

#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app_export.h"
#include "page/component/common/project_grid_layout.h"

class QScrollArea;

class APP_EXPORT LazyProjectListGrid : public QWidget {
  Q_OBJECT

 public:
  // Builds one card for its cell's actual size.
  using ItemBuilder = std::function<std::unique_ptr<QWidget>(int index, QSizeF cellSize)>;

  // `itemHeight`: the height of a card that is 200 wide.
  LazyProjectListGrid(int itemCount, double itemHeight, ItemBuilder itemBuilder, QWidget* parent = nullptr);

  void setItemCount(int itemCount);
  int itemCount() const { return _itemCount; }
  std::optional<ProjectGridLayout> currentLayout() const { return _scheduler.current(); }
  QString gridKey() const;
  double rowHeight() const { return _rowHeight; }
  // How far beyond the visible area cards are built.
  double buildAheadExtent() const { return 3 * _rowHeight; }
  // The indexes of the cards built now, in order, and one of them.
  std::vector<int> builtIndexes() const;
  QWidget* card(int index) const;
  QScrollArea* scrollArea() const { return _scroll; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void measure();
  void flushPending();
  void rebuildFresh();
  void placeCards();
  QSizeF cellSize() const;

  int _itemCount;
  double _itemHeight;
  ItemBuilder _itemBuilder;
  ProjectGridLayoutScheduler _scheduler;
  double _rowHeight;
  bool _flushQueued = false;
  QSizeF _builtCellSize;
  QScrollArea* _scroll = nullptr;
  QWidget* _content = nullptr;
  std::map<int, std::unique_ptr<QWidget>> _cards;  // children of _content, released before it
};
