// Counts the upgrade helper's writes to disk and kills the process with SIGKILL just before the chosen one,
// so that it dies with that write, and everything after it, never made.
#pragma once

#include <atomic>
#include <csignal>

namespace test_database {

class UpgradeKillSwitch {
 public:
  // 0 never kills: the helper then only counts, to tell the test how many points there are.
  explicit UpgradeKillSwitch(int killAtWrite) : _killAtWrite(killAtWrite) {}

  // Called before every write, sync, truncation or deletion; the database thread and the file-system seam
  // both call it.
  void beforeWrite() {
    if (++_writes == _killAtWrite) std::raise(SIGKILL);
  }
  int writes() const { return _writes.load(); }

 private:
  std::atomic<int> _writes{0};
  const int _killAtWrite;
};

}  // namespace test_database
