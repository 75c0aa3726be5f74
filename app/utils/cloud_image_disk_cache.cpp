/*
 * Keeps image bytes in files named by a hash of their URL, with an in-memory index that is loaded
 * once from a JSON record and written back by each successful store. A lookup goes through the
 * index, then the age check, then the file, and drops the entry if either of the last two fails.
 * Storing writes the image first, then indexes it, evicts the overflow and saves the record.
 */
#include "utils/cloud_image_disk_cache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <vector>

namespace {

QString recordPath(const QString& folder) {
  return QDir(folder).filePath(QString::fromLatin1(CloudImageDiskCache::kCacheKey) + QStringLiteral(".json"));
}

// The hex digest has a fixed length and no characters special to a path, whatever the URL holds.
// The same URL maps to the same file, so storing it again replaces the old bytes.
QString fileNameFor(const QString& url) {
  return QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex());
}

}  // namespace

CloudImageDiskCache::CloudImageDiskCache(QString folder, std::shared_ptr<AppClock> clock, int maxObjects)
    : _folder(std::move(folder)), _clock(std::move(clock)), _maxObjects(maxObjects) {
  _load();
}

CloudImageDiskCache& CloudImageDiskCache::instance() {
  static CloudImageDiskCache cache(
      QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QString::fromLatin1(kCacheKey)),
      systemAppClock());
  return cache;
}

// An unreadable record starts the cache empty: it only holds copies of what the network serves.
void CloudImageDiskCache::_load() {
  QFile file(recordPath(_folder));
  if (!file.open(QIODevice::ReadOnly)) return;
  const QJsonObject record = QJsonDocument::fromJson(file.readAll()).object();
  for (auto it = record.begin(); it != record.end(); ++it) {
    const QJsonObject entry = it.value().toObject();
    const QString fileName = entry.value(QStringLiteral("file")).toString();
    if (fileName.isEmpty()) continue;
    // A missing time reads as 0, which makes the entry the oldest in the cache. Whether the image
    // file still exists is found out only when it is looked up.
    _entries.insert(it.key(), Entry{fileName, entry.value(QStringLiteral("storedAtMs")).toInteger()});
  }
}

std::expected<void, QString> CloudImageDiskCache::_saveRecord() const {
  QJsonObject record;
  for (auto it = _entries.begin(); it != _entries.end(); ++it) {
    record.insert(it.key(), QJsonObject{{QStringLiteral("file"), it->fileName},
                                        {QStringLiteral("storedAtMs"), it->storedAtMs}});
  }
  QSaveFile file(recordPath(_folder));
  if (!file.open(QIODevice::WriteOnly)) return std::unexpected(QStringLiteral("无法写入图片缓存记录: ") + file.fileName());
  // The result of the write needs no check here, because QSaveFile remembers a write error and
  // commit() then fails. Until the commit succeeds, the previous record stays in place.
  file.write(QJsonDocument(record).toJson(QJsonDocument::Compact));
  if (!file.commit()) return std::unexpected(QStringLiteral("无法写入图片缓存记录: ") + file.fileName());
  return {};
}

std::optional<QByteArray> CloudImageDiskCache::find(const QString& url) {
  const auto it = _entries.constFind(url);
  if (it == _entries.cend()) return std::nullopt;
  const qint64 now = _clock->now().toMSecsSinceEpoch();
  // An entry aged exactly 604800000 ms is still served; one millisecond more and it is removed.
  if (now - it->storedAtMs > kStalePeriodMs) {
    _remove(url);
    return std::nullopt;
  }
  QFile file(QDir(_folder).filePath(it->fileName));
  if (!file.open(QIODevice::ReadOnly)) {
    _remove(url);
    return std::nullopt;
  }
  return file.readAll();
}

std::expected<void, QString> CloudImageDiskCache::store(const QString& url, const QByteArray& bytes) {
  // The folder is made here and not in the constructor, so a cache that is only read creates
  // nothing on disk. mkpath also succeeds when the folder already exists.
  if (!QDir().mkpath(_folder)) return std::unexpected(QStringLiteral("无法创建图片缓存目录: ") + _folder);
  const QString fileName = fileNameFor(url);
  QSaveFile file(QDir(_folder).filePath(fileName));
  // A short write or failed commit returns before the index is touched, so an earlier image of
  // this URL keeps its file and entry.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    return std::unexpected(QStringLiteral("无法写入图片缓存: ") + file.fileName());
  }
  _entries.insert(url, Entry{fileName, _clock->now().toMSecsSinceEpoch()});
  // Eviction comes before saving, so the record does not list the entries it drops.
  _evictOverflow(url);
  return _saveRecord();
}

void CloudImageDiskCache::_remove(const QString& url) {
  const auto it = _entries.find(url);
  if (it == _entries.end()) return;
  QFile::remove(QDir(_folder).filePath(it->fileName));
  _entries.erase(it);
  // The record is rewritten with the next store; a stale line in it is dropped again on the next find.
}

// The least recently stored entries go first, never the one just stored.
void CloudImageDiskCache::_evictOverflow(const QString& keep) {
  // With a limit of 2000, a store that brings the index to 2001 entries gives an overflow of 1,
  // and one entry goes.
  const int overflow = size() - _maxObjects;
  if (overflow <= 0) return;
  // The URLs are copied out because _remove erases from the hash, which must not happen while it
  // is being iterated. Pairs sort by time first, then by URL when times are equal.
  std::vector<std::pair<qint64, QString>> byAge;
  byAge.reserve(_entries.size());
  for (auto it = _entries.cbegin(); it != _entries.cend(); ++it) {
    if (it.key() != keep) byAge.emplace_back(it->storedAtMs, it.key());
  }
  std::sort(byAge.begin(), byAge.end());
  for (int i = 0; i < overflow; ++i) _remove(byAge[static_cast<std::size_t>(i)].second);
}
