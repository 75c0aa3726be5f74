// The files of a project's single photos: copies made on import, named by the time and their place in the
// import, and the rule of which stored files may be deleted with their rows.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <expected>

#include "app_export.h"

// Whether the roster takes the photo at all: a ".jpg", ".jpeg" or ".png" file, in any case.
APP_EXPORT bool gprIsRosterImagePath(const QString& path);

// What deleting a single photo's row may delete of its stored file: the file's entry when it lies inside the
// project's folder with links and ".." resolved (a link there goes as the link), else empty.
APP_EXPORT QString gprIdPhotoFileToDelete(const QString& storedPath, const QString& projectFolder);

// Copies the source into the folder as micros + "_" + index + its extension in lower case; a name already
// taken moves on to the next microsecond, so no earlier copy is ever replaced. The copy's path, or why the
// copy failed (nothing is left behind then). The copy is not flushed to the disk: an import copies all its
// photos first and flushes them together with gprFlushFilesToDisk.
APP_EXPORT std::expected<QString, QString> gprCopyIdPhoto(const QString& sourcePath, const QString& folder,
                                                          std::int64_t micros, int index);
// Waits until the files' contents are on the disk; why the first that could not be flushed failed.
APP_EXPORT std::expected<void, QString> gprFlushFilesToDisk(const QStringList& paths);
