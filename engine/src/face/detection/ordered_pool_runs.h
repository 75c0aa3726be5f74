// Detector runs of one photo spread over a pool of sessions while the caller's thread takes their results in
// order: the serial work after each run (crop, quality, duplicates) goes on beside the next runs, so that the
// sessions do not wait for it between groups.
#pragma once

#include <cstddef>
#include <functional>

#include "face/detection/detector_session_pool.h"
#include "models/registry/model_records.h"

namespace engine {

// Runs `produce(i, session)` for every i below `count` on the pool's sessions, one thread a session, taking the
// i in rising order, and `consume(i)` on the caller's thread for every i in order, each once its produce has
// returned. At most `ahead` (at least one) i are being produced or waiting to be consumed, so that only that many
// results are held at once. With an empty pool each i is produced on `fallback` and consumed in turn on the
// caller's thread.
// A fault escaping `produce` starts no further runs; the i below the lowest faulting one are all consumed, and
// that fault is rethrown once the sessions' threads have finished. A fault escaping `consume` starts no further
// runs and consumes nothing more, and is rethrown once the threads have finished.
void run_on_pool_in_order(const DetectorSessionPool& pool, const SlotModel& fallback, size_t count, size_t ahead,
                          const std::function<void(size_t, const SlotModel&)>& produce,
                          const std::function<void(size_t)>& consume);

}  // namespace engine
