// The card of one upsell package in the package settings: the "必选" and orange "推荐" badges, the name, the
// photo count and one green pill per service at the left; the menu button (shown while the pointer is over
// the card, keeping its place otherwise), the price and a struck-through strike price at the right. A right
// click anywhere, or the menu button, opens the package's menu: required, recommended, "编辑", "删除".
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

#include "app_export.h"
#include "pick_photo/data/pp_upsell_package_fields.h"

class QLabel;
class QMenu;
class QToolButton;

struct PpUpsellPackageTileActions {
  std::function<void()> toggleRequired;
  std::function<void()> toggleRecommended;
  std::function<void()> edit;
  std::function<void()> remove;
};

class APP_EXPORT PpUpsellPackageTile : public QWidget {
  Q_OBJECT

 public:
  PpUpsellPackageTile(const PpUpsellPackageFields& package, PpUpsellPackageTileActions actions,
                      QWidget* parent = nullptr);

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
  void paintEvent(QPaintEvent* event) override;

 private:
  void _openMenuAt(QPoint globalPos);
  void _setHovered(bool hovered);

  bool _isRequired;
  bool _isRecommended;
  PpUpsellPackageTileActions _actions;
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
