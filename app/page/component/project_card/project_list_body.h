// The body of a tool's project pane, one of three: a progress ring while the list loads, the lazily built
// grid of the create card followed by one card per project, or, for an empty list, the dashed square that
// invites the first project above "点击创建项目".
#pragma once

#include <QSizeF>
#include <QStackedWidget>
#include <functional>
#include <memory>

#include "app_export.h"
#include "page/component/common/lazy_project_list_grid.h"

class ProgressRing;

struct ProjectListBodyOptions {
  double cardHeight = 0;  // of a card 200 wide
  int emptyTextPixelSize = 14;
  std::function<void()> onCreate;  // the create card and the dashed square
  // The card of the project at `projectIndex` of the list; null when there is none there.
  std::function<std::unique_ptr<QWidget>(int projectIndex, QSizeF cell)> buildProjectCard;
};

class APP_EXPORT ProjectListBody : public QStackedWidget {
  Q_OBJECT

 public:
  ProjectListBody(ProjectListBodyOptions options, int projectCount, QWidget* parent = nullptr);

  // Shows the ring, the empty state or the grid of `projectCount` projects.
  void showList(bool loading, int projectCount);

  ProgressRing* loadingRing() const { return _ring; }
  LazyProjectListGrid* grid() const { return _grid; }
  QWidget* emptyState() const { return _empty; }

 private:
  std::unique_ptr<QWidget> _buildCell(int index, QSizeF cell);

  ProjectListBodyOptions _options;
  QWidget* _ringPage = nullptr;
  ProgressRing* _ring = nullptr;
  LazyProjectListGrid* _grid = nullptr;
  QWidget* _empty = nullptr;
};
