// The client selection screens of a running app at its home frame, driven through its widgets: the rail opens
// the pick pane, its remote pick button opens the remote pick switch dialog (closed with Escape), a folder of
// 200 generated photos of mixed shapes dropped on the pane becomes a project through the create dialog, and the
// pick page opens on it with its masonry grid of all 200; three photos ticked through their cells' tick
// buttons bring up the confirm dock counting them, and the grid scrolled to its end shows the last row above
// the dock. Each screen is handed to `shoot` with its name once it has settled.
#pragma once

#include <QString>

#include <chrono>
#include <expected>
#include <functional>

class QWidget;

// `folder`: an empty folder for the generated photos (the caller removes it).
std::expected<void, QString> capturePpScreens(QWidget& window, const QString& folder, std::chrono::milliseconds safety,
                                              const std::function<void(const QString& name, QWidget& window)>& shoot);
