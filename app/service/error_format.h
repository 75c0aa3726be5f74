// One Chinese sentence for any failure the user sees, hiding technical detail: engine internals, model
// file paths and SQLite messages become short advice.
#pragma once

#include <QString>

#include <exception>

#include "app_export.h"

// The text for an error raised by the app, the database, or the engine; never empty.
APP_EXPORT QString formatUserError(const std::exception& error);
// The text for an error known only by its text form (empty: no error); never empty.
APP_EXPORT QString formatUserErrorText(const QString& errorText);

// The error's own text, as a message names it after its subject: an engine failure's text without the
// exception's name, any other error's what().
APP_EXPORT QString errorOwnText(const std::exception& error);

// Technical texts (missing AI resources, engine internals, file paths) become the advice for them; other
// texts are returned unchanged.
APP_EXPORT QString userFacingTechnicalMessage(const QString& text);
// The SQLite part of a database error text ("SqliteException(<code>): …)"), or the read-only phrase;
// other texts unchanged.
APP_EXPORT QString shortenSqliteMessage(const QString& text);
