/*
 * Probes the database folder and the database's files for write access, and tries one repair with
 * chmod when a probe fails. Only the folder is probed again afterwards, and that second result
 * decides whether the call throws.
 */
#include "data/database_path_guard.h"

#include <QDebug>
#include <QDir>

#include "data/database_exceptions.h"
#include "data/database_files.h"

namespace {

bool folderPassesProbe(DatabaseFileSystem& fs, const QString& folder) {
  const QString probe = QDir(folder).filePath(QString::fromLatin1(kDatabaseWriteProbeName));
  // The folder passes only if a file can be both created and removed in it.
  if (!fs.writeFileSynced(probe, QByteArrayLiteral("1"))) return false;
  return fs.removeFile(probe).has_value();
}

bool filesPassAppend(DatabaseFileSystem& fs, const QString& databasePath) {
  for (const QString& path : databaseSnapshotFiles(databasePath)) {
    // A file that does not exist yet counts as passing, so a first start is not refused for a
    // database still to be created.
    if (fs.exists(path) && !fs.probeAppend(path)) return false;
  }
  return true;
}

}  // namespace

void ensureDatabaseWritable(DatabaseFileSystem& fs, const QString& databasePath) {
  const QString folder = databaseFolderOf(databasePath);
  valueOrThrow(fs.createDirectories(folder));
  if (folderPassesProbe(fs, folder) && filesPassAppend(fs, databasePath)) return;

  qDebug().noquote() << "[DB-OPEN] pathGuard.repair" << folder;
  // Only the permission bits: Linux has no user-immutable flag that a user could have set and clear.
  fs.runCommand(QStringLiteral("chmod"), {QStringLiteral("u+w"), folder});
  for (const QString& path : databaseSnapshotFiles(databasePath)) {
    if (fs.exists(path)) fs.runCommand(QStringLiteral("chmod"), {QStringLiteral("u+w"), path});
  }
  // The results of the chmod runs are not looked at; this second probe tells whether they helped.
  if (!folderPassesProbe(fs, folder)) throw DatabaseStateError(dirNotWritableMessage(folder));
}
