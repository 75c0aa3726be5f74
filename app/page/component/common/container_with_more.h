// A card that reacts to the pointer: a click calls onTap; while hovered it is tinted lighter and shows a
// more button (three dots, 10 px from the top and right) that opens its menu 24 px below the button's top
// left corner; a right click opens the menu at the pointer. A holder that draws the card's look itself turns
// the container's own background off and follows hoveredChanged.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "app_export.h"
#include "page/component/common/app_flyout_controller.h"

class QPainter;
class QPixmap;
class QToolButton;

// The container's translucent rounded background over `box`: white at 12 % while hovered, else 8 %.
APP_EXPORT void paintContainerBackground(QPainter& painter, const QRectF& box, bool hovered);
// That background for a container of `size` at `ratio`, drawn once for all containers of one size and shared.
APP_EXPORT QPixmap containerBackgroundPicture(QSize size, qreal ratio, bool hovered);

class APP_EXPORT ContainerWithMore : public QWidget {
  Q_OBJECT

 public:
  ContainerWithMore(std::unique_ptr<QWidget> child, std::function<void()> onTap, std::vector<MenuEntry> items,
                    QWidget* parent = nullptr);

  // Shows the menu with its top left at `globalPos`, over a black tint at 10%.
  void showMenu(QPoint globalPos);
  bool isHovered() const { return _hovered; }
  QToolButton* moreButton() const { return _more; }
  AppFlyoutController& flyout() { return _flyout; }
  // Off: the container paints nothing of its own; whoever holds it draws the background.
  void setBackgroundDrawn(bool drawn);

 Q_SIGNALS:
  void hoveredChanged(bool hovered);

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _setHovered(bool hovered);

  std::function<void()> _onTap;
  std::vector<MenuEntry> _items;
  AppFlyoutController _flyout;
  QToolButton* _more = nullptr;
  bool _hovered = false;
  bool _backgroundDrawn = true;
};
