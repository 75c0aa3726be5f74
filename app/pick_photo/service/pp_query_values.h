// Integer values of a request's query, as the pick and delivery routes read them.
#pragma once

#include <QMap>
#include <QString>

#include <cstdint>
#include <optional>

#include "app_export.h"

// Decimal digits with an optional minus sign, within 64 bits; none when absent or anything else.
APP_EXPORT std::optional<std::int64_t> ppQueryInteger(const QMap<QString, QString>& query, const QString& key);
