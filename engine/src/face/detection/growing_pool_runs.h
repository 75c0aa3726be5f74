// Detector runs of one photo whose number grows while they go: a run may queue further runs (the second looks
// at what it found), which the pool's sessions take after every run queued before them. A session that finds
// nothing left to take waits while runs are still going that may queue more, so that the further runs fill the
// sessions left idle by the last runs of the first ones instead of making a stage of their own after them.
#pragma once

#include <cstddef>
#include <functional>

#include "face/detection/detector_session_pool.h"
#include "models/registry/model_records.h"

namespace engine {

// Queues further runs from inside a run.
class GrowingRuns {
 public:
  virtual ~GrowingRuns() = default;
  // Queues `count` more runs; returns the index of the first (the indices follow those queued before).
  virtual size_t add(size_t count) = 0;
};

// Runs `work(i, session, runs)` for i from 0 below `count` and for every i a run queues through `runs`, each
// once, on one thread per pool session (the caller's own when the pool holds one), taking the i in rising order.
// With an empty pool every i runs in turn on `fallback` on the caller's thread. Returns once no run is going and
// none is left; a fault escaping `work` starts no further runs, and the fault of the lowest faulting i is
// rethrown once every thread has finished.
void run_growing_on_pool(const DetectorSessionPool& pool, const SlotModel& fallback, size_t count,
                         const std::function<void(size_t, const SlotModel&, GrowingRuns&)>& work);

}  // namespace engine
