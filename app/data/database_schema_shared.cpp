#include "data/database_schema_shared.h"

#include "data/sqlite_database.h"

namespace DatabaseSchema {

void createTrackingTable(SqliteConnection& db) {
  db.execute(R"sql(
CREATE TABLE IF NOT EXISTS tracking_events (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  event_id TEXT NOT NULL UNIQUE,
  payload TEXT NOT NULL,
  retry_count INTEGER DEFAULT 0,
  created_at INTEGER NOT NULL
);
)sql");
}

}  // namespace DatabaseSchema
