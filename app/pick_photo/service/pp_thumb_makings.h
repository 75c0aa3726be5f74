// The thumbnails being made, one making per photo version: a request for a version already under way
// waits for that making and gets its answer (the bytes, or the failure) instead of starting another.
// Single-threaded: used on the UI thread.
#pragma once

#include <QByteArray>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "app_export.h"
#include "server/http/http_exchange.h"

class APP_EXPORT PpThumbMakings {
 public:
  // The answer of the making of (imageId, version): the one under way, or `make` run now as it.
  QCoro::Task<HttpAnswer> once(std::int64_t imageId, QByteArray version, std::function<QCoro::Task<HttpAnswer>()> make);

  // Requests waiting for a making under way that another request started.
  int waiting() const;

 private:
  struct Making;
  using Key = std::pair<std::int64_t, QByteArray>;

  QCoro::Task<HttpAnswer> join(std::shared_ptr<Making> making);

  std::map<Key, std::shared_ptr<Making>> _underWay;
};
