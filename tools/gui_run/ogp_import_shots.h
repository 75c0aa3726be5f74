// The best group photo's import as a user meets it, on an empty project's page opened from the tool's pane:
// an empty folder dropped, a folder holding a note named .jpg and a JPEG cut short beside two photos, an
// import cancelled through the progress dialog's close control and its question, and a 40-megapixel photo
// shown fitted with its zoom. Each step asserts what the user sees and hands its screen to `shoot`. The page is
// closed again at the end, back on the pane.
#pragma once

#include <QString>

#include <chrono>
#include <expected>

#include "ogp_shots.h"

// `folder`: where the dropped folders are written (an empty folder the caller removes).
std::expected<void, QString> captureOgpImportScreens(QWidget& window, const QString& folder,
                                                     std::chrono::milliseconds safety, const OgpShoot& shoot);

// On the project page the run has open: a long import started, then the window closed as the window manager
// closes it (Alt+F4) and "确定要退出吗？" answered "确定". The app must quit at once, not after the import.
std::expected<void, QString> quitDuringImport(QWidget& window, const QString& folder, std::chrono::milliseconds safety,
                                              const OgpShoot& shoot);
