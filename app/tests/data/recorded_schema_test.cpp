// The CREATE statements that a new file and the upgrade ladder run, word for word and in order, against the
// ones recorded in data/recorded_schema: gathering the schema from the tools' own files changes none of it.
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "data/database_fixtures.h"
#include "data/database_schema_ladder.h"
#include "data/sqlite_database.h"
#include "vexilo_test_paths.h"

namespace {

// Each CREATE statement the connection starts while `body` runs, without the whitespace around it.
QStringList tracedCreateStatements(SqliteConnection& db, const std::function<void(SqliteConnection&)>& body) {
  QStringList statements;
  auto record = [](unsigned, void* context, void*, void* text) -> int {
    const QString statement = QString::fromUtf8(static_cast<const char*>(text)).trimmed();
    if (statement.startsWith(QLatin1String("CREATE"))) static_cast<QStringList*>(context)->append(statement);
    return 0;
  };
  sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, record, &statements);
  body(db);
  sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
  return statements;
}

// The recorded statements are separated by blank lines.
QStringList recordedStatements(const QString& fileName) {
  QFile file(QString::fromStdString(vexilo::test_path("VEXILO_RECORDED_SCHEMA_DIR")) + u'/' + fileName);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).trimmed().split(QStringLiteral("\n\n"));
}

struct RecordedRun {
  const char* fileName;
  std::function<void(const QString& path)> prepare;
  std::function<void(SqliteConnection&)> run;
};

TEST(RecordedSchema, NewFileAndLadderRunTheRecordedCreateStatements) {
  const std::vector<RecordedRun> runs = {
      {"new_file.sql", [](const QString&) {}, DatabaseSchema::createAll},
      // Every step on a file of the current form: the steps' own create routines run, word for word.
      {"upgrade_from_1.sql", [](const QString& path) { test_database::makeDatabase(path, 1); },
       [](SqliteConnection& db) { DatabaseSchema::upgrade(db, 1); }},
  };
  for (const RecordedRun& run : runs) {
    SCOPED_TRACE(run.fileName);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vexilo_ai.db"));
    run.prepare(path);
    SqliteConnection db = SqliteConnection::open(path);
    const QStringList actual = tracedCreateStatements(db, run.run);
    const QStringList recorded = recordedStatements(QString::fromLatin1(run.fileName));
    ASSERT_FALSE(recorded.isEmpty());
    for (qsizetype i = 0; i < std::min(actual.size(), recorded.size()); ++i) {
      ASSERT_EQ(actual[i].toStdString(), recorded[i].toStdString()) << "statement " << i;
    }
    EXPECT_EQ(actual.size(), recorded.size());
  }
}

}  // namespace
