/*
 * Implements the database's extra file operations with POSIX calls, Qt file queries and child
 * processes. Failures of the POSIX calls come back as error values built from errno.
 */
#include "data/database_file_system.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace {

AppFsError lastError(const char* operation, const QString& path) {
  return AppFsError{QString::fromUtf8(operation), path, std::error_code(errno, std::generic_category())};
}

}  // namespace

AppFsResult<void> DatabaseFileSystem::probeAppend(const QString& path) {
  // Without O_CREAT a missing file is an error and is not created; as nothing is written, the
  // content stays as it was.
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return std::unexpected(lastError("open for append", path));
  ::close(fd);
  return {};
}

AppFsResult<void> DatabaseFileSystem::renameFile(const QString& from, const QString& to) {
  // POSIX rename replaces an existing target, which QFile::rename refuses to do.
  if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
    return std::unexpected(lastError("rename", from + QStringLiteral(" -> ") + to));
  }
  return {};
}

std::optional<QDateTime> DatabaseFileSystem::lastModified(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return std::nullopt;
  return info.lastModified();
}

void DatabaseFileSystem::runCommand(const QString& program, const QStringList& arguments) {
  // Blocks until the child has finished, so the caller can test the command's effect on return.
  QProcess::execute(program, arguments);
}
