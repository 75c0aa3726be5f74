// Rows of the face-clustering tables as records read them: by column name, from a result row of a
// statement or from a map. A required value that is missing or of the wrong type fails the whole record
// with RecordError, whose message names the record and the key.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <expected>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app_export.h"

class SqliteStatement;

class APP_EXPORT RecordError : public std::runtime_error {
 public:
  explicit RecordError(const QString& message);
};

enum class RecordValueKind { Integer, Real, Text, Blob };

// A row holds a value of another kind than the reader asked for under that key.
struct RecordKindMismatch {};

template <class T>
using RecordValue = std::expected<std::optional<T>, RecordKindMismatch>;

class APP_EXPORT RecordRow {
 public:
  virtual ~RecordRow() = default;
  virtual bool contains(const QString& key) const = 0;
  // The value under the key; an invalid QVariant for a missing key or NULL. `kind` is what the reader
  // expects, which a row without its own types (a statement row) uses to read the value.
  virtual QVariant value(const QString& key, RecordValueKind kind) const = 0;
  // The integer or text under the key, unboxed: none for a missing key or NULL. These read through `value`
  // unless a row has a cheaper way to the same answer.
  virtual RecordValue<std::int64_t> integer(const QString& key) const;
  virtual RecordValue<QString> text(const QString& key) const;
  // The integer under the key, with a missing key or NULL read as 0.
  virtual std::expected<std::int64_t, RecordKindMismatch> integerOrZero(const QString& key) const;
};

// A map from key to value as records write it (toMap) or callers build it.
class APP_EXPORT MapRecordRow final : public RecordRow {
 public:
  explicit MapRecordRow(const QVariantMap& map) : _map(map) {}
  bool contains(const QString& key) const override { return _map.contains(key); }
  QVariant value(const QString& key, RecordValueKind kind) const override;

 private:
  const QVariantMap& _map;
};

// The current result row of a statement, addressed by column name (the last column of a name wins).
// Records mostly read their keys in the statement's column order, so the column after the last one found
// is tried before the name table.
class APP_EXPORT StatementRecordRow final : public RecordRow {
 public:
  explicit StatementRecordRow(const SqliteStatement& statement);
  bool contains(const QString& key) const override { return _columns.contains(key); }
  QVariant value(const QString& key, RecordValueKind kind) const override;
  // Straight from the statement's columns, without a QVariant between.
  RecordValue<std::int64_t> integer(const QString& key) const override;
  RecordValue<QString> text(const QString& key) const override;
  // SQLite reads NULL as 0 already: no type is asked.
  std::expected<std::int64_t, RecordKindMismatch> integerOrZero(const QString& key) const override;

 private:
  std::optional<int> column(const QString& key) const;

  const SqliteStatement& _statement;
  QHash<QString, int> _columns;
  // Each column's name, or none for a column a later one of the same name hides.
  std::vector<std::optional<QString>> _names;
  mutable std::size_t _next = 0;
};

// Another row seen under other names: each key of `aliases` reads the row's key it maps to; other keys are
// missing. For records nested in a joined row (the photo of a face, the reference face of a person).
class APP_EXPORT AliasRecordRow final : public RecordRow {
 public:
  AliasRecordRow(const RecordRow& row, QHash<QString, QString> aliases) : _row(row), _aliases(std::move(aliases)) {}
  bool contains(const QString& key) const override;
  QVariant value(const QString& key, RecordValueKind kind) const override;
  RecordValue<std::int64_t> integer(const QString& key) const override;
  RecordValue<QString> text(const QString& key) const override;

 private:
  const RecordRow& _row;
  QHash<QString, QString> _aliases;
};

class APP_EXPORT RecordRowReader {
 public:
  RecordRowReader(const RecordRow& row, QString recordName) : _row(row), _recordName(std::move(recordName)) {}

  // Present and not NULL.
  bool has(const QString& key) const;

  std::int64_t requiredInt(const QString& key) const;
  std::optional<std::int64_t> optionalInt(const QString& key) const;
  // NULL or missing reads as 0.
  std::int64_t intOrZero(const QString& key) const;
  // Any number.
  double requiredReal(const QString& key) const;
  std::optional<double> optionalReal(const QString& key) const;
  QString requiredText(const QString& key) const;
  std::optional<QString> optionalText(const QString& key) const;
  QByteArray requiredBlob(const QString& key) const;
  std::optional<QByteArray> optionalBlob(const QString& key) const;
  // True only for the integer 1.
  bool flagIsOne(const QString& key) const;
  // True for any value other than 0; NULL or missing reads as false.
  bool flagNotZero(const QString& key) const;

 private:
  QVariant typed(const QString& key, RecordValueKind kind) const;
  [[noreturn]] void fail(const QString& key, const char* expected) const;

  const RecordRow& _row;
  QString _recordName;
};
