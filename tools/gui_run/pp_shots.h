// The client selection screens of a running app at its home frame, driven through its widgets, on a machine
// where remote picking is possible (GuiRunOptions::remotePicking): the rail opens the pick pane, its remote pick
// button opens the remote pick switch dialog on its direct tab, whose "立即开启" switches remote picking on and
// closes it once the address is reachable; a folder of 200 generated photos of mixed shapes dropped on the pane
// becomes a project (star mode, as the default pick preset has it) through the create dialog, and the pick page
// opens on it with its masonry grid of all 200; the grid scrolled to its end with the wheel shows its last row,
// and the title bar's share menu opens the pick link and the delivery link dialogs (each closed with Escape).
// Back on the pane, the card's "项目设置" shows the three settings tabs and switches the project to tick mode,
// and "选片预设" shows the preset manager. The project opened again in tick mode has three photos ticked
// through their cells, which bring up the confirm dock. Then a client opens the pick link in headless Chromium
// (pick_link_browser.mjs), ticks a photo and confirms the pick: the grid and the dock count the tick, the dock
// shows the pick confirmed and the card reads "已选片"; the card's settings switch a text watermark on, and
// "失效链接" in the pick link dialog turns the client's page to the invalid-link view. Each screen is handed to `shoot` with its name once it has settled; the client's go to `browserShots`.
#pragma once

#include <QString>

#include <chrono>
#include <expected>
#include <functional>

class QWidget;

// `folder`: an empty folder for the generated photos (the caller removes it).
std::expected<void, QString> capturePpScreens(QWidget& window, const QString& folder, const QString& browserShots,
                                              std::chrono::milliseconds safety,
                                              const std::function<void(const QString& name, QWidget& window)>& shoot);
