// Keeps the database thread busy until released. Work queued behind the hold cannot finish early, so a
// test sees an operation's intermediate state however fast the database thread is.
#pragma once

#include <QCoreApplication>

#include <atomic>
#include <future>
#include <memory>
#include <optional>

#include "data/app_database.h"
#include "run_until_done.h"

namespace test_support {

class DatabaseHold {
 public:
  // Returns once the database thread has taken the held job, so everything asked from here on queues
  // behind it.
  explicit DatabaseHold(AppDatabase& database) {
    const auto taken = queue(database);
    while (!taken->load()) QCoreApplication::processEvents();
  }
  struct Queued {};
  static constexpr Queued queued{};
  // Queues the held job behind what was asked before and returns at once: the database thread stops when
  // it reaches the job, between the work asked before this hold and the work asked after it.
  DatabaseHold(AppDatabase& database, Queued) { queue(database); }
  DatabaseHold(const DatabaseHold&) = delete;
  DatabaseHold& operator=(const DatabaseHold&) = delete;
  ~DatabaseHold() { release(); }

  // Lets the database thread go on and waits until the held job has ended.
  void release() {
    if (!_job) return;
    _gate.set_value();
    runUntilDone(std::move(*_job));
    _job.reset();
  }

 private:
  std::shared_ptr<std::atomic<bool>> queue(AppDatabase& database) {
    std::shared_future<void> released = _gate.get_future().share();
    auto taken = std::make_shared<std::atomic<bool>>(false);
    _job.emplace(database.run([released, taken](SqliteConnection&) {
      taken->store(true);
      released.wait();
      return 0;
    }));
    return taken;
  }

  std::promise<void> _gate;
  std::optional<QCoro::Task<int>> _job;
};

}  // namespace test_support
