// What the home frame puts into its title bar, rebuilt from the controller: on the left the logo, the
// title and, for a seed user, the seed badge; on the right the advert (when one is held), the album and
// remote-picking promotions, the help-centre icon and the avatar.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "app_export.h"
#include "entity/advertisement.h"
#include "page/home/home_dialog_hooks.h"
#include "page/home/title_bar/cloud_image_factory.h"

class AppClock;
class AppFlyoutController;
class QAbstractButton;
class AppController;
class AppTelemetry;
class HomeAvatar;
class TitleBarAdBanner;
class TitleBarSeedBadge;
class UrlLauncher;

struct HomeTitleDeps {
  AppTelemetry* telemetry = nullptr;
  UrlLauncher* urls = nullptr;
  const AppClock* clock = nullptr;  // for the seed day count
  HomeDialogHooks dialogs;
  CloudImageFactory images;
  // Shows the remote-picking dialog over the home frame.
  std::function<void()> showRemotePickDialog;
};

class APP_EXPORT HomeTitleLeading : public QWidget {
  Q_OBJECT

 public:
  HomeTitleLeading(const AppController& controller, const HomeTitleDeps& deps, QWidget* parent = nullptr);
  TitleBarSeedBadge* seedBadge() const { return _badge; }
  // Adds, keeps or removes the seed badge for the controller's account.
  void refresh(const AppController& controller);

 private:
  const HomeTitleDeps& _deps;
  TitleBarSeedBadge* _badge = nullptr;
  std::optional<qint64> _badgeDay;
};

class APP_EXPORT HomeTitleTrailing : public QWidget {
  Q_OBJECT

 public:
  HomeTitleTrailing(AppController& controller, const HomeTitleDeps& deps, QWidget* parent = nullptr);
  // Replaces the advert when it changed and redraws the avatar; the rest stays.
  void refresh(const AppController& controller);

  TitleBarAdBanner* adBanner() const { return _ad; }
  QAbstractButton* albumPromo() const { return _album; }
  QAbstractButton* servicePromo() const { return _service; }
  QAbstractButton* helpIcon() const { return _help; }
  HomeAvatar* avatar() const { return _avatar; }
  // Opens the user menu; the menu goes with the title bar at the latest.
  AppFlyoutController& userMenuFlyout() const { return *_userMenu; }

 private:
  void setAdvert(const std::optional<Advertisement>& advert);

  const HomeTitleDeps& _deps;
  TitleBarAdBanner* _ad = nullptr;
  QAbstractButton* _album = nullptr;
  QAbstractButton* _service = nullptr;
  QAbstractButton* _help = nullptr;
  HomeAvatar* _avatar = nullptr;
  AppFlyoutController* _userMenu = nullptr;  // a child
};
