// Slices and parallel groups of the cover loader: sizes, order, concurrency within a group, and how a
// failure stops the run.
#include <gtest/gtest.h>

#include <stdexcept>

#include "run_until_done.h"
#include "utils/project_cover_loader.h"

namespace {

// Runs `runInBatches` and `runWithConcurrency` over the lists 1 to n made here, with callbacks
// that write down what they see. The tasks for the concurrent runs hand control back to the event
// loop once, so the rest of a group can start while the first ones are suspended. Comparing the
// order of started, finished and reported items then reveals where one group ends and the next
// begins.
std::vector<int> numbers(int count) {
  std::vector<int> items;
  for (int i = 1; i <= count; ++i) items.push_back(i);
  return items;
}

TEST(ProjectCoverLoader, BatchesAreSlicesOfSixInOrder) {
  struct Case {
    int items;
    std::vector<std::size_t> slices;
  };
  // No items means no call at all, and 13 items leave a last slice of one.
  for (const Case& c : {Case{0, {}}, Case{6, {6}}, Case{13, {6, 6, 1}}}) {
    std::vector<std::vector<int>> seen;
    std::function<QCoro::Task<>(std::vector<int>)> action = [&seen](std::vector<int> slice) -> QCoro::Task<> {
      seen.push_back(slice);
      co_return;
    };
    test_support::runUntilDone(runInBatches(numbers(c.items), action));
    std::vector<std::size_t> sizes;
    std::vector<int> flat;
    for (const auto& slice : seen) {
      sizes.push_back(slice.size());
      // Joining the slices again shows that no item was lost, repeated or moved.
      flat.insert(flat.end(), slice.begin(), slice.end());
    }
    EXPECT_EQ(sizes, c.slices) << c.items;
    EXPECT_EQ(flat, numbers(c.items));
  }
}

TEST(ProjectCoverLoader, GroupsOfFourRunTogetherAndReportInListOrder) {
  std::vector<std::pair<int, int>> reported;
  std::function<QCoro::Task<int>(int)> task = [](int item) -> QCoro::Task<int> {
    auto yielding = project_cover_loader::yieldToEventLoop();
    co_await yielding;
    co_return item * 10;
  };
  std::function<void(const int&, int)> onResult = [&reported](const int& item, int result) { reported.emplace_back(item, result); };
  // Five items make one full group and a second group with a single task.
  test_support::runUntilDone(runWithConcurrency(numbers(5), task, onResult));
  EXPECT_EQ(reported, (std::vector<std::pair<int, int>>{{1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}}));
}

TEST(ProjectCoverLoader, AllTasksOfAGroupStartBeforeAnyHasFinished) {
  std::vector<int> started;
  std::vector<int> finished;
  std::function<QCoro::Task<int>(int)> task = [&](int item) -> QCoro::Task<int> {
    started.push_back(item);
    // While items 1 to 4 start, nothing has finished. When 5 and 6 start, exactly 4 have, so any
    // other remainder means that groups overlap.
    EXPECT_TRUE(finished.empty() || finished.size() % 4 == 0) << "a task started while its group was running";
    auto yielding = project_cover_loader::yieldToEventLoop();
    co_await yielding;
    finished.push_back(item);
    co_return item;
  };
  std::vector<int> startedWhenFirstReported;
  std::function<void(const int&, int)> onResult = [&](const int&, int) {
    // Keeps what had started at the moment of the first report. Items 5 and 6 must be missing from
    // it.
    if (startedWhenFirstReported.empty()) startedWhenFirstReported = started;
  };
  test_support::runUntilDone(runWithConcurrency(numbers(6), task, onResult));
  EXPECT_EQ(startedWhenFirstReported, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(started, numbers(6));
}

TEST(ProjectCoverLoader, AFailingTaskFailsTheRunAfterItsGroupWithoutItsCallbacks) {
  std::vector<int> started;
  std::vector<int> finished;
  std::vector<int> reported;
  std::function<QCoro::Task<int>(int)> task = [&](int item) -> QCoro::Task<int> {
    started.push_back(item);
    auto yielding = project_cover_loader::yieldToEventLoop();
    co_await yielding;
    finished.push_back(item);
    // Thrown after the item was noted as finished, so item 6 is part of the 8 counted below.
    if (item == 6) throw std::runtime_error("item 6 failed");
    co_return item;
  };
  std::function<void(const int&, int)> onResult = [&](const int& item, int) { reported.push_back(item); };
  EXPECT_THROW(test_support::runUntilDone(runWithConcurrency(numbers(10), task, onResult)), std::runtime_error);
  // Items 5, 7 and 8 succeeded, yet they are not reported, because one failure withholds the
  // results of the whole group.
  EXPECT_EQ(reported, (std::vector<int>{1, 2, 3, 4}));
  // Ten items would make the groups 1-4, 5-8 and 9-10. The failure in the second keeps the third
  // from starting.
  EXPECT_EQ(started, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(finished.size(), 8U) << "the failing group's other tasks finished first";
}

}  // namespace
