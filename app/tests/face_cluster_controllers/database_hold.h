// Keeps the database thread busy until released. Work queued behind the hold cannot finish early, so a
// test sees an operation's intermediate state however fast the database thread is.
#pragma once

#include <future>
#include <optional>

#include "data/app_database.h"
#include "run_until_done.h"

namespace fc_test {

class DatabaseHold {
 public:
  explicit DatabaseHold(AppDatabase& database) {
    std::shared_future<void> released = _gate.get_future().share();
    _job.emplace(database.run([released](SqliteConnection&) {
      released.wait();
      return 0;
    }));
  }
  DatabaseHold(const DatabaseHold&) = delete;
  DatabaseHold& operator=(const DatabaseHold&) = delete;
  ~DatabaseHold() { release(); }

  // Lets the database thread go on and waits until the held job has ended.
  void release() {
    if (!_job) return;
    _gate.set_value();
    test_support::runUntilDone(std::move(*_job));
    _job.reset();
  }

 private:
  std::promise<void> _gate;
  std::optional<QCoro::Task<int>> _job;
};

}  // namespace fc_test
