// The failures of opening the app's database that the start-up's recovery dialogs handle, and the state
// errors of the database layer.
#pragma once

#include <QString>

#include <stdexcept>

#include "app_export.h"

// The marker by which an open failure is recognised as the writability guard's error.
inline constexpr char kDatabaseDirNotWritableMarker[] = "数据库目录不可写";

// The message of the guard's error for a folder that stays unwritable after repair.
APP_EXPORT QString dirNotWritableMessage(const QString& folder);

// The database layer was asked for something its state does not allow (an unwritable folder, a backup
// that cannot be restored, a nested write).
class APP_EXPORT DatabaseStateError : public std::runtime_error {
 public:
  explicit DatabaseStateError(const QString& message);
  QString message() const { return QString::fromUtf8(what()); }
};

// The stored schema is newer than this app supports.
class APP_EXPORT DatabaseIncompatibleException : public std::runtime_error {
 public:
  DatabaseIncompatibleException(int dbVersion, QString appVersion, int supportedVersion);

  int dbVersion() const { return _dbVersion; }
  const QString& appVersion() const { return _appVersion; }
  int supportedVersion() const { return _supportedVersion; }
  QString summary() const;
  QString message() const { return QString::fromUtf8(what()); }

 private:
  int _dbVersion;
  QString _appVersion;
  int _supportedVersion;
};

// The database cannot be read or written where it lies.
class APP_EXPORT DatabaseReadonlyException : public std::runtime_error {
 public:
  explicit DatabaseReadonlyException(QString dbPath);

  const QString& dbPath() const { return _dbPath; }
  QString summary() const;
  QString message() const { return QString::fromUtf8(what()); }

 private:
  QString _dbPath;
};
