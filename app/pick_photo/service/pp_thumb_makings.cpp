/*
 * The first caller for a key runs the making and publishes its result through a shared Making;
 * later callers join it. The table holds a making only while it runs.
 */
#include "pick_photo/service/pp_thumb_makings.h"

#include "utils/shared_completion.h"

struct PpThumbMakings::Making {
  std::shared_ptr<SharedCompletion> done = std::make_shared<SharedCompletion>();
  HttpAnswer answer;
  int waiters = 0;
};

QCoro::Task<HttpAnswer> PpThumbMakings::once(std::int64_t imageId, QByteArray version,
                                             std::function<QCoro::Task<HttpAnswer>()> make) {
  Key key{imageId, std::move(version)};
  // Nothing waits between this lookup and the emplace below, so two callers cannot both start the
  // same making.
  if (const auto found = _underWay.find(key); found != _underWay.end()) co_return co_await join(found->second);
  const auto making = std::make_shared<Making>();
  _underWay.emplace(key, making);
  try {
    making->answer = co_await make();
  } catch (...) {
    // The entry goes before the waiters are told, so a request after a failure starts a new
    // making.
    _underWay.erase(key);
    making->done->complete(std::current_exception());
    throw;
  }
  // Out of the table before the waiters resume: a request after this one asks the cache.
  _underWay.erase(key);
  making->done->complete();
  HttpAnswer answer = making->answer;  // a copy: co_return moves from what it names
  co_return answer;
}

// Holding the pointer by value keeps the answer alive after the table has dropped the making.
QCoro::Task<HttpAnswer> PpThumbMakings::join(std::shared_ptr<Making> making) {
  ++making->waiters;
  co_await SharedCompletion::wait(making->done);
  HttpAnswer answer = making->answer;
  co_return answer;
}

int PpThumbMakings::waiting() const {
  int count = 0;
  for (const auto& [key, making] : _underWay) count += making->waiters;
  return count;
}
