// Recognises a database that cannot be written from an error or its text.
#pragma once

#include <QString>

#include <exception>

#include "app_export.h"

// The lower-cased text names a read-only database, or SQLite's extended code 776 (a read-only rollback).
APP_EXPORT bool isReadonlyDatabaseError(const QString& text);
// isReadonlyDatabaseError of the error's text form, trimmed.
APP_EXPORT bool isReadonlyDatabaseFailure(const std::exception& error);
