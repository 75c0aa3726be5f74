// The clickable area over one face of the preview: it reports the pointer entering and leaving, a click
// opens the face's flyout, and a right click opens a menu with "还原" (a replaced face that can be
// restored) and "删除" (a face that can be deleted); without either there is no menu. A replaced face may
// carry a corner badge, drawn scaled with the content.
#pragma once

#include <QPoint>
#include <QPointF>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"

class AppFlyoutController;
class QMenu;

struct OgpFaceContextMenuTargetActions {
  std::function<void()> onHoverEnter;
  std::function<void()> onHoverExit;
  std::function<void()> onTap;
  bool replaced = false;
  std::function<void()> onRestore;  // none: no "还原"
  std::function<void()> onDelete;   // none: no "删除"
  bool showCornerBadge = false;
  // A drag that starts on the face pans the photo instead of tapping it; none: the drag is ignored.
  std::function<void(QPointF delta)> onDragPan;
};

class APP_EXPORT OgpFaceContextMenuTarget : public QWidget {
  Q_OBJECT

 public:
  explicit OgpFaceContextMenuTarget(QWidget* parent = nullptr);
  ~OgpFaceContextMenuTarget() override;

  void setActions(OgpFaceContextMenuTargetActions actions);
  // The frame's side in content units; the badge is drawn at that scale.
  void setContentSide(double contentSide);
  const OgpFaceContextMenuTargetActions& actions() const { return _actions; }
  bool hasMenu() const { return _actions.onDelete || (_actions.replaced && _actions.onRestore); }
  // The open menu, for tests; none while closed.
  QMenu* openMenu() const;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void _onSecondaryTapUp(QPoint localPosition);

  OgpFaceContextMenuTargetActions _actions;
  double _contentSide = 0;
  std::optional<QPointF> _pressAt;  // where the left button went down, in global coordinates
  bool _dragging = false;
  std::unique_ptr<AppFlyoutController> _menu;
};
