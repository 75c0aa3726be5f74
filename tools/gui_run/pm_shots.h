// The portrait matting screens of a running app at its home frame, driven through its widgets: the rail
// opens the pane, a folder of three photos (a white figure on a black field) and a text file dropped on it
// becomes a project; its page offers the model download, fetches the model from the model host, warms the
// engine up under its overlay and imports the photos, matted on the real engine. A solid background is
// picked (the field shows its colour, the figure stays white), the figure selected and dragged aside, and
// the ID-photo crop switched on with a specification of the cloud stand-in (the preview takes its
// proportions). The print-sheet dialog writes a sheet into a chosen folder, says so, stays open and closes
// on Escape. Closed and opened again from its card, the page shows the preview from its disk cache
// without matting again. Each screen is handed to `shoot` with its name once it has settled.
#pragma once

#include <QString>

#include <chrono>
#include <expected>
#include <functional>

class QWidget;

// `folder`: an empty folder for the generated photos (the caller removes it).
std::expected<void, QString> capturePmScreens(QWidget& window, const QString& folder, std::chrono::milliseconds safety,
                                              const std::function<void(const QString& name, QWidget& window)>& shoot);
