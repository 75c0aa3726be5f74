// Reading and writing ZIP archives held in memory (workbook packages). Archives from outside are untrusted:
// reading caps the entry count, each entry's and the total uncompressed size, and refuses entry names that
// could escape a folder.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <expected>
#include <vector>

#include "app_export.h"

struct ZipArchiveEntry {
  QString name;
  QByteArray bytes;
};

struct ZipReadLimits {
  std::int64_t maxEntries = 10'000;
  std::int64_t maxEntryBytes = 256LL * 1024 * 1024;
  std::int64_t maxTotalBytes = 512LL * 1024 * 1024;
};

// The file entries (folders left out) in archive order, decompressed. Fails with a message naming the
// entry when the bytes are not an archive, a limit is passed, a name is absolute or holds "..", or an entry
// cannot be decompressed.
APP_EXPORT std::expected<std::vector<ZipArchiveEntry>, QString> readZipArchive(const QByteArray& bytes,
                                                                               const ZipReadLimits& limits = {});
// A new deflated archive holding the entries in the given order.
APP_EXPORT std::expected<QByteArray, QString> writeZipArchive(const std::vector<ZipArchiveEntry>& entries);
