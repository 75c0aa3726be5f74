// One tool's screens after a first run of the app that signs in: the run reaches the home frame, hands the
// window to the tool's driver with an empty folder for its photos, and keeps every screen the driver shoots,
// written as NAME.png into the output folder too. Where the driver stops, the window is written as
// FAILURE_SHOT.png for the message. Each of the expected shots must have been taken and show more than a
// blank grab.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <chrono>
#include <expected>
#include <functional>
#include <map>

class QWidget;

using ToolShoot = std::function<void(const QString& name, QWidget& window)>;
using ToolScreens = std::function<std::expected<void, QString>(QWidget& window, const QString& folder,
                                                               std::chrono::milliseconds safety, const ToolShoot& shoot)>;

struct ToolRunShots {
  std::map<QString, QImage> shots;
  QStringList painterWarnings;  // Qt's warnings of a painter refused or used inactive, during the run
};

// `sourceDir`: the repository, for the stand-ins and the models; `remotePicking` and `modelHostArguments` as
// GuiRunOptions has them.
std::expected<ToolRunShots, QString> shootToolAfterFirstRun(const QString& sourceDir, const QString& output,
                                                           const QString& failureShot, const ToolScreens& screens,
                                                           const QStringList& expectedShots, bool remotePicking = false,
                                                           const QStringList& modelHostArguments = {});
