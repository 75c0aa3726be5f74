// The smart pick screens of a running app at its home frame: the rail's smart pick pane, a dropped folder of
// generated photos made into a project, the pick started from the page's title bar and run on the real
// engine, and the page shot while the pick runs and once it has ended, its counts and marks checked as shown.
#pragma once

#include <QString>

#include <chrono>
#include <expected>
#include <functional>

class QWidget;

std::expected<void, QString> captureSpScreens(QWidget& window, const QString& folder, std::chrono::milliseconds safety,
                                              const std::function<void(const QString& name, QWidget& window)>& shoot);
