/*
 * Builds the menu that drops from the avatar: an account card on top, a separator, then the
 * entries. openUserMenu has the flyout show the entries first and then inserts the card above
 * them. Entry actions hold copies of their hooks and a guarded pointer to the controller, so they
 * don't depend on the caller's objects staying alive while the menu is open.
 */
#include "page/home/home_user_menu.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "controller/app_controller.h"
#include "page/component/common/app_flyout_controller.h"

namespace {
constexpr int kMenuMinWidth = 210;

// The card's fill brightens while hovered; clicking it does nothing.
class HoverCard : public QFrame {
 public:
  explicit HoverCard(QWidget* parent = nullptr) : QFrame(parent) {
    setObjectName(QStringLiteral("userCard"));
    setAttribute(Qt::WA_Hover);
    setStyleSheet(QStringLiteral("#userCard { background: rgba(255,255,255,0.05); border-radius: 8px; }"
                                 "#userCard:hover { background: rgba(255,255,255,0.10); }"));
  }
};
// The menu follows the pointer: moving away from it closes it.
class CloseOnLeave : public QObject {
 public:
  // Being a child of the menu, the filter is destroyed with it and needs no other owner.
  explicit CloseOnLeave(QMenu* menu) : QObject(menu) { menu->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The cast holds because the filter is installed on a QMenu only. Returning false lets the
    // menu handle the event as well.
    if (event->type() == QEvent::Leave) static_cast<QMenu*>(watched)->close();
    return false;
  }
};
}  // namespace

UserMenuCardText userMenuCardText(const Photog& photog) {
  UserMenuCardText card;
  // A staff login shows the staff member's own name and number, the number marked as a
  // sub-account; the level tag below still comes from the main account.
  if (photog.staff) {
    card.nickname = photog.staff->nickname;
    card.mobileLine = photog.staff->mobileNum + QStringLiteral("（子账号）");
  } else {
    card.nickname = photog.nickname;
    card.mobileLine = photog.mobileNum;
  }
  // Level 2 with a tag sets the URL; level 1, or an empty tag, leaves it unset and the card shows
  // no tag.
  if (photog.level.orderNum > 1 && !photog.level.tag.isEmpty()) card.levelTagUrl = photog.level.tag;
  return card;
}

std::vector<MenuEntry> userMenuEntries(AppController& controller, const HomeDialogHooks& hooks) {
  QPointer<AppController> app = &controller;
  const auto withContext = [app](const std::function<void(QWidget*)>& hook) {
    // The hook is captured by value because the action runs long after this function has returned.
    // The context is asked for at the click, not when the menu is built.
    return [app, hook] {
      if (app && hook) hook(app->context());
    };
  };
  std::vector<MenuEntry> entries;
  // Checked once per build; as the entries are made anew at each opening, a change shows the next
  // time the menu opens.
  if (controller.inviteEnabled()) entries.emplace_back(MenuItem{QStringLiteral("邀请码"), {}, {}, false, withContext(hooks.showInvite)});
  entries.emplace_back(MenuItem{QStringLiteral("设置"), {}, {}, false, withContext(hooks.showSettings)});
  entries.emplace_back(MenuItem{QStringLiteral("前往官网"), {}, {}, false, [open = hooks.openOfficialSite] {
                                  if (open) open();
                                }});
  entries.emplace_back(MenuItem{QStringLiteral("关于我们"), {}, {}, false, withContext(hooks.showAbout)});
  entries.emplace_back(MenuItem{QStringLiteral("退出登录"), {}, {}, false, [app] {
                                  if (app) app->logout();
                                }});
  return entries;
}

std::unique_ptr<QWidget> makeUserMenuCard(const Photog& photog, const CloudImageFactory& images) {
  const UserMenuCardText text = userMenuCardText(photog);
  auto card = std::make_unique<HoverCard>();
  auto* column = new QVBoxLayout(card.get());
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(4);
  auto* top = new QHBoxLayout;
  auto* name = new QLabel(text.nickname, card.get());
  name->setObjectName(QStringLiteral("userCardName"));
  name->setStyleSheet(QStringLiteral("color: white; font-size: 12pt; font-weight: 600;"));
  top->addWidget(name);
  if (text.levelTagUrl && images) {
    CloudThumbnailOptions options;
    options.thumbnailWidth = 60;
    options.height = 15;
    options.fit = ImageFit::Contain;
    // The factory may return null, and the card then goes without the tag.
    if (QWidget* tag = images(*text.levelTagUrl, options, card.get())) top->addWidget(tag);
  }
  top->addStretch(1);
  column->addLayout(top);
  auto* mobile = new QLabel(text.mobileLine, card.get());
  mobile->setObjectName(QStringLiteral("userCardMobile"));
  mobile->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.5); font-size: 12pt;"));
  column->addWidget(mobile);
  return card;
}

QMenu* openUserMenu(AppController& controller, AppFlyoutController& flyout, QWidget* avatar,
                    const HomeDialogHooks& hooks, const CloudImageFactory& images) {
  // Without an account there is nothing to put on the card, and the dereference further down
  // relies on this check.
  if (!controller.photog() || !avatar) return nullptr;
  // Centres the menu under the avatar, assuming its minimum width. For an avatar 40 pixels wide
  // the offset is 20 - 105 = -85, so the menu starts 85 pixels to the left of it.
  const QPoint below = avatar->mapToGlobal(QPoint(avatar->width() / 2 - kMenuMinWidth / 2, avatar->height()));
  QMenu* menu = flyout.showMenu(avatar, below, userMenuEntries(controller, hooks));
  if (!menu) return nullptr;
  menu->setMinimumWidth(kMenuMinWidth);
  new CloseOnLeave(menu);
  auto* card = new QWidgetAction(menu);
  // QWidgetAction takes ownership of its default widget, hence the release.
  card->setDefaultWidget(makeUserMenuCard(*controller.photog(), images).release());
  // Both inserts go before the original first entry, which gives card, separator, entries. With a
  // null action Qt appends instead, so an empty menu works too.
  QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().first();
  menu->insertAction(first, card);
  menu->insertSeparator(first);
  return menu;
}
