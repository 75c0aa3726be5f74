// The scene list of the scene editor (200 wide): the heading with the number of groups, a two-column grid
// of group items (round cover, photo count, editable name) and the add item. An item reports clicks and
// right clicks with the keys held, and takes photos dropped on it when the editor accepts them. Items stay
// with their group while the list changes, so that a name being edited survives a reload.
#pragma once

#include <QFrame>
#include <QMap>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <vector>

#include "app_export.h"
#include "face_cluster/data/fc_scene_cluster.h"
#include "face_cluster/page/component/editable_scene_cluster_name_widget.h"

class EventBus;
class DecodedImageCache;
class QGridLayout;
class QLabel;

struct FcSceneListHooks {
  std::function<void(std::int64_t id, Qt::KeyboardModifiers modifiers)> onClick;
  std::function<void(std::int64_t id, Qt::KeyboardModifiers modifiers, QPoint globalPos)> onContextClick;
  std::function<bool(std::int64_t id, const std::vector<std::int64_t>& imageIds)> acceptsDrop;
  std::function<void(std::int64_t id, std::vector<std::int64_t> imageIds)> onDrop;
  std::function<void()> onCreate;
  EditableSceneClusterNameWidget::RenameHandler onRename;
};

class APP_EXPORT FcSceneListItem : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kCover = 60;

  FcSceneListItem(FcSceneClusterRow row, const FcSceneListHooks& hooks, EventBus& eventBus, DecodedImageCache& covers,
                  QWidget* parent = nullptr);

  void setRow(FcSceneClusterRow row);
  void setMarks(bool selected, bool active);
  const FcSceneClusterRow& row() const { return _row; }
  bool isSelectedMark() const { return _selected; }
  bool isActiveMark() const { return _active; }
  bool isDropHighlighted() const { return _dropHover; }
  EditableSceneClusterNameWidget* nameEditor() const { return _name; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QRectF _coverRect() const;

  FcSceneClusterRow _row;
  const FcSceneListHooks& _hooks;
  DecodedImageCache& _covers;
  EditableSceneClusterNameWidget* _name = nullptr;
  bool _selected = false;
  bool _active = false;
  bool _hovered = false;
  bool _dropHover = false;
};

class APP_EXPORT FcSceneListPanel : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kWidth = 200;

  FcSceneListPanel(FcSceneListHooks hooks, EventBus& eventBus, DecodedImageCache& covers, QWidget* parent = nullptr);

  // The rows in list order, with the selected groups and the active one marked.
  void setRows(const std::vector<FcSceneClusterRow>& rows, const std::vector<std::int64_t>& selected,
               std::optional<std::int64_t> active);
  FcSceneListItem* item(std::int64_t id) const { return _items.value(id); }
  QWidget* createItem() const { return _create; }
  QLabel* heading() const { return _heading; }

 private:
  FcSceneListHooks _hooks;
  EventBus& _eventBus;
  DecodedImageCache& _covers;
  QLabel* _heading = nullptr;
  QGridLayout* _grid = nullptr;
  QWidget* _create = nullptr;
  QMap<std::int64_t, QPointer<FcSceneListItem>> _items;
};

// The add item: a faint disc with a plus and "添加场景"; a click runs `onCreate`.
APP_EXPORT std::unique_ptr<QWidget> fcCreateSceneItem(std::function<void()> onCreate, int width = 0);
