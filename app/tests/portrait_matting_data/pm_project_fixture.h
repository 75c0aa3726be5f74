// Matting projects on a real database with real folders: the tool's projects folder in the temporary documents
// root, and rows written directly so that each test states the data it starts from.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include <cstdint>

#include "fc_data_fixture.h"

namespace pm_test {

class PmProjectFixture : public fc_test::FcDataFixture {
 protected:
  QString root() const { return QDir(projectsRoot()).filePath(QStringLiteral("../pm_projects")); }
  QString folder(const QString& name) const { return QDir::cleanPath(root() + QLatin1Char('/') + name); }
  static void makeFolder(const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); }
  static void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  std::int64_t addRow(const QString& name, const QString& path, std::int64_t createdAt = 1) {
    return write([&](SqliteConnection& db) {
      db.prepare("INSERT INTO pm_projects (name, path, created_at, updated_at) VALUES (?, ?, ?, ?)")
          .bind(1, name)
          .bind(2, path)
          .bind(3, createdAt)
          .bind(4, createdAt)
          .run();
      return db.lastInsertRowId();
    });
  }
};

}  // namespace pm_test
