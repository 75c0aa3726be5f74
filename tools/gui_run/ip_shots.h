// The inpaint screens of a running app at its home frame, driven through its widgets: the rail opens the
// pane, a folder of two photos and a text file named .jpg dropped on it becomes a project; with the inpaint
// model removed from the models folder (the startup download fetched it), its editor offers the model
// download, fetches the model from the model host and imports the photos, naming the text file it leaves out.
// A stroke drawn with the mouse shows the red pending mask, Enter repairs it on the real engine (the contract
// model blacks the painted pixels out), and "导出" writes the repaired photo into the chosen folder's
// "修复结果", read back by Pillow, ends with its closing message and shows the folder on the desktop. Each
// screen is handed to `shoot` with its name once it has settled.
#pragma once

#include <QString>

#include <chrono>
#include <expected>
#include <functional>

class QWidget;

// `folder`: an empty folder for the generated photos and the export (the caller removes it).
std::expected<void, QString> captureIpScreens(QWidget& window, const QString& folder, std::chrono::milliseconds safety,
                                              const std::function<void(const QString& name, QWidget& window)>& shoot);
