// When each photo of the pick grid was taken, read once per path and kept for the whole process: at most
// 500 paths, the first inserted forgotten first (a lookup does not refresh an entry).
#pragma once

#include <QFuture>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>

#include "app_export.h"

class APP_EXPORT PpPickShootTimeCache {
 public:
  static constexpr std::size_t kCapacity = 500;
  // Reads a photo's shoot time in milliseconds; never fails (0 when nothing is known).
  using Resolve = std::function<QFuture<std::int64_t>(const QString& path)>;

  // `resolve` none: the photo's EXIF date, else its modification time, read on the shared thread pool.
  explicit PpPickShootTimeCache(Resolve resolve = {});

  // The one cache of the process, reading on the shared thread pool.
  static PpPickShootTimeCache& shared();

  QCoro::Task<std::int64_t> get(QString path);
  bool contains(const QString& path) const { return _times.contains(path); }
  std::size_t size() const { return _times.size(); }

 private:
  void _insert(const QString& path, std::int64_t shootTimeMs);

  Resolve _resolve;
  std::list<QString> _order;  // oldest insertion first
  std::unordered_map<QString, std::int64_t> _times;
};
