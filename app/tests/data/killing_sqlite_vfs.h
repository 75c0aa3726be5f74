// A SQLite VFS, installed as the default for the process, that passes everything to the platform's VFS and
// reports each write, sync, truncation and file deletion to a kill switch first.
#pragma once

#include <sqlite3.h>

#include "upgrade_kill_switch.h"

namespace test_database {

class KillingSqliteVfs {
 public:
  explicit KillingSqliteVfs(UpgradeKillSwitch& killSwitch);
  ~KillingSqliteVfs();
  KillingSqliteVfs(const KillingSqliteVfs&) = delete;
  KillingSqliteVfs& operator=(const KillingSqliteVfs&) = delete;

  UpgradeKillSwitch& killSwitch() const { return _killSwitch; }
  sqlite3_vfs* inner() const { return _inner; }

 private:
  UpgradeKillSwitch& _killSwitch;
  sqlite3_vfs* _inner;
  sqlite3_vfs _vfs{};
};

}  // namespace test_database
