// Small schema probes and idempotent column changes used by the upgrade ladder.
#pragma once

#include <QString>
#include <QStringList>

#include "app_export.h"

class SqliteConnection;

namespace DatabaseSchema {

APP_EXPORT bool tableExists(SqliteConnection& db, const QString& table);
// The table's column names in table order (empty for a missing table).
APP_EXPORT QStringList tableColumns(SqliteConnection& db, const QString& table);
// Fails (and so rolls the upgrade back) when the table does not exist.
APP_EXPORT void addColumnIfMissing(SqliteConnection& db, const QString& table, const QString& column,
                                   const QString& declaration);
// SQLite's own column drop; no rebuild of the table.
APP_EXPORT void dropColumnIfExists(SqliteConnection& db, const QString& table, const QString& column);

}  // namespace DatabaseSchema
