// The images-to-PDF tool's list order: by import order, name, change or modification time, size or
// extension, ties broken by import order, the whole comparison negated for descending order.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "app_export.h"

enum class PtPdfSortKey { ImportOrder = 0, FileName = 1, ChangeTime = 2, ModifiedTime = 3, Size = 4, Extension = 5 };

// What the sort reads of a file; a value that cannot be read is none.
struct PtFileStatus {
  std::optional<QDateTime> changed;
  std::optional<QDateTime> modified;
  std::optional<qint64> size;
};
using PtFileStatusReader = std::function<PtFileStatus(const QString& path)>;

// The file's status change time, modification time and length, as the file system reports them.
APP_EXPORT PtFileStatus ptReadFileStatus(const QString& path);
// Sorts `files` in place; `importOrder` holds every path of `files` in the order of addition.
APP_EXPORT void ptSortPdfFiles(QStringList& files, const QStringList& importOrder, PtPdfSortKey key,
                               bool ascending, const PtFileStatusReader& readStatus = ptReadFileStatus);
