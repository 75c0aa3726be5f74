// The small photo tools from the home frame of a running app: the rail's tools pane opened and shot, then
// every card clicked in turn, its tool's dialog shot and closed with Escape back to the pane.
#pragma once

#include <QString>

#include <chrono>
#include <expected>
#include <functional>

class QWidget;

std::expected<void, QString> capturePtHomeScreens(QWidget& window, const QString& folder,
                                                  std::chrono::milliseconds safety,
                                                  const std::function<void(const QString& name, QWidget& window)>& shoot);
