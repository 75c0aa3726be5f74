// Points the desktop's per-user folders (XDG data, configuration, cache and runtime folders, and HOME with
// its Documents) into one folder, so that a run starts from an empty data folder and never touches the
// user's own. The desktop there opens folders and links only with the run's own opener (desktop_opener.h).
// Call it before the application object exists.
#pragma once

#include <QString>

#include <expected>

std::expected<void, QString> isolateUserFolders(const QString& root);
