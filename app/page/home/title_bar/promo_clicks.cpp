/*
 * Handles clicks on promotions, with the telemetry and launcher passed in and no state kept
 * between calls. Where a click is recorded, that happens before the launch, so it counts even when
 * nothing opens. The album, advert and poster paths first ask the launcher whether it can open the
 * address; the web-site path tries at once and reacts to failure.
 */
#include "page/home/title_bar/promo_clicks.h"

#include <QJsonObject>

#include "page/component/common/overlay_view_util.h"
#include "page/home/title_bar/title_bar_rules.h"
#include "page/home/title_bar/url_launcher.h"
#include "page/splash/database_recovery_dialogs.h"
#include "service/tracking/app_telemetry.h"

namespace {
const QString kPromoClick = QStringLiteral("app_promo_click");
const QString kModule = QStringLiteral("app");

void trackWithProps(AppTelemetry& telemetry, const QString& event, QJsonObject props) {
  TrackEventFields fields;
  fields.eventProps = std::move(props);
  telemetry.track(event, kModule, fields);
}

void openIfPossible(UrlLauncher& launcher, const QUrl& url) {
  if (launcher.canLaunch(url)) launcher.launch(url);
}
}  // namespace

QUrl albumPromoUrl() {
  // A site ending in two slashes loses both, so the join below has exactly one.
  QString site = officialSiteUrl();
  while (site.endsWith(QLatin1Char('/'))) site.chop(1);
  return QUrl(site + QStringLiteral("/album"));
}

void clickAlbumPromo(AppTelemetry& telemetry, UrlLauncher& launcher) {
  const QUrl url = albumPromoUrl();
  trackWithProps(telemetry, kPromoClick,
                 {{QStringLiteral("target"), QStringLiteral("album_app")}, {QStringLiteral("url"), url.toString()}});
  openIfPossible(launcher, url);
}

// Shares its event name with the album and web-site clicks, which differ by carrying a target.
void recordServicePromoClick(AppTelemetry& telemetry) { telemetry.track(kPromoClick, kModule); }

void clickAdvert(AppTelemetry& telemetry, UrlLauncher& launcher, const Advertisement& advert) {
  const auto url = adJumpUrl(advert);
  if (!url) return;
  // The advert's link is recorded as configured, not as the parsed address that is opened.
  trackWithProps(telemetry, QStringLiteral("app_ad_click"),
                 {{QStringLiteral("ad_title"), advert.title}, {QStringLiteral("jump_url"), advert.jumpUrl}});
  openIfPossible(launcher, *url);
}

void openSeedPoster(UrlLauncher& launcher, const QString& url, std::optional<qint64> photogId) {
  if (const auto target = seedPosterUrl(url, photogId)) openIfPossible(launcher, *target);
}

void openMainVexiloOrOfficialSite(QPointer<QWidget> context, AppTelemetry& telemetry, UrlLauncher& launcher) {
  const QString site = officialSiteUrl();
  trackWithProps(telemetry, kPromoClick,
                 {{QStringLiteral("target"), QStringLiteral("website")}, {QStringLiteral("url"), site}});
  // Launches without asking canLaunch(), as the result decides whether the warning is needed.
  if (launcher.launch(QUrl(site))) return;
  if (!context) return;
  OverlayViewUtil(context).showInfoBar({.content = QStringLiteral("无法打开浏览器，请手动访问 ") + site,
                                        .title = {},
                                        .severity = InfoBarSeverity::Warning,
                                        .seconds = std::nullopt});
}
