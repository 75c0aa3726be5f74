/*
 * Builds the two halves of the home title bar and updates them in place when refresh is called
 * with the controller. Fixed parts are made once in the constructors; only the seed badge and the
 * advert are removed and made again, and only when what they show has changed. Both halves keep a
 * reference to the same dependencies, which must therefore outlive them, and most click handlers
 * check their hook or service at the moment of the click.
 */
#include "page/home/home_title_content.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "controller/app_controller.h"
#include "page/component/common/app_flyout_controller.h"
#include "page/component/icon_font/icon_font.h"
#include "page/home/home_user_menu.h"
#include "page/shell/shell_widgets.h"
#include "page/home/title_bar/home_avatar.h"
#include "page/home/title_bar/promo_clicks.h"
#include "page/home/title_bar/title_bar_ad_banner.h"
#include "page/home/title_bar/title_bar_rules.h"
#include "page/home/title_bar/title_bar_seed_badge.h"
#include "page/home/title_bar/title_promos.h"

namespace {
constexpr int kLeadingInset = 20;
constexpr int kLogoSize = 20;
constexpr int kHelpIconSize = 20;
const QString kHelpDocId = QStringLiteral("0008");

// The help-centre icon: white while hovered, light grey otherwise.
class HelpIconButton : public QAbstractButton {
 public:
  explicit HelpIconButton(QWidget* parent) : QAbstractButton(parent) {
    setFixedSize(kHelpIconSize, kHelpIconSize);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("帮助中心"));
    // Makes Qt repaint the button when the pointer enters or leaves, which the colour choice in
    // paintEvent depends on.
    setAttribute(Qt::WA_Hover);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QString colour = underMouse() ? QStringLiteral("#FFFFFF") : QStringLiteral("#CCCCCC");
    // The device pixel ratio is passed along so that the glyph is rendered for the screen the
    // button is on.
    painter.drawPixmap(0, 0, IconFont::render(IconNames::bangzhuzhongxin, colour, kHelpIconSize, devicePixelRatioF()));
  }
};
}  // namespace

HomeTitleLeading::HomeTitleLeading(const AppController& controller, const HomeTitleDeps& deps, QWidget* parent)
    : QWidget(parent), _deps(deps) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kLeadingInset, 0, 0, 0);
  row->setSpacing(8);
  auto* logo = new QLabel(this);
  logo->setFixedSize(kLogoSize, kLogoSize);
  // The logo ships in the resources folder; a build without it shows the title alone.
  if (const QPixmap image = shell_widgets::appLogo(kLogoSize); !image.isNull()) logo->setPixmap(image);
  row->addWidget(logo);
  auto* title = new QLabel(QStringLiteral("墨岚册-DErez"), this);
  title->setStyleSheet(QStringLiteral("color: white; font-weight: 500;"));
  row->addWidget(title);
  refresh(controller);
}

void HomeTitleLeading::refresh(const AppController& controller) {
  const std::optional<Photog>& photog = controller.photog();
  const bool wanted = showsSeedBadge(photog);
  // The account is dereferenced only when a badge is wanted, so this relies on showsSeedBadge
  // refusing an empty account. Without a clock the badge is still made, but with no day.
  const std::optional<qint64> day = wanted && _deps.clock ? photog->displayAiSeedDay(*_deps.clock) : std::nullopt;
  // A badge is fixed to the day it was made with, so going from day 12 to day 13 replaces it,
  // while a refresh on the same day keeps it.
  if (_badge && (!wanted || day != _badgeDay)) {
    layout()->removeWidget(_badge);
    _badge->deleteLater();
    _badge = nullptr;
  }
  // A badge that survived the check above is still current; adding another would put two in the
  // row.
  if (!wanted || _badge) return;
  _badge = new TitleBarSeedBadge(day, this);
  _badgeDay = day;
  layout()->addWidget(_badge);
}

HomeTitleTrailing::HomeTitleTrailing(AppController& controller, const HomeTitleDeps& deps, QWidget* parent)
    : QWidget(parent), _deps(deps) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 12, 0);
  row->setSpacing(12);
  // The handlers below can run after the controller is gone, so they hold a guarded pointer and do
  // nothing once it is null.
  QPointer<AppController> app = &controller;
  _album = new TitleAlbumPromo(this);
  connect(_album, &QAbstractButton::clicked, this, [this] {
    if (_deps.telemetry && _deps.urls) clickAlbumPromo(*_deps.telemetry, *_deps.urls);
  });
  row->addWidget(_album);
  _service = new TitleServicePromo(this);
  connect(_service, &QAbstractButton::clicked, this, [this] {
    // The click is recorded even when no dialog hook is set.
    if (_deps.telemetry) recordServicePromoClick(*_deps.telemetry);
    if (_deps.showRemotePickDialog) _deps.showRemotePickDialog();
  });
  row->addWidget(_service);
  _help = new HelpIconButton(this);
  connect(_help, &QAbstractButton::clicked, this, [this, app] {
    if (app && _deps.dialogs.openHelpDoc) _deps.dialogs.openHelpDoc(app->context(), kHelpDocId);
  });
  row->addWidget(_help);
  _avatar = new HomeAvatar(controller.photog(), deps.images, this);
  _userMenu = new AppFlyoutController(this);
  // Entering the avatar with the pointer opens the menu; no click is needed.
  connect(_avatar, &HomeAvatar::entered, this, [this, app] {
    if (app) openUserMenu(*app, *_userMenu, _avatar, _deps.dialogs, _deps.images);
  });
  row->addWidget(_avatar);
  setAdvert(controller.advertisement());
}

void HomeTitleTrailing::refresh(const AppController& controller) {
  setAdvert(controller.advertisement());
  _avatar->setPhotog(controller.photog());
}

// Three outcomes: the same advert keeps its banner, a different one replaces it, and none removes
// it.
void HomeTitleTrailing::setAdvert(const std::optional<Advertisement>& advert) {
  const auto same = [](const Advertisement& a, const Advertisement& b) {
    // Only these three fields decide. An advert that differs in anything else keeps the old
    // banner, and clicks go on reporting the old data.
    return a.title == b.title && a.imageUrl == b.imageUrl && a.jumpUrl == b.jumpUrl;
  };
  if (_ad && advert && same(_ad->advertisement(), *advert)) return;
  if (_ad) {
    layout()->removeWidget(_ad);
    // The banner is deleted later, as the change may arrive while its own click is still being
    // handled. Clearing the pointer at once keeps the handler below from using it.
    _ad->deleteLater();
    _ad = nullptr;
  }
  if (!advert) return;
  // The advert leads the trailing group.
  _ad = new TitleBarAdBanner(*advert, _deps.images, this);
  connect(_ad, &QAbstractButton::clicked, this, [this] {
    if (_ad && _deps.telemetry && _deps.urls) clickAdvert(*_deps.telemetry, *_deps.urls, _ad->advertisement());
  });
  // The constructor installs a QHBoxLayout, which makes the cast valid; the QLayout base has no
  // insertWidget.
  static_cast<QHBoxLayout*>(layout())->insertWidget(0, _ad);
}
