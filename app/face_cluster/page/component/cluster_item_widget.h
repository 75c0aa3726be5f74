// The tiles of the clustered view's person list and suspected list: the cover face (a counted avatar for a
// person, a round one for a suspected cluster, an icon circle without a cover), the editable name, the
// selection look read from the controller, selection by click with the modifier keys, photos dropped from
// the photo grid, and the context menu with its confirmations.
#pragma once

#include <QPoint>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>

#include "app_export.h"
#include "face_cluster/data/fc_cluster_model.h"
#include "page/component/common/app_flyout_controller.h"
#include "face_cluster/page/component/fc_clustered_view_scope.h"

class EditableClusterNameWidget;
class FaceBoxAvatarWidget;
class QLabel;

class APP_EXPORT ClusterItemWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCollapsedCover = 60;
  static constexpr int kExpandedCover = 100;
  static constexpr int kNameFontSize = 12;

  // `position`: the person's place in the controller's clusters().
  ClusterItemWidget(std::shared_ptr<const FcClusteredViewScope> scope, ClusterModel cluster, int position,
                    QWidget* parent = nullptr);

  // The record and position after the list was rebuilt; the cover and name follow.
  void setCluster(ClusterModel cluster, int position);
  const ClusterModel& cluster() const { return _cluster; }
  int position() const { return _position; }

  bool isSelected() const;
  // The person whose photos are shown.
  bool isShown() const;
  bool isDropHovered() const { return _dropHovered; }
  // The tile's look, strongest first: a drag it takes over it, selected and shown, selected, hovered.
  enum class Look { dropTarget, shown, selected, hovered, plain };
  Look look() const;
  int coverSize() const;
  FaceBoxAvatarWidget* avatar() const { return _avatar; }
  // The icon circle of a tile without a cover face.
  QWidget* coverPlaceholder() const { return _placeholder; }
  QLabel* countBadge() const { return _badge; }
  EditableClusterNameWidget* nameLine() const { return _name; }
  AppFlyoutController& flyout() { return _flyout; }
  // Whether a drag with these photo ids would be taken.
  bool acceptsPhotos(const std::vector<std::int64_t>& imageIds) const;

 protected:
  // The isolated tile: round avatar without a count, position in isolatedClusters().
  ClusterItemWidget(std::shared_ptr<const FcClusteredViewScope> scope, ClusterModel cluster, int position, bool isolated,
                    QWidget* parent);

  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  FcClusterClick _click(Qt::KeyboardModifiers modifiers) const;
  QCoro::Task<> _secondaryClick(Qt::KeyboardModifiers modifiers, QPoint globalPos);
  void _showContextMenu(QPoint globalPos);
  std::vector<MenuEntry> _personMenu();
  std::vector<MenuEntry> _isolatedMenu();
  void _confirm(const QString& title, const QString& content, QCoro::Task<> (FcClusteredController::*operation)());
  void _rebuildCover();
  QCoro::Task<> _dropPhotos(std::vector<std::int64_t> imageIds);

  std::shared_ptr<const FcClusteredViewScope> _scope;
  ClusterModel _cluster;
  int _position;
  bool _isolated;
  bool _hovered = false;
  bool _dropHovered = false;
  QWidget* _coverBox = nullptr;
  FaceBoxAvatarWidget* _avatar = nullptr;
  QWidget* _placeholder = nullptr;
  QLabel* _badge = nullptr;
  EditableClusterNameWidget* _name = nullptr;
  AppFlyoutController _flyout;
};

class APP_EXPORT IsolatedClusterItemWidget : public ClusterItemWidget {
  Q_OBJECT

 public:
  // `position`: the cluster's place in the controller's isolatedClusters().
  IsolatedClusterItemWidget(std::shared_ptr<const FcClusteredViewScope> scope, ClusterModel cluster, int position,
                            QWidget* parent = nullptr);
};

// The confirmations of the suspected list's menu for `count` selected suspected clusters.
APP_EXPORT QString fcDeleteIsolatedText(int count);
APP_EXPORT QString fcConvertIsolatedText(int count);
