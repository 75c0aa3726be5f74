// The disk cache of downloaded cloud images: one folder under the system cache folder, a JSON record of
// what it holds, entries older than 7 days count as missing, and at most 2000 entries are kept (the least
// recently stored go first).
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <expected>
#include <memory>
#include <optional>

#include "app_export.h"
#include "utils/app_clock.h"

class APP_EXPORT CloudImageDiskCache {
 public:
  static constexpr char kCacheKey[] = "customCacheKey";
  static constexpr qint64 kStalePeriodMs = 7LL * 24 * 60 * 60 * 1000;
  static constexpr int kMaxObjects = 2000;

  CloudImageDiskCache(QString folder, std::shared_ptr<AppClock> clock, int maxObjects = kMaxObjects);

  // The app's one cache, in <cache folder>/customCacheKey, created on first use.
  static CloudImageDiskCache& instance();

  // The cached bytes of `url` unless missing, stale or unreadable.
  std::optional<QByteArray> find(const QString& url);
  // Stores the bytes; the error says what could not be written.
  std::expected<void, QString> store(const QString& url, const QByteArray& bytes);
  int size() const { return static_cast<int>(_entries.size()); }
  const QString& folder() const { return _folder; }

 private:
  struct Entry {
    QString fileName;
    qint64 storedAtMs = 0;
  };

  void _load();
  std::expected<void, QString> _saveRecord() const;
  void _remove(const QString& url);
  void _evictOverflow(const QString& keep);

  QString _folder;
  std::shared_ptr<AppClock> _clock;
  int _maxObjects;
  QHash<QString, Entry> _entries;
};
