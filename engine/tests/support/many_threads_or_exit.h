// Runs work on more TBB threads than a two-core machine has, so that a task waiting inside a parallel loop
// has others to take up, as it may anywhere; a run that hangs ends the test program, since a task stuck on
// a lock cannot be stopped.
#pragma once

#include <tbb/global_control.h>
#include <tbb/task_arena.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>

namespace engine::testing {

inline constexpr int kManyThreads = 6;

// `work()` on kManyThreads threads; `hang` is printed when it has not returned within `limit`.
template <class Work>
auto run_on_many_threads_or_exit(Work work, const char* hang, std::chrono::seconds limit = std::chrono::minutes(2)) {
  // TBB keeps to the machine's cores unless told otherwise; two cores would give the arena two threads.
  const tbb::global_control threads(tbb::global_control::max_allowed_parallelism, kManyThreads);
  auto run = std::async(std::launch::async, [&] {
    tbb::task_arena arena(kManyThreads);
    return arena.execute(work);
  });
  if (run.wait_for(limit) != std::future_status::ready) {
    std::fprintf(stderr, "%s\n", hang);
    std::_Exit(1);
  }
  return run.get();
}

}  // namespace engine::testing
