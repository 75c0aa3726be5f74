// The group photo roster's screens of a running app at its home frame, driven through its widgets as a new
// user drives them: the rail opens the pane, a folder holding the class photo (first by name) and three single
// photos dropped on it becomes a project whose page imports the class photo on the real engine with the
// contract face models, seats its three rows, recycles the far face and binds the single photos
// by their file names; the row-count question is answered, a face without a photo is clicked and named, and
// "导出名单" writes the roster workbook, the name sheet and the transparent roster through the system's save
// chooser, read back by openpyxl and Pillow. Each screen
// is handed to `shoot` with its name once it has settled.
#pragma once

#include <QString>

#include <chrono>
#include <expected>
#include <functional>

class QWidget;

// `folder`: an empty folder for the generated photos and the export (the caller removes it).
std::expected<void, QString> captureGprScreens(QWidget& window, const QString& folder, std::chrono::milliseconds safety,
                                               const std::function<void(const QString& name, QWidget& window)>& shoot);
