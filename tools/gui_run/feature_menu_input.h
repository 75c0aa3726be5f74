// The menu bar's 功能 menu opened with the mouse and one of its items picked, as a user starts a tool.
#pragma once

#include <QString>

#include <chrono>
#include <expected>

class QWidget;

// Waits for the signed-in menu bar of `window` (built anew when the home frame comes up), opens 功能 and
// clicks `item`.
std::expected<void, QString> pickFeatureMenuItem(QWidget& window, const QString& item, std::chrono::milliseconds safety);
