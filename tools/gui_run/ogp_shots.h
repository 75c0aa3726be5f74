// The best group photo screens of a running app at its home frame, driven through its widgets: the rail
// opens the tool's pane, a folder of generated group photos dropped on it prefills the create dialog, and
// creating the project opens its page, which imports the photos on the real engine. Each screen is handed to
// `shoot` with its name once it has settled.
#pragma once

#include <QString>

#include <chrono>
#include <expected>
#include <functional>

class QWidget;

using OgpShoot = std::function<void(const QString& name, QWidget& window)>;

// `folder`: an empty folder for the generated photos (the caller removes it).
std::expected<void, QString> captureOgpScreens(QWidget& window, const QString& folder,
                                               std::chrono::milliseconds safety, const OgpShoot& shoot);
