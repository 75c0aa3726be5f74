// Makes a page or a panel a target for files and folders dragged from the desktop: a blue highlight while
// something is dragged over it, and the dropped items handed to the caller, which usually expands them
// with expandDropItemsToImagePaths. It takes drops only while its page is on top (no dialog or other page
// over it).
#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

#include "app_export.h"
#include "utils/drop_import_paths.h"

class QMimeData;

class APP_EXPORT DesktopImageDropTarget : public QWidget {
  Q_OBJECT

 public:
  using OnDrop = std::function<QCoro::Task<>(std::vector<DropItem> items)>;
  // Whether the page holding the target is the one on top; see isViewOnTopmostRoute.
  using TopmostProbe = std::function<bool(const QWidget* view)>;

  // `child` fills the target. `enable` false: only the child, no drops, no highlight.
  DesktopImageDropTarget(QWidget* child, OnDrop onDrop, TopmostProbe isTopmost, std::optional<bool> enable = {},
                         QWidget* parent = nullptr);

  void setEnable(std::optional<bool> enable);
  bool isDraggingOver() const { return _dragging; }
  // Whether a drag over the target would be taken now.
  bool acceptsDrops() const;

  // The local files of a drag's data as dropped items.
  static std::vector<DropItem> dropItemsOf(const QMimeData* mimeData);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void setDragging(bool dragging);
  QCoro::Task<> deliver(std::vector<DropItem> items);

  QWidget* _child;
  QWidget* _highlight = nullptr;
  OnDrop _onDrop;
  TopmostProbe _isTopmost;
  std::optional<bool> _enable;
  bool _dragging = false;
};
