/*
 * Answers from a map and runs the resolver only for paths the map lacks. _order lists the same
 * paths by insertion, so the two containers must change together.
 */
#include "pick_photo/page/grid/pp_pick_shoot_time_cache.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>


#include "service/pr_shoot_time.h"

PpPickShootTimeCache::PpPickShootTimeCache(Resolve resolve) : _resolve(std::move(resolve)) {
  if (!_resolve)
    _resolve = [](const QString& path) { return QtConcurrent::run([path] { return resolveShootTimeMs(path); }); };
}

PpPickShootTimeCache& PpPickShootTimeCache::shared() {
  static PpPickShootTimeCache cache;
  return cache;
}

QCoro::Task<std::int64_t> PpPickShootTimeCache::get(QString path) {
  if (const auto known = _times.find(path); known != _times.end()) co_return known->second;
  // Other lookups can change the map while this one is suspended, so no iterator is kept across
  // the wait and _insert searches again.
  const std::int64_t shootTimeMs = co_await _resolve(path);
  _insert(path, shootTimeMs);
  co_return shootTimeMs;
}

void PpPickShootTimeCache::_insert(const QString& path, std::int64_t shootTimeMs) {
  // Two lookups of one path before the first answer both resolve it: the later value replaces the earlier
  // one in its place.
  if (const auto known = _times.find(path); known != _times.end()) {
    known->second = shootTimeMs;
    return;
  }
  // Room is made before adding, so the size never passes 500.
  while (_times.size() >= kCapacity) {
    _times.erase(_order.front());
    _order.pop_front();
  }
  _order.push_back(path);
  _times.emplace(path, shootTimeMs);
}
