/*
 * Turns epoch milliseconds into local-time text, and durations into fractional minutes and hours.
 * The relative form goes by calendar day before elapsed time: a moment on today's date gets an
 * age, and other dates fall through the later tests in order. The overload without a time argument
 * reads the app's system clock.
 */
#include "utils/date_format_util.h"

#include "utils/app_clock.h"

namespace DateFormatUtil {
namespace {

constexpr qint64 kMinuteMs = 60'000;
constexpr qint64 kHourMs = 3'600'000;
constexpr qint64 kDaySeconds = 86'400;

QString ageToday(qint64 ageMs) {
  // A time later today gives a negative age, which also ends up here and reads as just now.
  if (ageMs < kMinuteMs) {
    if (ageMs < 3'000) return QStringLiteral("刚刚");
    return QString::number(ageMs / 1000) + QStringLiteral("秒前");
  }
  // The division rounds down, so 119,999 ms still counts as 1 minute.
  if (ageMs < kHourMs) return QString::number(std::max<qint64>(ageMs / kMinuteMs, 1)) + QStringLiteral("分钟前");
  return QString::number(std::max<qint64>(ageMs / kHourMs, 1)) + QStringLiteral("小时前");
}

}  // namespace

QString format(qint64 epochMs, const QDateTime& now) {
  if (epochMs == 0) return {};
  const QDateTime time = QDateTime::fromMSecsSinceEpoch(epochMs, Qt::LocalTime);
  const QDateTime localNow = now.toLocalTime();
  const QDate day = time.date();
  // At 00:01 a moment from 23:59 is two minutes old, yet its date differs, so it is shown as
  // yesterday with its clock time.
  if (day == localNow.date()) return ageToday(localNow.toMSecsSinceEpoch() - epochMs);
  const QString clock = time.toString(QStringLiteral("HH:mm"));
  if (day == localNow.addSecs(-kDaySeconds).date()) return QStringLiteral("昨天 ") + clock;
  if (day == localNow.addSecs(-2 * kDaySeconds).date()) return QStringLiteral("前天 ") + clock;
  if (day.year() == localNow.date().year()) return time.toString(QStringLiteral("MM月dd日 "));
  return time.toString(QStringLiteral("yyyy年MM月dd日 "));
}

QString format(qint64 epochMs) { return format(epochMs, systemAppClock()->now()); }

QString formatDateTime(qint64 epochMs) {
  return QDateTime::fromMSecsSinceEpoch(epochMs, Qt::LocalTime).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString formatSimple(qint64 epochMs) {
  return QDateTime::fromMSecsSinceEpoch(epochMs, Qt::LocalTime).toString(QStringLiteral("yyyy-MM-dd"));
}

double toMinutes(qint64 ms) { return static_cast<double>(ms) / 1000.0 / 60.0; }
double toHours(qint64 ms) { return toMinutes(ms) / 60.0; }

}  // namespace DateFormatUtil
