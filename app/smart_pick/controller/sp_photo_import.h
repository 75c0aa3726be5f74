// The reading half of a photo import: which of the chosen files can be photos (not hidden or system
// paths, a smart pick extension), and the rows {"path", "file_size"} of the candidates, their file status
// read on worker threads at most four at a time, in the order the reads complete. A vanished file counts
// as done and gives no row; a failing one is logged, counted and gives no row.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <qcoro/qcorotask.h>

#include <functional>

#include "app_export.h"

inline constexpr int kSpImportReadsInFlight = 4;

APP_EXPORT QStringList spImportCandidates(const QStringList& files);

struct SpImportReadHooks {
  std::function<bool()> cancelled;                   // read before each further file
  std::function<void(int done)> onDone;              // after each file, failed or not
  std::function<void(const QString& line)> debugLog;
  // The status read of one file: its size, or none when it does not exist; throws on failure. None: the
  // file system's.
  std::function<std::optional<qint64>(const QString& path)> fileSize{};
};

// Waits for the reads in flight also when cancelled.
APP_EXPORT QCoro::Task<QList<QVariantMap>> spReadImportRows(QStringList candidates, SpImportReadHooks hooks);
