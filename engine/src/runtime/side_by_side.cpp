#include "runtime/side_by_side.h"

#include <exception>
#include <thread>
#include <vector>

namespace engine {

void run_side_by_side(size_t threads, const std::function<void(size_t thread)>& work) {
  if (threads == 1) {
    work(0);
    return;
  }
  std::vector<std::exception_ptr> faults(threads);
  {
    std::vector<std::jthread> running;
    running.reserve(threads);
    for (size_t t = 0; t < threads; ++t) {
      running.emplace_back([&, t] {
        try {
          work(t);
        } catch (...) {
          faults[t] = std::current_exception();
        }
      });
    }
  }
  for (const std::exception_ptr& fault : faults) {
    if (fault) std::rethrow_exception(fault);
  }
}

}  // namespace engine
