// The user menu that opens under the avatar: the account card (nickname, level tag, mobile number, with
// "（子账号）" for a staff login), then invite code (when offered), settings, the maker's site, about and
// sign-out. Every entry closes the menu before it acts.
#pragma once

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "entity/photog.h"
#include "page/component/common/menu_entry.h"
#include "page/home/home_dialog_hooks.h"
#include "page/home/title_bar/cloud_image_factory.h"

class AppController;
class AppFlyoutController;
class QMenu;

struct UserMenuCardText {
  QString nickname;
  QString mobileLine;
  std::optional<QString> levelTagUrl;  // when the level's order is above 1
  bool operator==(const UserMenuCardText&) const = default;
};

APP_EXPORT UserMenuCardText userMenuCardText(const Photog& photog);

// The entries below the card, in order.
APP_EXPORT std::vector<MenuEntry> userMenuEntries(AppController& controller, const HomeDialogHooks& hooks);

APP_EXPORT std::unique_ptr<QWidget> makeUserMenuCard(const Photog& photog, const CloudImageFactory& images);

// Opens the menu below `avatar`, centred, through the title bar's user-menu flyout; null without an
// account.
APP_EXPORT QMenu* openUserMenu(AppController& controller, AppFlyoutController& flyout, QWidget* avatar,
                               const HomeDialogHooks& hooks, const CloudImageFactory& images);
