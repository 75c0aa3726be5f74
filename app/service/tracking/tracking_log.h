// Telemetry's debug lines: "[Tracking] " and the text. They never reach the user and never carry the
// session token.
#pragma once

#include <QDebug>
#include <QString>

inline void logTracking(const QString& text) { qDebug().noquote() << QStringLiteral("[Tracking] ") + text; }
