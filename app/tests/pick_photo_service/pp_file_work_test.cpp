// File work runs on a worker thread, never the awaiting one, and hands back move-only results.
#include <gtest/gtest.h>

#include <QThread>

#include <memory>

#include "pick_photo/service/pp_file_work.h"
#include "run_until_done.h"

namespace {

TEST(PpFileWorkTest, RunsOffTheAwaitingThreadAndMovesTheResultBack) {
  PpFileWork work;
  QThread* const caller = QThread::currentThread();
  std::function<std::unique_ptr<QThread*>()> where = [] { return std::make_unique<QThread*>(QThread::currentThread()); };
  const std::unique_ptr<QThread*> ran = test_support::runUntilDone(work.run(std::move(where)));
  ASSERT_TRUE(ran);
  EXPECT_NE(*ran, caller);
  EXPECT_NE(*ran, nullptr);
}

}  // namespace
