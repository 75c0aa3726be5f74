/*
 * Reads and writes ZIP archives in memory through libzip, with an owning pointer for each kind of
 * handle so that early error returns release what is open. Reading checks every entry's name and
 * size against the limits before keeping its bytes. Writing builds the archive in a memory source
 * that outlives the archive handle and is read back at the end. Both directions rely on libzip's
 * ownership rules: who holds a source changes when an open or an add succeeds.
 */
#include "utils/zip_archive.h"

#include <QRegularExpression>
#include <QStringList>

#include <zip.h>

#include <algorithm>
#include <memory>

namespace {

// Discarding closes the archive without writing, which suits both a finished read and an abandoned
// write.
struct ZipDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipSourceFree {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};
struct ZipFileClose {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipDiscard>;
using ZipSourcePtr = std::unique_ptr<zip_source_t, ZipSourceFree>;
using ZipFilePtr = std::unique_ptr<zip_file_t, ZipFileClose>;

// libzip's error object needs a matching init and fini, and copying it would run fini twice on the
// same data. It serves calls made before there is an archive to ask for its error.
struct ZipErrorText {
  zip_error_t error;
  ZipErrorText() { zip_error_init(&error); }
  ~ZipErrorText() { zip_error_fini(&error); }
  ZipErrorText(const ZipErrorText&) = delete;
  ZipErrorText& operator=(const ZipErrorText&) = delete;
  QString text() { return QString::fromUtf8(zip_error_strerror(&error)); }
};

QString archiveErrorText(zip_t* archive) { return QString::fromUtf8(zip_error_strerror(zip_get_error(archive))); }

// Splits at both kinds of slash and looks for ".." as a whole segment: "a/../b" and "a\..\b" are
// caught, while "a..b" passes.
bool nameEscapesFolder(const QString& name) {
  if (name.startsWith(u'/') || name.startsWith(u'\\')) return true;
  if (name.size() >= 2 && name.at(1) == u':') return true;  // a drive letter
  const QStringList parts = name.split(QRegularExpression(QStringLiteral("[/\\\\]")));
  return parts.contains(QStringLiteral(".."));
}

// The entry's bytes, reading at most one byte past the cap so that a size the header understates is caught.
std::expected<QByteArray, QString> readEntry(zip_t* archive, zip_uint64_t index, const QString& name,
                                             std::int64_t cap) {
  ZipFilePtr file(zip_fopen_index(archive, index, 0));
  if (!file) return std::unexpected(QStringLiteral("无法解压 ZIP 条目 %1: %2").arg(name, archiveErrorText(archive)));
  QByteArray bytes;
  char chunk[64 * 1024];
  for (;;) {
    const zip_int64_t got = zip_fread(file.get(), chunk, sizeof chunk);
    if (got < 0) {
      return std::unexpected(QStringLiteral("无法解压 ZIP 条目 %1: %2")
                                 .arg(name, QString::fromUtf8(zip_error_strerror(zip_file_get_error(file.get())))));
    }
    if (got == 0) return bytes;
    // The test comes before the append, so the array never grows past the cap. With a cap of
    // 100,000, a first chunk of 65,536 bytes fits and a second full one is refused.
    if (bytes.size() + got > cap) {
      return std::unexpected(QStringLiteral("ZIP 条目 %1 解压后超过 %2 字节上限").arg(name).arg(cap));
    }
    bytes.append(chunk, static_cast<qsizetype>(got));
  }
}

}  // namespace

std::expected<std::vector<ZipArchiveEntry>, QString> readZipArchive(const QByteArray& bytes,
                                                                    const ZipReadLimits& limits) {
  // libzip takes zero bytes for an empty archive; no archive file is empty.
  if (bytes.isEmpty()) return std::unexpected(QStringLiteral("不是有效的 ZIP 压缩包: 数据为空"));
  ZipErrorText error;
  // The 0 tells libzip not to free the buffer. It is not copied either, so the caller's bytes have
  // to stay in place while the archive is open.
  ZipSourcePtr source(zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0,
                                               &error.error));
  if (!source) return std::unexpected(QStringLiteral("无法读取 ZIP 数据: %1").arg(error.text()));
  // Only a successful open takes over the source; after a failed one the smart pointer still has
  // to free it.
  ZipPtr archive(zip_open_from_source(source.get(), ZIP_RDONLY, &error.error));
  if (!archive) return std::unexpected(QStringLiteral("不是有效的 ZIP 压缩包: %1").arg(error.text()));
  (void)source.release();  // the archive owns the source now

  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  if (count > limits.maxEntries) {
    return std::unexpected(QStringLiteral("ZIP 条目数 %1 超过上限 %2").arg(count).arg(limits.maxEntries));
  }
  std::vector<ZipArchiveEntry> entries;
  std::int64_t total = 0;
  for (zip_int64_t index = 0; index < count; ++index) {
    zip_stat_t stat;
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_NAME)) {
      return std::unexpected(QStringLiteral("无法读取 ZIP 条目 %1: %2").arg(index).arg(archiveErrorText(archive.get())));
    }
    const QString name = QString::fromUtf8(stat.name);
    if (nameEscapesFolder(name)) return std::unexpected(QStringLiteral("ZIP 条目名不安全: %1").arg(name));
    // Folder entries are left out of the result, though they count towards maxEntries and their
    // names are checked.
    if (name.endsWith(u'/')) continue;
    // The smaller of the entry limit and what is left of the total: with limits of 100 and 250 and
    // 200 bytes already read, the cap is 50.
    const std::int64_t cap = std::min(limits.maxEntryBytes, limits.maxTotalBytes - total);
    // Refuses an entry by its stated size before unpacking anything; readEntry still counts the
    // real bytes, because that size may be absent or wrong.
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > static_cast<zip_uint64_t>(cap)) {
      return std::unexpected(QStringLiteral("ZIP 条目 %1 解压后 %2 字节，超过上限").arg(name).arg(stat.size));
    }
    auto entryBytes = readEntry(archive.get(), static_cast<zip_uint64_t>(index), name, cap);
    if (!entryBytes) return std::unexpected(entryBytes.error());
    total += entryBytes->size();
    entries.push_back({name, std::move(*entryBytes)});
  }
  return entries;
}

std::expected<QByteArray, QString> writeZipArchive(const std::vector<ZipArchiveEntry>& entries) {
  ZipErrorText error;
  ZipSourcePtr target(zip_source_buffer_create(nullptr, 0, 0, &error.error));
  if (!target) return std::unexpected(QStringLiteral("无法创建 ZIP: %1").arg(error.text()));
  zip_source_keep(target.get());  // read the written bytes back after the archive is closed
  ZipPtr archive(zip_open_from_source(target.get(), ZIP_TRUNCATE, &error.error));
  if (!archive) {
    zip_source_free(target.get());  // drop the reference the failed open left
    return std::unexpected(QStringLiteral("无法创建 ZIP: %1").arg(error.text()));
  }
  for (const ZipArchiveEntry& entry : entries) {
    // The source only points at the entry's bytes, which libzip reads during zip_close, so the
    // entries must stay unchanged until then.
    zip_source_t* data =
        zip_source_buffer(archive.get(), entry.bytes.constData(), static_cast<zip_uint64_t>(entry.bytes.size()), 0);
    if (!data) return std::unexpected(QStringLiteral("无法写入 ZIP 条目 %1: %2").arg(entry.name, archiveErrorText(archive.get())));
    if (zip_file_add(archive.get(), entry.name.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8) < 0) {
      // A successful add hands the source to the archive; after a failed one it is still ours to
      // free.
      zip_source_free(data);
      return std::unexpected(QStringLiteral("无法写入 ZIP 条目 %1: %2").arg(entry.name, archiveErrorText(archive.get())));
    }
  }
  // A failed close leaves the archive open, and the smart pointer then discards it. The release
  // below is therefore right only after success.
  if (zip_close(archive.get()) != 0) {
    return std::unexpected(QStringLiteral("无法写入 ZIP: %1").arg(archiveErrorText(archive.get())));
  }
  (void)archive.release();  // zip_close freed it

  zip_stat_t stat;
  if (zip_source_stat(target.get(), &stat) != 0 || zip_source_open(target.get()) != 0) {
    return std::unexpected(QStringLiteral("无法读取写好的 ZIP"));
  }
  // Left uninitialized because the read fills it; a read that falls short is reported as an error,
  // so unfilled bytes are not returned.
  QByteArray bytes(static_cast<qsizetype>(stat.size), Qt::Uninitialized);
  const zip_int64_t got = zip_source_read(target.get(), bytes.data(), stat.size);
  zip_source_close(target.get());
  if (got != static_cast<zip_int64_t>(stat.size)) return std::unexpected(QStringLiteral("无法读取写好的 ZIP"));
  return bytes;
}
