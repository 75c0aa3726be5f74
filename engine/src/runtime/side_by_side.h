// Work split over a few threads of its own that all end before the call returns.
#pragma once

#include <cstddef>
#include <functional>

namespace engine {

// Runs `work(t)` for every t below `threads`, each on a thread of its own (on the caller's thread when there is
// one); returns when all are done, then rethrows the first fault that escaped `work`.
void run_side_by_side(size_t threads, const std::function<void(size_t thread)>& work);

}  // namespace engine
