// The client selection screens of a running app at its home frame, driven through its widgets, on a machine
// where remote picking is possible (GuiRunOptions::remotePicking): the rail opens the pick pane, its remote pick
// button opens the remote pick switch dialog on its direct tab, whose "立即开启" switches remote picking on and
// closes it once the address is reachable; a folder of 200 generated photos of mixed shapes dropped on the pane
// becomes a project (star mode, as the default pick preset has it) through the create dialog, and the pick page
// opens on it with its masonry grid of all 200; the grid scrolled to its end with the wheel shows its last row,
// and the title bar's share menu opens the pick link and the delivery link dialogs (each closed with Escape). Each screen is handed to `shoot` with its name once it has settled.
#pragma once

#include <QString>

#include <chrono>
#include <expected>
#include <functional>

class QWidget;

// `folder`: an empty folder for the generated photos (the caller removes it).
std::expected<void, QString> capturePpScreens(QWidget& window, const QString& folder, std::chrono::milliseconds safety,
                                              const std::function<void(const QString& name, QWidget& window)>& shoot);
