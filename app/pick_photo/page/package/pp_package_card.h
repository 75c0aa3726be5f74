// The card of one package as the package and template screens list it: the "必选" and orange "推荐" badges,
// the name, the photo count and one green pill per service (on a template's card after the label
// "附赠服务:") at the left; the menu button (shown while the pointer is over the card, keeping its place
// otherwise), the price and a struck-through strike price at the right. With a menu, a right click anywhere
// or the menu button opens it; with a tap, a left click runs it.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

#include "app_export.h"
#include "pick_photo/data/pp_upsell_package_fields.h"
#include "pick_photo/page/settings/pp_action_menu.h"

class QLabel;
class QMenu;
class QToolButton;

struct PpPackageCardBehaviour {
  std::function<std::vector<PpMenuAction>()> menu;  // none: no menu and no menu button
  std::function<void()> onTap;                       // none: a left click does nothing
  bool labelServices = false;                        // the label "附赠服务:" before the pills (a template's card)
};

class APP_EXPORT PpPackageCard : public QWidget {
  Q_OBJECT

 public:
  PpPackageCard(const PpUpsellPackageFields& package, PpPackageCardBehaviour behaviour, QWidget* parent = nullptr);

  bool isHovered() const { return _hovered; }
  QLabel* requiredBadge() const { return _required; }        // null when not required
  QLabel* recommendedBadge() const { return _recommended; }  // null when not recommended
  QLabel* nameLabel() const { return _name; }
  QLabel* photoCountLabel() const { return _count; }
  const std::vector<QLabel*>& servicePills() const { return _services; }
  QLabel* priceLabel() const { return _price; }
  QLabel* strikeLabel() const { return _strike; }  // null without a strike price above 0
  QToolButton* menuButton() const { return _menuButton; }
  QMenu* openMenu() const;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void _openMenuAt(QPoint globalPos);
  void _setHovered(bool hovered);

  PpPackageCardBehaviour _behaviour;
  bool _hovered = false;
  QLabel* _required = nullptr;
  QLabel* _recommended = nullptr;
  QLabel* _name = nullptr;
  QLabel* _count = nullptr;
  std::vector<QLabel*> _services;
  QLabel* _price = nullptr;
  QLabel* _strike = nullptr;
  QToolButton* _menuButton = nullptr;
  QPointer<QMenu> _menu;
};
