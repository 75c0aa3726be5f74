// What the title bar's promotions do when clicked: record their telemetry and open their address when the
// system can. The maker's main desktop app has no Linux build, so the remote-picking button always takes
// the web-site branch.
#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

#include "app_export.h"
#include "entity/advertisement.h"

class AppTelemetry;
class UrlLauncher;

// The companion album product's page: the maker's site followed by "/album".
APP_EXPORT QUrl albumPromoUrl();

APP_EXPORT void clickAlbumPromo(AppTelemetry& telemetry, UrlLauncher& launcher);
// Only the event; the caller then shows the remote-picking dialog.
APP_EXPORT void recordServicePromoClick(AppTelemetry& telemetry);
// A link that does not parse records nothing and opens nothing.
APP_EXPORT void clickAdvert(AppTelemetry& telemetry, UrlLauncher& launcher, const Advertisement& advert);
// The floating poster: the configured address with "gid"; no telemetry.
APP_EXPORT void openSeedPoster(UrlLauncher& launcher, const QString& url, std::optional<qint64> photogId);

// Opens the maker's web site in place of its main desktop app; when no browser opens and `context` is
// still there, a warning bar names the address to visit by hand.
APP_EXPORT void openMainVexiloOrOfficialSite(QPointer<QWidget> context, AppTelemetry& telemetry,
                                             UrlLauncher& launcher);
