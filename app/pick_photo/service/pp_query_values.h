// Integer values of a request's query and of client messages, as the pick and delivery servers read them.
#pragma once

#include <QMap>
#include <QString>

#include <cstdint>
#include <optional>

#include "app_export.h"

// Decimal digits with an optional minus sign, within 64 bits; none for anything else.
APP_EXPORT std::optional<std::int64_t> ppDecimalInteger(const QString& text);
// The query value read as ppDecimalInteger; none when absent.
APP_EXPORT std::optional<std::int64_t> ppQueryInteger(const QMap<QString, QString>& query, const QString& key);
