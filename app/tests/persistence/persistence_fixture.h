// Shared fixture of the persistence tests: a sandbox with its own documents and app data folders, a file
// system that fails chosen operations on chosen paths, and the process-wide caches reset around each test.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <expected>
#include <optional>
#include <system_error>
#include <vector>

#include "utils/app_file_system.h"
#include "utils/app_platform_paths.h"

namespace persistence_test {

// Names the operation a fault applies to. Each override below passes its own value to checked().
enum class FsOp { CreateDirectories, ReadFile, WriteFile, ReplaceFile, CopyFile, RemoveFile, RemoveRecursively, ListDirectory };

// The real file system, except that an operation on a path under a registered prefix fails with the
// registered error.
class FaultyFileSystem : public AppFileSystem {
 public:
  // Rules add up until clearFaults(), and the first match in order of registration decides the
  // error. The prefix is compared as plain text, so "/walk/locked" also matches "/walk/locked2".
  void failOn(FsOp op, const QString& pathPrefix, std::errc code) { _rules.push_back({op, pathPrefix, code}); }
  void clearFaults() { _rules.clear(); }

  AppFsResult<void> createDirectories(const QString& path) override {
    return checked(FsOp::CreateDirectories, path, [&] { return AppFileSystem::createDirectories(path); });
  }
  AppFsResult<QByteArray> readFile(const QString& path) override {
    return checked(FsOp::ReadFile, path, [&] { return AppFileSystem::readFile(path); });
  }
  AppFsResult<void> writeFileSynced(const QString& path, const QByteArray& bytes) override {
    return checked(FsOp::WriteFile, path, [&] { return AppFileSystem::writeFileSynced(path, bytes); });
  }
  AppFsResult<void> replaceFile(const QString& path, const QByteArray& bytes) override {
    return checked(FsOp::ReplaceFile, path, [&] { return AppFileSystem::replaceFile(path, bytes); });
  }
  AppFsResult<void> copyFile(const QString& from, const QString& to) override {
    // Faults on a copy are matched against the destination; a rule on the source path has no
    // effect here.
    return checked(FsOp::CopyFile, to, [&] { return AppFileSystem::copyFile(from, to); });
  }
  AppFsResult<void> removeFile(const QString& path) override {
    return checked(FsOp::RemoveFile, path, [&] { return AppFileSystem::removeFile(path); });
  }
  AppFsResult<void> removeRecursively(const QString& path) override {
    return checked(FsOp::RemoveRecursively, path, [&] { return AppFileSystem::removeRecursively(path); });
  }
  AppFsResult<std::vector<AppDirEntry>> listDirectory(const QString& path) override {
    return checked(FsOp::ListDirectory, path, [&] { return AppFileSystem::listDirectory(path); });
  }

 private:
  struct Rule {
    FsOp op;
    QString prefix;
    std::errc code;
  };

  // Runs the operation unless a rule matches both its kind and its path. The return type is taken
  // from the operation, so the same helper serves results with and without a value.
  template <class Operation>
  auto checked(FsOp op, const QString& path, Operation operation) -> decltype(operation()) {
    for (const Rule& rule : _rules) {
      if (rule.op == op && path.startsWith(rule.prefix)) {
        // Returning here skips the real operation altogether, so an injected failure leaves the
        // disk as it was. The error names the requested path, not the rule's prefix.
        return std::unexpected(AppFsError{QStringLiteral("injected"), path, std::make_error_code(rule.code)});
      }
    }
    return operation();
  }

  std::vector<Rule> _rules;
};

// Platform folders that the test chooses; a folder set to an error text is "not available".
class FixedPlatformPaths : public AppPlatformPaths {
 public:
  // Left unassigned, this holds an empty path as a success, not an error; the fixture's
  // constructor fills in both folders.
  std::expected<QString, QString> documents;
  std::expected<QString, QString> applicationSupport;

  std::expected<QString, QString> documentsFolder() const override { return documents; }
  std::expected<QString, QString> applicationSupportFolder() const override { return applicationSupport; }
};

// Base of the persistence tests. While it lives, the faulty file system and the chosen platform
// folders are installed, and tests reach both through the protected members to add faults or
// change folders.
class PersistenceTest : public testing::Test {
 protected:
  PersistenceTest();
  ~PersistenceTest() override;

  QString documentsDir() const { return _sandbox.path() + QStringLiteral("/Documents"); }
  QString appSupportDir() const { return _sandbox.path() + QStringLiteral("/AppSupport"); }
  QString sandboxPath() const { return _sandbox.path(); }

  // An assertion that fails inside this helper or makeDir() ends just the helper; the calling test
  // records the failure and carries on.
  static void writeFile(const QString& path, const QByteArray& bytes);
  static QByteArray readFile(const QString& path);
  static bool exists(const QString& path) { return QFileInfo::exists(path); }
  static void makeDir(const QString& path) { ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString(); }

  // These members must stay above the two installers. Members are destroyed in reverse order, so
  // the installers go while the objects they were given still exist, and the sandbox folder goes
  // last.
  QTemporaryDir _sandbox;
  FaultyFileSystem _fileSystem;
  FixedPlatformPaths _platformPaths;

 private:
  // Still in place while the destructor's body runs, so the storage is released with the test's
  // file system and folders installed.
  ScopedAppFileSystem _installFileSystem{_fileSystem};
  ScopedAppPlatformPaths _installPlatformPaths{_platformPaths};
};

}  // namespace persistence_test
