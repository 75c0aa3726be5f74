// A thin, move-only RAII layer over libsqlite3: connections, prepared statements, transactions and the
// online backup. Every failure throws SqliteError carrying SQLite's result codes.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app_export.h"

struct sqlite3;
struct sqlite3_stmt;

// A failed SQLite call. The text form is "SqliteException(<extended code>): <what was done>, <SQLite's
// message> (code <extended code>)" so that readers of error texts can recognise it.
class APP_EXPORT SqliteError : public std::runtime_error {
 public:
  SqliteError(int code, int extendedCode, const std::string& context, const std::string& message);

  int code() const { return _code; }
  int extendedCode() const { return _extendedCode; }

 private:
  int _code;
  int _extendedCode;
};

class SqliteConnection;

class APP_EXPORT SqliteStatement {
 public:
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement& operator=(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;
  ~SqliteStatement();

  // Parameters count from 1, as in SQLite.
  SqliteStatement& bind(int index, std::int64_t value);
  SqliteStatement& bind(int index, int value) { return bind(index, std::int64_t{value}); }
  SqliteStatement& bind(int index, double value);
  SqliteStatement& bind(int index, std::string_view text);
  SqliteStatement& bind(int index, const QString& text);
  SqliteStatement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
  SqliteStatement& bind(int index, std::nullptr_t);
  // The bytes are copied into the statement.
  SqliteStatement& bindBlob(int index, const void* data, std::size_t size);
  SqliteStatement& bindBlob(int index, const QByteArray& data) {
    return bindBlob(index, data.constData(), static_cast<std::size_t>(data.size()));
  }

  // True while a row is available; false once the statement has run to its end.
  bool step();
  // Runs a statement that returns no rows to its end.
  void run();
  // Makes the statement ready to run again; bindings are kept.
  void reset();
  void clearBindings();

  int columnCount() const;
  QString columnName(int column) const;
  bool isNull(int column) const;
  std::int64_t int64(int column) const;
  double real(int column) const;
  QString text(int column) const;
  QByteArray blob(int column) const;
  // The column's value read as int64 or text; none for NULL.
  std::optional<std::int64_t> optionalInt64(int column) const;
  std::optional<QString> optionalText(int column) const;

 private:
  friend class SqliteConnection;
  SqliteStatement(sqlite3* db, sqlite3_stmt* statement, std::string sql);
  [[noreturn]] void fail(int code, std::string_view action) const;

  sqlite3* _db = nullptr;
  sqlite3_stmt* _statement = nullptr;
  std::string _sql;
};

class APP_EXPORT SqliteConnection {
 public:
  enum class Mode { ReadWriteCreate, ReadWrite, ReadOnly };
  // Who keeps two threads from using the connection at the same time. SQLite's own lock is taken around
  // every call (each step and each column read); a connection that its owner only ever uses from one
  // thread at a time (the app's database thread, a function that opens and closes it) does without it.
  enum class Sharing { AcrossThreads, OneThreadAtATime };

  // Opens (or creates) the file; extended result codes are switched on.
  static SqliteConnection open(const QString& path, Mode mode = Mode::ReadWriteCreate,
                               Sharing sharing = Sharing::AcrossThreads);

  SqliteConnection(SqliteConnection&& other) noexcept;
  SqliteConnection& operator=(SqliteConnection&& other) noexcept;
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;
  ~SqliteConnection();

  bool isOpen() const { return _db != nullptr; }
  const QString& path() const { return _path; }

  // Runs one or more statements that return no rows.
  void execute(std::string_view sql);
  SqliteStatement prepare(std::string_view sql);
  // The first column of the first row, or none when there is no row or the value is null.
  std::optional<std::int64_t> queryInt64(std::string_view sql);
  std::optional<QString> queryText(std::string_view sql);

  int userVersion();
  void setUserVersion(int version);
  void setBusyTimeout(int milliseconds);
  std::int64_t lastInsertRowId() const;
  // Rows inserted, updated or deleted through this connection since it was opened.
  std::int64_t totalChanges() const;
  bool inTransaction() const;

  // Copies this database, page by page, into `destination` in one step (SQLite's online backup).
  void backupTo(SqliteConnection& destination);

  // Closes now; a failure to close (unfinished statements) throws and leaves the connection open.
  void close();

  // For diagnostics and tests that need the raw handle (hooks, VFS checks).
  sqlite3* handle() const { return _db; }

 private:
  SqliteConnection(sqlite3* db, QString path) : _db(db), _path(std::move(path)) {}
  [[noreturn]] void fail(int code, std::string_view action) const;

  sqlite3* _db = nullptr;
  QString _path;
};

// BEGIN on construction, ROLLBACK on destruction unless commit() ran. Never spans an await: it lives inside
// one synchronous action on the database thread.
class APP_EXPORT SqliteTransaction {
 public:
  enum class Kind { Deferred, Immediate, Exclusive };

  explicit SqliteTransaction(SqliteConnection& connection, Kind kind = Kind::Deferred);
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;
  ~SqliteTransaction();

  void commit();

 private:
  SqliteConnection& _connection;
  bool _open = true;
};
