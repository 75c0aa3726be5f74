// The file step of a photo import: each file is examined (exists, size) with at most four examinations in
// flight. Nothing is copied or decoded.
#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

#include "app_export.h"
#include "face_cluster/data/image_repository.h"

inline constexpr int kFcImportReadsInFlight = 4;

// The entry of one file, none when the file does not exist; throws when it cannot be examined.
using FcImportFileRead = std::function<QCoro::Task<std::optional<FcImageInsertEntry>>(QString path)>;

struct FcImportReadHooks {
  // Read before each new file is started; the files already running finish.
  std::function<bool()> isCancelled;
  // After every finished file, whatever its outcome: how many have finished.
  std::function<void(int done)> onFileDone;
  std::function<void(const QString& path, const QString& error)> onFailure;
};

// The entries in the order their examinations finished.
APP_EXPORT QCoro::Task<std::vector<FcImageInsertEntry>> readImportEntries(QStringList files, FcImportFileRead read,
                                                                          FcImportReadHooks hooks);

// The file's path and size in bytes, none when it is missing.
APP_EXPORT QCoro::Task<std::optional<FcImageInsertEntry>> readImportFileFromDisk(QString path);
