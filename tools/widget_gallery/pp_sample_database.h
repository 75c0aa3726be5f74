// The client selection gallery scenes' database: a fresh one in a temporary documents root.
#pragma once

#include <QDir>
#include <QTemporaryDir>

#include <memory>

#include "data/app_database.h"
#include "utils/app_documents_path.h"

// A sample database in a temporary documents root, for as long as a scene shows.
class PpSampleDatabase {
 public:
  PpSampleDatabase() {
    registerAppDocumentsRoot(_root.path());
    const QString dbFolder = _root.path() + QStringLiteral("/vexilo_ai/db");
    QDir().mkpath(dbFolder);
    _database = std::make_unique<AppDatabase>(AppDatabaseConfig::inFolder(dbFolder, QStringLiteral("1.0.0")));
  }
  AppDatabase& database() { return *_database; }
  QString root() const { return _root.path(); }

 private:
  QTemporaryDir _root;
  std::unique_ptr<AppDatabase> _database;
};
