// Telemetry fields have length limits; texts are cut to them before they are sent.
#pragma once

#include <QString>

#include "app_export.h"

// The first `limit` characters of the text; a shorter text unchanged. A cut never splits a surrogate
// pair: the pair's first half is dropped with the second.
APP_EXPORT QString truncateForTelemetry(const QString& text, qsizetype limit);
