// Spreading the per-project work of a project list over slices and small parallel groups, yielding to the
// event loop between them so that the list stays responsive while covers load.
#pragma once

#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <vector>

namespace project_cover_loader {

inline constexpr std::size_t kSliceSize = 6;
inline constexpr std::size_t kGroupSize = 4;

// Lets pending events run before the next piece of work.
inline QCoro::Task<> yieldToEventLoop() { co_await QCoro::sleepFor(std::chrono::milliseconds(0)); }

}  // namespace project_cover_loader

// Runs `action` on slices of six items in order, one slice at a time.
template <class Item>
QCoro::Task<> runInBatches(std::vector<Item> items, std::function<QCoro::Task<>(std::vector<Item>)> action) {
  using namespace project_cover_loader;
  for (std::size_t first = 0; first < items.size(); first += kSliceSize) {
    const std::size_t last = std::min(items.size(), first + kSliceSize);
    auto running = action(std::vector<Item>(items.begin() + first, items.begin() + last));
    co_await running;
    auto yielding = yieldToEventLoop();
    co_await yielding;
  }
}

// Starts the task of four items at once, waits for all four, then hands each item and its result to
// `onResult` in list order; group after group. A failing task fails the run once its group has finished:
// no callback of that group runs and no later group starts.
template <class Item, class Result>
QCoro::Task<> runWithConcurrency(std::vector<Item> items, std::function<QCoro::Task<Result>(Item)> task,
                                 std::function<void(const Item&, Result)> onResult) {
  using namespace project_cover_loader;
  for (std::size_t first = 0; first < items.size(); first += kGroupSize) {
    const std::size_t last = std::min(items.size(), first + kGroupSize);
    std::vector<QCoro::Task<Result>> running;
    for (std::size_t i = first; i < last; ++i) running.push_back(task(items[i]));
    std::vector<Result> results;
    std::exception_ptr failure;
    for (auto& started : running) {
      try {
        results.push_back(co_await started);
      } catch (...) {
        if (!failure) failure = std::current_exception();  // rethrown once the whole group has finished
      }
    }
    if (failure) std::rethrow_exception(failure);
    for (std::size_t i = first; i < last; ++i) onResult(items[i], std::move(results[i - first]));
    auto yielding = yieldToEventLoop();
    co_await yielding;
  }
}
