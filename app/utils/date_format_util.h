// Dates as users read them: relative ages on project cards, absolute dates and times elsewhere. All in
// local time; "now" comes from the caller's clock.
#pragma once

#include <QDateTime>
#include <QString>

#include "app_export.h"

namespace DateFormatUtil {

// "" for 0; "刚刚", "N秒前", "N分钟前", "N小时前" today; "昨天 HH:mm", "前天 HH:mm"; "MM月dd日 " this year;
// "yyyy年MM月dd日 " before.
APP_EXPORT QString format(qint64 epochMs, const QDateTime& now);
APP_EXPORT QString format(qint64 epochMs);

// "yyyy-MM-dd HH:mm:ss" and "yyyy-MM-dd"; 0 is not treated specially.
APP_EXPORT QString formatDateTime(qint64 epochMs);
APP_EXPORT QString formatSimple(qint64 epochMs);

APP_EXPORT double toMinutes(qint64 ms);
APP_EXPORT double toHours(qint64 ms);

}  // namespace DateFormatUtil
