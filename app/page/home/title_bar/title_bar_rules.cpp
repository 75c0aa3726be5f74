/*
 * Computes the title bar's decisions, texts, addresses and shapes as plain functions of their
 * arguments, with no widgets and no stored state. Missing or unusable input yields an empty value
 * or a fallback text instead of an error. The fold and sweep functions turn one progress number
 * into geometry, so an animation only has to supply that number.
 */
#include "page/home/title_bar/title_bar_rules.h"

#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace {
double lerp(double from, double to, double t) { return from + (to - from) * t; }
double unitClamp(double value) { return std::min(1.0, std::max(0.0, value)); }
}  // namespace

bool showsSeedBadge(const std::optional<Photog>& photog) { return photog && photog->isAiSeed == 1; }

bool showsSeedFloat(const std::optional<SeedEnableConfig>& config, const std::optional<Photog>& photog) {
  return config && config->enabled() && !showsSeedBadge(photog);
}

// Id 12 becomes the text "12", which encodes to "MTI=" and is returned as "MTI".
QString gidQueryValue(std::optional<qint64> photogId) {
  if (!photogId) return {};
  return QString::fromLatin1(QByteArray::number(*photogId).toBase64(QByteArray::Base64UrlEncoding |
                                                                   QByteArray::OmitTrailingEquals));
}

std::optional<QUrl> seedPosterUrl(const QString& url, std::optional<qint64> photogId) {
  QUrl target(url, QUrl::StrictMode);
  if (!target.isValid() || url.isEmpty()) return std::nullopt;
  QUrlQuery query(target);
  // Adding an item appends it, so an existing "gid" must go first or the address would carry two.
  // Without an id the new one is present but empty.
  query.removeAllQueryItems(QStringLiteral("gid"));
  query.addQueryItem(QStringLiteral("gid"), gidQueryValue(photogId));
  target.setQuery(query);
  return target;
}

QList<ThanksSpan> seedThanksText(std::optional<qint64> seedDay) {
  // Day counts start at 1; zero or a negative number is treated like an unknown day.
  if (!seedDay || *seedDay < 1) return {{QStringLiteral("感谢您的一路陪伴与支持！"), false}};
  return {
      {QStringLiteral("今天是您成为种子的第 "), false},
      {QString::number(*seedDay), true},
      {QStringLiteral(" 天，感谢您的一路陪伴与支持！"), false},
  };
}

QString cutStringByType(const QString& nickname) {
  if (nickname.isEmpty()) return {};
  // "aLICE" becomes "Alice" and then "Al"; "张三" gives "张".
  const QString capitalised = nickname.left(1).toUpper() + nickname.mid(1).toLower();
  if (capitalised.size() == 1) return capitalised;
  if (capitalised.at(0).unicode() > 255) return capitalised.left(1);
  return capitalised.left(2);
}

QString adTooltip(const Advertisement& advert) {
  return advert.title.isEmpty() ? QStringLiteral("广告") : advert.title;
}

std::optional<QUrl> adJumpUrl(const Advertisement& advert) {
  const QUrl url(advert.jumpUrl, QUrl::StrictMode);
  if (advert.jumpUrl.isEmpty() || !url.isValid()) return std::nullopt;
  return url;
}

QPolygonF sweepBand(double progress, QSizeF frame) {
  const double w = frame.width();
  const double h = frame.height();
  if (w <= 0 || h <= 0) return {};
  // s runs from -0.35 to 1.35. At progress 0 the band's rightmost corner is at -0.15 w, at 1 its
  // leftmost is at 1.11 w, so it starts and ends outside the frame and a repeating sweep shows no
  // jump.
  const double s = 1.7 * progress - 0.35;
  return QPolygonF({QPointF(w * (s - 0.24), 0), QPointF(w * (s - 0.02), 0), QPointF(w * (s + 0.2), h),
                    QPointF(w * (s - 0.02), h)});
}

double easeInOutCubic(double value) {
  const double x = unitClamp(value);
  // Both halves give 0.5 at the midpoint, so the curve has no step there.
  return x < 0.5 ? 4 * x * x * x : 1 - std::pow(-2 * x + 2, 3) / 2;
}

SeedFloatFrame seedFloatFrame(double t, double expandedHeight) {
  SeedFloatFrame frame;
  frame.width = lerp(200, 34, t);
  frame.height = lerp(expandedHeight, 118, t);
  frame.left = lerp(8, 0, t);
  frame.top = lerp(8, 0, t);
  frame.right = lerp(20, 0, t);
  frame.cornerRadius = lerp(0, 8, t);
  // The parts hand over in turn. At t = 0.3 the poster has opacity 0.655 and takes clicks, the
  // close button is at 0.52 but no longer does, and the tab is still at 0. From 0.35 to 0.65 no
  // part is clickable.
  frame.posterOpacity = unitClamp(1 - 1.15 * t);
  frame.posterClickable = t < 0.35;
  frame.tabOpacity = unitClamp((t - 0.35) / 0.65);
  frame.tabClickable = t > 0.65;
  frame.closeOpacity = unitClamp(1 - 1.6 * t);
  frame.closeClickable = t <= 0.25;
  return frame;
}
