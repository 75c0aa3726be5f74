// The schema of a new database, gathered from the tools: each tool keeps its tables in a file of its own
// (database_schema_<tool>.cpp) and lists its create routine in schemaParts(). The upgrade ladder calls the
// same routines by name in the steps that brought their tables in.
#pragma once

#include <span>

#include "app_export.h"

class SqliteConnection;

namespace DatabaseSchema {

// Creates the current form of one tool's tables and indexes on a new file.
using SchemaPart = void (*)(SqliteConnection& db);

// In creation order, which is the order of the objects in a new file: a new tool's part goes last.
APP_EXPORT std::span<const SchemaPart> schemaParts();

}  // namespace DatabaseSchema
