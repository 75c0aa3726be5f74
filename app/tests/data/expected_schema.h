// The tables of the current schema as the data model describes them, and a reader that puts a live
// database into the same normalised form, so that the two can be compared line by line.
#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

class SqliteConnection;

namespace test_schema {

struct ExpectedTable {
  const char* name;
  int columnCount;
  // Runs of columns followed by one declaration, separated by "; ".
  const char* columns;
  std::vector<const char*> foreignKeys;  // "column>table.column ACTION"
  std::vector<const char*> indexes;      // "[unique ]name(columns)[ WHERE ...]"
  std::vector<const char*> constraints;  // "UNIQUE(columns)" or "PK(columns)"
};

const std::vector<ExpectedTable>& expectedTables();

// One line per column ("name|TYPE|notnull|default|pk"), foreign key, index and unique constraint.
struct TableShape {
  QStringList columns;
  QStringList others;  // sorted
};

std::map<QString, TableShape> expectedShapes();
// Every table but sqlite_sequence.
std::map<QString, TableShape> readShapes(SqliteConnection& db);

}  // namespace test_schema
