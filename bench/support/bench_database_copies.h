// Writes timed on fresh copies of one template database, beside the sqlite3 shell running a SQL file on its
// own copy: for the benchmarks of the app's repositories. Header only: it needs the app's Qt types, which the
// plain support library does not link.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "data/database_files.h"
#include "support/bench_process.h"
#include "support/bench_rounds.h"

namespace bench {

// A copy of the template folder's database in `folder` (made when missing), replacing an older copy and its
// journal files; the copy's path.
inline QString fresh_database_copy(const QString& templateFolder, const QString& folder) {
  QDir().mkpath(folder);
  const QString target = QDir(folder).filePath(QString::fromLatin1(kDatabaseFileName));
  for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(target + QString::fromLatin1(suffix));
  if (!QFile::copy(QDir(templateFolder).filePath(QString::fromLatin1(kDatabaseFileName)), target)) {
    throw std::runtime_error("cannot copy the template database");
  }
  return target;
}

// Seconds of the sqlite3 shell running the SQL file on the database, stopping at the first error.
inline double time_sqlite_shell_script(const QString& databasePath, const QString& sqlPath) {
  const Command shell{.args = {"sqlite3", "-bail", QFile::encodeName(databasePath).toStdString()},
                      .input_file = QFile::encodeName(sqlPath).toStdString(),
                      .output_file = "/dev/null"};
  const auto seconds = run_timed(shell);
  if (!seconds) throw std::runtime_error("sqlite3 failed on the SQL file (is the sqlite3 shell installed?)");
  return *seconds;
}

// `rounds` runs of measure(folder, database path) on fresh copies, each checked by check(database path);
// best and median seconds.
template <class Measure, class Check>
BestAndMedian rounds_on_fresh_copies(int rounds, const QString& templateFolder, const QString& folder, Measure measure,
                                     Check check) {
  std::vector<double> seconds;
  for (int round = 0; round < rounds; ++round) {
    const QString database = fresh_database_copy(templateFolder, folder);
    seconds.push_back(measure(folder, database));
    check(database);
  }
  std::ranges::sort(seconds);
  return {seconds.front(), median(seconds)};
}

}  // namespace bench
