/*
 * Reads table and column names from SQLite's own catalog, so that column changes run only where
 * they are still needed.
 */
#include "data/database_schema_columns.h"

#include "data/sqlite_database.h"

namespace DatabaseSchema {

bool tableExists(SqliteConnection& db, const QString& table) {
  SqliteStatement query = db.prepare("SELECT 1 FROM sqlite_master WHERE type='table' AND name=? LIMIT 1");
  query.bind(1, table);
  return query.step();
}

QStringList tableColumns(SqliteConnection& db, const QString& table) {
  SqliteStatement query = db.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(table).toStdString());
  QStringList names;
  const int nameColumn = 1;
  while (query.step()) names.append(query.text(nameColumn));
  return names;
}

void addColumnIfMissing(SqliteConnection& db, const QString& table, const QString& column,
                        const QString& declaration) {
  if (tableColumns(db, table).contains(column)) return;
  db.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column, declaration).toStdString());
}

void dropColumnIfExists(SqliteConnection& db, const QString& table, const QString& column) {
  // A missing table yields an empty list, so the drop then does nothing, whereas the add would
  // fail.
  if (!tableColumns(db, table).contains(column)) return;
  db.execute(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, column).toStdString());
}

}  // namespace DatabaseSchema
