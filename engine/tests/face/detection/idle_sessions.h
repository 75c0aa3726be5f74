// A pool of sessions that hold no model, for tests of how runs are spread over a pool: only which session a
// run is handed is looked at.
#pragma once

#include <cstddef>
#include <memory>

#include "face/detection/detector_session_pool.h"

namespace engine::testing {

inline DetectorSessionPool idle_sessions(size_t sessions) {
  DetectorSessionPool pool;
  for (size_t i = 0; i < sessions; ++i) pool.push_back(std::make_shared<SlotModel>());
  return pool;
}

}  // namespace engine::testing
