// The cover of a roster project card: a small centre-cropped JPEG of its group photo, kept in the project
// folder as "list_cover_<signature>.jpg". The signature changes whenever the photo file does, so an existing
// cover is found by its name alone, without an engine call.
#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "app_export.h"

struct APP_EXPORT GprListCoverCalls {
  // The JPEG bytes of the photo's 16:9 centre crop (empty: no cover); may fail.
  std::function<QCoro::Task<QByteArray>(QString sourcePath)> centerCropThumbnail;
  std::function<void(const QString&)> debugLog;
};

// The cover file's path, made when missing; none without a photo or when it cannot be made.
APP_EXPORT QCoro::Task<std::optional<QString>> resolveGprProjectListCover(QString sourcePath, QString projectFolder,
                                                                         GprListCoverCalls calls);
// Modification time in whole milliseconds, "_", size in bytes; none for a missing file.
APP_EXPORT std::optional<QString> gprListCoverSourceSignature(const QString& sourcePath);
// Deletes the folder's other "list_cover_*.jpg" files (names compared case-sensitively).
APP_EXPORT void gprPruneStaleListCovers(const QString& folder, const QString& keepName);
