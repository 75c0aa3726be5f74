// A folder given to the system's folder chooser, or a file name to its save chooser, as a user gives it: the
// chooser waited for, the path typed into its name field and its accept button clicked.
#pragma once

#include <QString>

#include <chrono>
#include <expected>

// The chooser must be opening or open; an error when it does not show or its fields cannot be reached.
std::expected<void, QString> chooseFolderInOpenChooser(const QString& folder, std::chrono::milliseconds safety);

// The same for the save chooser: the file's whole path typed, then its save button.
std::expected<void, QString> chooseFileInSaveChooser(const QString& path, std::chrono::milliseconds safety);
