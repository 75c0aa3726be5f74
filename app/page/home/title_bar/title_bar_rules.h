// The rules behind the title bar's identity, promotions and seed-user views: who sees the seed badge or
// the floating poster, the poster's address, the thanks text, a staff member's initials, the light sweep's
// band and the poster panel's layout while it folds.
#pragma once

#include <QList>
#include <QPolygonF>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <optional>

#include "app_export.h"
#include "entity/advertisement.h"
#include "entity/photog.h"
#include "entity/seed_enable_config.h"

namespace title_bar_rules {
inline constexpr double kPosterStartHeight = 975.0 / 11.0;
}

// The badge shows for a seed user, the floating poster for everyone else while the switch is on.
APP_EXPORT bool showsSeedBadge(const std::optional<Photog>& photog);
APP_EXPORT bool showsSeedFloat(const std::optional<SeedEnableConfig>& config, const std::optional<Photog>& photog);

// The photographer id's decimal text as URL-safe Base64 without "=" padding; empty without an id.
APP_EXPORT QString gidQueryValue(std::optional<qint64> photogId);
// The poster's target with "gid" set (replacing one already there); none when the address does not parse.
APP_EXPORT std::optional<QUrl> seedPosterUrl(const QString& url, std::optional<qint64> photogId);

struct ThanksSpan {
  QString text;
  bool highlighted = false;  // the day count, in green and semi-bold
  bool operator==(const ThanksSpan&) const = default;
};
APP_EXPORT QList<ThanksSpan> seedThanksText(std::optional<qint64> seedDay);

// Initials of a staff nickname: capitalised, then the first character alone when it is beyond Latin-1,
// else the first two.
APP_EXPORT QString cutStringByType(const QString& nickname);

APP_EXPORT QString adTooltip(const Advertisement& advert);
// The advert's link when it parses; none makes a click do nothing.
APP_EXPORT std::optional<QUrl> adJumpUrl(const Advertisement& advert);

// The band of the light sweep at progress 0..1 on a frame; empty for a frame without area.
APP_EXPORT QPolygonF sweepBand(double progress, QSizeF frame);

// The floating poster's panel at the eased fold value t (0 open, 1 folded).
struct SeedFloatFrame {
  double width = 0;
  double height = 0;
  double left = 0;
  double top = 0;
  double right = 0;
  double cornerRadius = 0;
  double posterOpacity = 0;
  bool posterClickable = false;
  double tabOpacity = 0;
  bool tabClickable = false;
  double closeOpacity = 0;
  bool closeClickable = false;
};
APP_EXPORT double easeInOutCubic(double value);
APP_EXPORT SeedFloatFrame seedFloatFrame(double t, double expandedHeight);
