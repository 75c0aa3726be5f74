// A tool's projects on a real database with real folders: the tool's projects folder in the temporary
// documents root, and project rows written directly so that each test states the data it starts from.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <cstdint>

#include "fc_data_fixture.h"

namespace test_support {

class ToolProjectFixture : public fc_test::FcDataFixture {
 protected:
  // `table` is the tool's project table, which also names its projects folder.
  explicit ToolProjectFixture(const char* table) : _table(QString::fromLatin1(table)) {}

  QString root() const { return QDir(projectsRoot()).filePath(QStringLiteral("../") + _table); }
  QString folder(const QString& name) const { return QDir::cleanPath(root() + QLatin1Char('/') + name); }
  static void makeFolder(const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); }
  static void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  std::int64_t addRow(const QString& name, const QString& path, std::int64_t createdAt = 1) {
    return write([&](SqliteConnection& db) {
      db.prepare(QStringLiteral("INSERT INTO %1 (name, path, created_at, updated_at) VALUES (?, ?, ?, ?)")
                     .arg(_table)
                     .toStdString())
          .bind(1, name)
          .bind(2, path)
          .bind(3, createdAt)
          .bind(4, createdAt)
          .run();
      return db.lastInsertRowId();
    });
  }

 private:
  QString _table;
};

}  // namespace test_support
