// The file-system seam of the app's persistence: every file operation of the settings store, the data
// folders, the project folders and the data reset goes through AppFileSystem::current(), so that tests can
// make chosen operations fail (the test machine runs as root, where permissions cannot make them fail).
#pragma once

#include <QByteArray>
#include <QString>

#include <expected>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "app_export.h"

enum class AppEntryType { Missing, File, Directory, Link, Other };

struct AppDirEntry {
  QString path;
  AppEntryType type = AppEntryType::Missing;  // of the entry itself: links are not followed
};

// One failed file-system operation: what was tried, on which path, and the system's error.
struct APP_EXPORT AppFsError {
  QString operation;
  QString path;
  std::error_code code;

  QString message() const;
  bool isIoError() const { return code == std::errc::io_error; }
};

template <class T>
using AppFsResult = std::expected<T, AppFsError>;

// The exception form of AppFsError, for asynchronous operations that end with a file-system failure.
class APP_EXPORT AppFileSystemException : public std::runtime_error {
 public:
  explicit AppFileSystemException(AppFsError error);
  explicit AppFileSystemException(const QString& message);
  const std::optional<AppFsError>& error() const { return _error; }

 private:
  std::optional<AppFsError> _error;
};

// An exclusive advisory lock, held until destroyed.
class APP_EXPORT AppFileLock {
 public:
  AppFileLock() = default;
  explicit AppFileLock(int fd) : _fd(fd) {}
  AppFileLock(AppFileLock&& other) noexcept : _fd(std::exchange(other._fd, -1)) {}
  AppFileLock& operator=(AppFileLock&& other) noexcept;
  AppFileLock(const AppFileLock&) = delete;
  AppFileLock& operator=(const AppFileLock&) = delete;
  ~AppFileLock();

 private:
  int _fd = -1;
};

class APP_EXPORT AppFileSystem {
 public:
  virtual ~AppFileSystem() = default;

  // The type of the entry at path; Missing also when the lookup fails.
  virtual AppEntryType entryType(const QString& path, bool followLinks) const;
  bool isDirectory(const QString& path) const { return entryType(path, true) == AppEntryType::Directory; }
  bool isFile(const QString& path) const { return entryType(path, true) == AppEntryType::File; }
  bool exists(const QString& path) const { return entryType(path, false) != AppEntryType::Missing; }

  // Creates the folder and its missing parents; an existing folder is success.
  virtual AppFsResult<void> createDirectories(const QString& path);
  virtual AppFsResult<QByteArray> readFile(const QString& path);
  // Creates or truncates the file, writes the bytes and flushes them to disk.
  virtual AppFsResult<void> writeFileSynced(const QString& path, const QByteArray& bytes);
  // Writes the bytes beside the file under a staging name of this write's own, flushes them and renames them
  // over it: a reader sees the old or the new content, never a mixture, whenever the writer dies, and two
  // writers of one path each place their own whole content.
  virtual AppFsResult<void> replaceFile(const QString& path, const QByteArray& bytes);
  virtual AppFsResult<void> copyFile(const QString& from, const QString& to);
  // Puts a copy of `from` at `to` beside it and renames it over whatever was there, so a file at `to` that is
  // a link to `from` is replaced, never written through. The copy shares the source's blocks where the file
  // system can clone them, and is never a link: editing it leaves the source as it was.
  virtual AppFsResult<void> replaceWithCopy(const QString& from, const QString& to);
  virtual AppFsResult<void> removeFile(const QString& path);
  // Deletes a file, a link or a folder with everything in it.
  virtual AppFsResult<void> removeRecursively(const QString& path);
  // The direct entries of a folder, in the order the system lists them.
  virtual AppFsResult<std::vector<AppDirEntry>> listDirectory(const QString& path);
  // Blocks until this process holds the exclusive lock on the file or folder at path.
  virtual AppFsResult<AppFileLock> lockExclusive(const QString& path);

  // The process-wide file system: the real one unless a test installed another.
  static AppFileSystem& current();
  // A staging name of one write's own beside the file ("<path>.<random>.tmp"), so that two writers of one
  // path never share a staging file.
  static QString stagingPathFor(const QString& path);
};

// Installs a file system for the life of this object (tests), restoring the previous one afterwards.
class APP_EXPORT ScopedAppFileSystem {
 public:
  explicit ScopedAppFileSystem(AppFileSystem& fileSystem);
  ~ScopedAppFileSystem();
  ScopedAppFileSystem(const ScopedAppFileSystem&) = delete;
  ScopedAppFileSystem& operator=(const ScopedAppFileSystem&) = delete;

 private:
  AppFileSystem* _previous;
};

// Unwraps a result inside an asynchronous operation: its error becomes AppFileSystemException.
template <class T>
T valueOrThrow(AppFsResult<T> result) {
  if (!result) throw AppFileSystemException(std::move(result.error()));
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}
