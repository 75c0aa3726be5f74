// The person list of the clustered view (header with the count, the expand and sort buttons, then the
// person tiles and the 疑似分类, 未分类 and 添加人物 entries) and the suspected column (its header and the
// suspected tiles). Both follow the controller on every refresh and keep a tile per cluster id, so a name
// being edited survives a refresh.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "app_export.h"
#include "page/component/common/app_flyout_controller.h"
#include "face_cluster/page/component/cluster_item_widget.h"
#include "face_cluster/page/component/fc_clustered_view_scope.h"
#include "face_cluster/page/view/fc_tile_grid.h"

// An entry of the person list that is not a person: a circle with a glyph (and a count badge), its label,
// and the accent look while its mode is on.
class APP_EXPORT FcListEntryTile : public QWidget {
  Q_OBJECT

 public:
  using OnClick = std::function<void(Qt::KeyboardModifiers)>;
  FcListEntryTile(QString glyph, QString label, OnClick onClick, QWidget* parent = nullptr);

  void setHighlighted(bool highlighted);
  bool isHighlighted() const { return _highlighted; }
  // None: no badge.
  void setBadge(std::optional<std::int64_t> count);
  QString label() const { return _label; }
  QLabel* badge() const { return _badge; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString _glyph;
  QString _label;
  OnClick _onClick;
  bool _highlighted = false;
  bool _hovered = false;
  QLabel* _badge = nullptr;
};

class APP_EXPORT FcClusterListPanel : public QWidget {
  Q_OBJECT

 public:
  // `onCreatePerson`: the 添加人物 entry was clicked.
  FcClusterListPanel(std::shared_ptr<const FcClusteredViewScope> scope, std::function<void()> onCreatePerson,
                     QWidget* parent = nullptr);
  ~FcClusterListPanel() override;

  void refresh();

  QLabel* title() const { return _title; }
  QToolButton* expandButton() const { return _expand; }
  QToolButton* sortButton() const { return _sort; }
  AppFlyoutController& sortFlyout() { return _sortFlyout; }
  QScrollArea* scrollArea() const { return _scroll; }
  FcTileGrid* grid() const { return _grid; }
  // The person tile of this id; nullptr when it is not listed.
  ClusterItemWidget* tileOf(std::int64_t clusterId) const;
  FcListEntryTile* suspectedEntry() const { return _suspected; }
  FcListEntryTile* unclassifiedEntry() const { return _unclassified; }
  FcListEntryTile* createEntry() const { return _create; }
  // The menu shown by the sort button, for the sort chosen now.
  std::vector<MenuEntry> sortMenuEntries();

 private:
  void _openSortMenu();

  std::shared_ptr<const FcClusteredViewScope> _scope;
  QLabel* _title = nullptr;
  QToolButton* _expand = nullptr;
  QToolButton* _sort = nullptr;
  AppFlyoutController _sortFlyout;
  QScrollArea* _scroll = nullptr;
  FcTileGrid* _grid = nullptr;
  std::map<std::int64_t, QPointer<ClusterItemWidget>> _tiles;
  FcListEntryTile* _suspected = nullptr;
  FcListEntryTile* _unclassified = nullptr;
  FcListEntryTile* _create = nullptr;
};

class APP_EXPORT FcIsolatedListPanel : public QWidget {
  Q_OBJECT

 public:
  explicit FcIsolatedListPanel(std::shared_ptr<const FcClusteredViewScope> scope, QWidget* parent = nullptr);

  void refresh();

  QLabel* title() const { return _title; }
  FcTileGrid* grid() const { return _grid; }
  ClusterItemWidget* tileOf(std::int64_t clusterId) const;

 private:
  std::shared_ptr<const FcClusteredViewScope> _scope;
  QLabel* _title = nullptr;
  FcTileGrid* _grid = nullptr;
  std::map<std::int64_t, QPointer<ClusterItemWidget>> _tiles;
};
