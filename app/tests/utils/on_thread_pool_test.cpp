// Jobs awaited on the global thread pool: the job runs off the awaiting thread, the coroutine resumes on
// it with the job's own result or exception, and many awaited at once each get theirs.
#include <QThread>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "run_until_done.h"
#include "utils/on_thread_pool.h"

// Named, not anonymous: the coroutine frames of the test support's templates hold these types.
namespace on_thread_pool_test {

struct Hop {
  int value = 0;
  QThread* ranOn = nullptr;
  QThread* resumedOn = nullptr;
};

OnThreadPool<Hop> doubledOnThePool(int value) {
  return OnThreadPool<Hop>([value] { return Hop{.value = 2 * value, .ranOn = QThread::currentThread()}; });
}

QCoro::Task<Hop> hop(int value) {
  Hop result = co_await doubledOnThePool(value);
  result.resumedOn = QThread::currentThread();
  co_return result;
}

OnThreadPool<std::unique_ptr<int>> failingOnThePool() {
  return OnThreadPool<std::unique_ptr<int>>([]() -> std::unique_ptr<int> { throw std::runtime_error("读取失败"); });
}

OnThreadPool<std::unique_ptr<int>> boxedOnThePool(int value) {
  return OnThreadPool<std::unique_ptr<int>>([value] { return std::make_unique<int>(value); });
}

QCoro::Task<int> unboxed(int value) {
  const std::unique_ptr<int> boxed = co_await boxedOnThePool(value);
  co_return *boxed;
}

QCoro::Task<bool> failure() {
  try {
    co_await failingOnThePool();
  } catch (const std::runtime_error& error) {
    co_return std::string(error.what()) == "读取失败";
  }
  co_return false;
}

QCoro::Task<std::vector<Hop>> manyAtOnce(int count) {
  std::vector<QCoro::Task<Hop>> started;
  for (int i = 0; i < count; ++i) started.push_back(hop(i));
  std::vector<Hop> results;
  for (auto& task : started) results.push_back(co_await task);
  co_return results;
}

TEST(OnThreadPool, TheJobRunsOffTheAwaitingThreadWhichResumesWithItsResult) {
  const Hop result = test_support::runUntilDone(hop(21));
  EXPECT_EQ(result.value, 42);
  EXPECT_NE(result.ranOn, QThread::currentThread());
  EXPECT_EQ(result.resumedOn, QThread::currentThread());
}

TEST(OnThreadPool, AMoveOnlyResultAndAnExceptionReachTheAwaiter) {
  EXPECT_EQ(test_support::runUntilDone(unboxed(7)), 7);
  EXPECT_TRUE(test_support::runUntilDone(failure()));
}

TEST(OnThreadPool, ManyAwaitedAtOnceEachResumeOnceWithTheirOwnResult) {
  constexpr int kCount = 500;
  const std::vector<Hop> results = test_support::runUntilDone(manyAtOnce(kCount));
  ASSERT_EQ(results.size(), std::size_t{kCount});
  for (int i = 0; i < kCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(results[static_cast<std::size_t>(i)].value, 2 * i);
    EXPECT_EQ(results[static_cast<std::size_t>(i)].resumedOn, QThread::currentThread());
  }
}

}  // namespace on_thread_pool_test
