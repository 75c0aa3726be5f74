// The portrait retouch screens of a running app at its home frame, driven through its widgets: the rail
// opens the pane, a folder of JPEG photos and one camera RAW file dropped on it becomes a project whose page
// imports them and renders the first on the real engine. The exposure slider is dragged (the preview
// brightens, the photo's sidecar and thumbnail are written), the compare button held (the original shows),
// another photo chosen and a second added to the selection with Ctrl, the first chosen again (its edited
// preview from the disk cache), and a tall crop confirmed (the preview and the photo's cell take it). Each
// screen is handed to `shoot` with its name once it has settled.
#pragma once

#include <QString>

#include <chrono>
#include <expected>
#include <functional>

class QWidget;

using PrShoot = std::function<void(const QString& name, QWidget& window)>;

// `folder`: an empty folder for the generated photos (the caller removes it).
std::expected<void, QString> capturePrScreens(QWidget& window, const QString& folder, std::chrono::milliseconds safety,
                                              const PrShoot& shoot);
