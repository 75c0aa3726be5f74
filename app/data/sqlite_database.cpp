/*
 * Wraps SQLite handles in owning C++ objects and turns error codes into SqliteError. A connection
 * prepares statements; values are bound by index from 1, step() moves to the next row and the
 * column getters read it, with columns counted from 0. A transaction begins in its constructor and
 * rolls back in its destructor unless commit() succeeded. Moved-from connections and statements
 * are left with null handles, which SQLite's finalize and close_v2 accept as no-ops.
 */
#include "data/sqlite_database.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <utility>

SqliteError::SqliteError(int code, int extendedCode, const std::string& context, const std::string& message)
    : std::runtime_error(fmt::format("SqliteException({}): {}, {} (code {})", extendedCode, context, message,
                                     extendedCode)),
      _code(code),
      _extendedCode(extendedCode) {}

namespace {

// Reads the error from the connection, so it has to run before another call on the same handle
// replaces it. Without a handle only the generic text for the code is available.
[[noreturn]] void throwFor(sqlite3* db, int code, std::string_view context) {
  const int extended = db != nullptr ? sqlite3_extended_errcode(db) : code;
  const char* message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff = 5 is
  // SQLITE_BUSY.
  throw SqliteError(code & 0xff, extended, std::string(context), message != nullptr ? message : "");
}

}  // namespace

// ---- SqliteStatement

SqliteStatement::SqliteStatement(sqlite3* db, sqlite3_stmt* statement, std::string sql)
    : _db(db), _statement(statement), _sql(std::move(sql)) {}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : _db(std::exchange(other._db, nullptr)),
      _statement(std::exchange(other._statement, nullptr)),
      _sql(std::move(other._sql)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
  if (this != &other) {
    // The old statement is finalized before its handle is overwritten, or it would leak. Without
    // the self-check a self-move would finalize the handle it means to keep.
    sqlite3_finalize(_statement);
    _db = std::exchange(other._db, nullptr);
    _statement = std::exchange(other._statement, nullptr);
    _sql = std::move(other._sql);
  }
  return *this;
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(_statement); }

void SqliteStatement::fail(int code, std::string_view action) const {
  throwFor(_db, code, fmt::format("{} \"{}\"", action, _sql));
}

// Returns the statement for chaining. SQLite refuses a bind on a statement that has been stepped
// and not reset, which ends in fail().
SqliteStatement& SqliteStatement::bind(int index, std::int64_t value) {
  if (const int rc = sqlite3_bind_int64(_statement, index, value); rc != SQLITE_OK) fail(rc, "bind");
  return *this;
}

SqliteStatement& SqliteStatement::bind(int index, double value) {
  if (const int rc = sqlite3_bind_double(_statement, index, value); rc != SQLITE_OK) fail(rc, "bind");
  return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text may go away before step().
  // The length is passed because a string_view need not end in a zero.
  const int rc = sqlite3_bind_text64(_statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK) fail(rc, "bind");
  return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return bind(index, std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

SqliteStatement& SqliteStatement::bind(int index, std::nullptr_t) {
  if (const int rc = sqlite3_bind_null(_statement, index); rc != SQLITE_OK) fail(rc, "bind");
  return *this;
}

SqliteStatement& SqliteStatement::bindBlob(int index, const void* data, std::size_t size) {
  // A zero-length blob is still a blob, not null.
  const int rc = data == nullptr || size == 0 ? sqlite3_bind_zeroblob(_statement, index, 0)
                                              : sqlite3_bind_blob64(_statement, index, data, size, SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) fail(rc, "bind");
  return *this;
}

// True means a row is ready for the column getters, false that the statement has finished. Any
// other result, a busy database included, throws.
bool SqliteStatement::step() {
  const int rc = sqlite3_step(_statement);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Leave the statement reusable; the error is read before the reset replaces it.
  const int extended = sqlite3_extended_errcode(_db);
  const std::string message = sqlite3_errmsg(_db);
  sqlite3_reset(_statement);
  throw SqliteError(rc & 0xff, extended, fmt::format("step \"{}\"", _sql), message);
}

void SqliteStatement::run() {
  while (step()) {
  }
}

// Keeps the bound values; clearBindings() sets them to NULL. The return code is ignored because it
// repeats the failure of the last step(), which has already been thrown.
void SqliteStatement::reset() { sqlite3_reset(_statement); }

void SqliteStatement::clearBindings() { sqlite3_clear_bindings(_statement); }

int SqliteStatement::columnCount() const { return sqlite3_column_count(_statement); }

QString SqliteStatement::columnName(int column) const {
  return QString::fromUtf8(sqlite3_column_name(_statement, column));
}

bool SqliteStatement::isNull(int column) const { return sqlite3_column_type(_statement, column) == SQLITE_NULL; }

std::int64_t SqliteStatement::int64(int column) const { return sqlite3_column_int64(_statement, column); }

double SqliteStatement::real(int column) const { return sqlite3_column_double(_statement, column); }

QString SqliteStatement::text(int column) const {
  // The text is fetched before its length, because a conversion to UTF-8 can change the byte
  // count. SQLite owns the buffer and may replace it at the next step, hence the copy into a
  // QString.
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(_statement, column));
  return QString::fromUtf8(bytes, sqlite3_column_bytes(_statement, column));
}

std::optional<std::int64_t> SqliteStatement::optionalInt64(int column) const {
  const std::int64_t value = sqlite3_column_int64(_statement, column);
  // NULL reads as 0, so only a zero needs the type asked (reading a value as int64 leaves its type as stored).
  if (value == 0 && isNull(column)) return std::nullopt;
  return value;
}

std::optional<QString> SqliteStatement::optionalText(int column) const {
  if (isNull(column)) return std::nullopt;
  return text(column);
}

QByteArray SqliteStatement::blob(int column) const {
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(_statement, column));
  return QByteArray(bytes, sqlite3_column_bytes(_statement, column));
}

// ---- SqliteConnection

SqliteConnection SqliteConnection::open(const QString& path, Mode mode, Sharing sharing) {
  // FULLMUTEX makes SQLite serialize calls on the handle. With NOMUTEX the caller must keep two
  // threads from using the connection at once.
  int flags = sharing == Sharing::AcrossThreads ? SQLITE_OPEN_FULLMUTEX : SQLITE_OPEN_NOMUTEX;
  switch (mode) {
    case Mode::ReadWriteCreate: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    case Mode::ReadWrite: flags |= SQLITE_OPEN_READWRITE; break;
    case Mode::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
  }
  sqlite3* db = nullptr;
  const QByteArray utf8 = path.toUtf8();
  const int rc = sqlite3_open_v2(utf8.constData(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite hands out a handle even on failure, to carry the message; it must still be closed.
    const int extended = db != nullptr ? sqlite3_extended_errcode(db) : rc;
    const std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    throw SqliteError(rc & 0xff, extended, fmt::format("open \"{}\"", utf8.toStdString()), message);
  }
  // From here on result codes carry the extended detail, which is why the throwing code masks them
  // with 0xff.
  sqlite3_extended_result_codes(db, 1);
  return SqliteConnection(db, path);
}

SqliteConnection::SqliteConnection(SqliteConnection&& other) noexcept
    : _db(std::exchange(other._db, nullptr)), _path(std::move(other._path)) {}

SqliteConnection& SqliteConnection::operator=(SqliteConnection&& other) noexcept {
  if (this != &other) {
    sqlite3_close_v2(_db);
    _db = std::exchange(other._db, nullptr);
    _path = std::move(other._path);
  }
  return *this;
}

// close_v2 defers the close until unfinished statements are gone, so a destructor never leaks the handle.
SqliteConnection::~SqliteConnection() { sqlite3_close_v2(_db); }

void SqliteConnection::fail(int code, std::string_view action) const { throwFor(_db, code, action); }

void SqliteConnection::execute(std::string_view sql) {
  // sqlite3_exec needs a zero-terminated string, which a string_view doesn't promise.
  const std::string text(sql);
  char* message = nullptr;
  const int rc = sqlite3_exec(_db, text.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    const std::string detail = message != nullptr ? message : sqlite3_errmsg(_db);
    sqlite3_free(message);
    throw SqliteError(rc & 0xff, sqlite3_extended_errcode(_db), fmt::format("execute \"{}\"", text), detail);
  }
}

SqliteStatement SqliteConnection::prepare(std::string_view sql) {
  sqlite3_stmt* statement = nullptr;
  // Only the first statement in the text is compiled, and no tail is asked for; execute() runs
  // several separated by semicolons.
  const int rc = sqlite3_prepare_v2(_db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
  if (rc != SQLITE_OK) fail(rc, fmt::format("prepare \"{}\"", sql));
  return SqliteStatement(_db, statement, std::string(sql));
}

std::optional<std::int64_t> SqliteConnection::queryInt64(std::string_view sql) {
  SqliteStatement statement = prepare(sql);
  // No row and a NULL in the first column both give none: MAX(id) over an empty table returns one
  // row holding NULL.
  if (!statement.step() || statement.isNull(0)) return std::nullopt;
  return statement.int64(0);
}

std::optional<QString> SqliteConnection::queryText(std::string_view sql) {
  SqliteStatement statement = prepare(sql);
  if (!statement.step() || statement.isNull(0)) return std::nullopt;
  return statement.text(0);
}

int SqliteConnection::userVersion() { return static_cast<int>(queryInt64("PRAGMA user_version").value_or(0)); }

void SqliteConnection::setUserVersion(int version) { execute(fmt::format("PRAGMA user_version = {}", version)); }

void SqliteConnection::setBusyTimeout(int milliseconds) {
  if (const int rc = sqlite3_busy_timeout(_db, milliseconds); rc != SQLITE_OK) fail(rc, "busy_timeout");
}

std::int64_t SqliteConnection::lastInsertRowId() const { return sqlite3_last_insert_rowid(_db); }

std::int64_t SqliteConnection::totalChanges() const { return sqlite3_total_changes64(_db); }

// Autocommit is off between BEGIN and its COMMIT or ROLLBACK. A closed connection counts as not in
// a transaction.
bool SqliteConnection::inTransaction() const { return _db != nullptr && sqlite3_get_autocommit(_db) == 0; }

void SqliteConnection::backupTo(SqliteConnection& destination) {
  sqlite3_backup* backup = sqlite3_backup_init(destination._db, "main", _db, "main");
  if (backup == nullptr) destination.fail(sqlite3_errcode(destination._db), "backup_init");
  // -1 copies all remaining pages in one call. The finish call has to run even when the step
  // failed, as it releases the backup object, so both codes are kept and checked afterwards.
  const int stepCode = sqlite3_backup_step(backup, -1);
  const int finishCode = sqlite3_backup_finish(backup);
  if (stepCode != SQLITE_DONE) destination.fail(stepCode, "backup_step");
  if (finishCode != SQLITE_OK) destination.fail(finishCode, "backup_finish");
}

void SqliteConnection::close() {
  if (_db == nullptr) return;
  // Unlike the destructor's close_v2, this refuses while statements are still open; the handle is
  // then kept and stays usable.
  if (const int rc = sqlite3_close(_db); rc != SQLITE_OK) fail(rc, "close");
  _db = nullptr;
}

// ---- SqliteTransaction

SqliteTransaction::SqliteTransaction(SqliteConnection& connection, Kind kind) : _connection(connection) {
  // Deferred takes no lock until the first access, while Immediate claims the write lock at once.
  // If BEGIN throws, the object is never built and its destructor does not run.
  switch (kind) {
    case Kind::Deferred: _connection.execute("BEGIN DEFERRED"); break;
    case Kind::Immediate: _connection.execute("BEGIN IMMEDIATE"); break;
    case Kind::Exclusive: _connection.execute("BEGIN EXCLUSIVE"); break;
  }
}

SqliteTransaction::~SqliteTransaction() {
  // SQLite may already have rolled back on its own (a full disk, say); only then is there nothing to undo.
  if (_open && _connection.inTransaction()) {
    // An exception leaving a destructor would end the program.
    try {
      _connection.execute("ROLLBACK");
    } catch (const SqliteError&) {
      // The connection is unusable for this transaction either way; the original failure is what matters.
    }
  }
}

void SqliteTransaction::commit() {
  _connection.execute("COMMIT");
  // Reached only when COMMIT succeeded; after a failure such as a busy database the destructor
  // still rolls back.
  _open = false;
}
