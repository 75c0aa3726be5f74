/*
 * Carries out the app's file operations on Linux and returns failures as values that hold the
 * operation, the path and the system's error code. Replacing a file goes through a staging file
 * beside the target and a rename, with the content either written from memory or cloned or copied
 * from another file. Callers reach the operations through AppFileSystem::current(), which a
 * ScopedAppFileSystem can point at another instance for a while.
 */
#include "utils/app_file_system.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "utils/unique_fd.h"

namespace {

namespace fs = std::filesystem;

fs::path toNative(const QString& path) { return fs::path(QFile::encodeName(path).toStdString()); }

// Takes the code from errno, so it must run straight after the failed call, before another system
// call can overwrite it.
AppFsError errnoError(const char* operation, const QString& path) {
  return AppFsError{QString::fromUtf8(operation), path, std::error_code(errno, std::generic_category())};
}

// For the std::filesystem calls, which hand back their error code instead of leaving it in errno.
AppFsError codeError(const char* operation, const QString& path, std::error_code code) {
  return AppFsError{QString::fromUtf8(operation), path, code};
}

// One write may take fewer bytes than it was given: if 4 of 10 are accepted, the loop goes on with
// the remaining 6. An interrupted call is repeated; on any other failure errno still holds the
// reason for the caller.
bool writeAll(int fd, const QByteArray& bytes) {
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= written;
  }
  return true;
}

// A link shows up here only when the mode comes from lstat, since stat reports the link's target.
AppEntryType typeOfMode(mode_t mode) {
  if (S_ISREG(mode)) return AppEntryType::File;
  if (S_ISDIR(mode)) return AppEntryType::Directory;
  if (S_ISLNK(mode)) return AppEntryType::Link;
  return AppEntryType::Other;
}

// Copies what is left of `in` from its offset; false when the kernel cannot copy between these two files
// (an older kernel across file systems) or a read or write failed.
bool copyInKernel(int in, int out) {
  for (;;) {
    // The null offsets make the kernel use and advance both descriptors' own positions, so each
    // round continues where the last one ended. A round asks for up to 1 GiB, and 0 means the end
    // of the source.
    const ssize_t moved = ::copy_file_range(in, nullptr, out, nullptr, std::size_t(1) << 30, 0);
    if (moved == 0) return true;
    if (moved < 0 && errno != EINTR) return false;
  }
}

bool copyThroughBuffer(int in, int out) {
  // The kernel copy may have moved part of the data before it failed, so both files go back to the
  // start and the target is emptied. Without this the copy would begin in the middle.
  if (::lseek(in, 0, SEEK_SET) != 0 || ::ftruncate(out, 0) != 0 || ::lseek(out, 0, SEEK_SET) != 0) return false;
  QByteArray buffer(1 << 20, Qt::Uninitialized);
  for (;;) {
    const ssize_t got = ::read(in, buffer.data(), static_cast<size_t>(buffer.size()));
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // Wraps the bytes just read without copying them; the buffer outlives the call, and only the
    // part that was filled is written.
    if (!writeAll(out, QByteArray::fromRawData(buffer.constData(), got))) return false;
  }
}

// The source's bytes into a new file at `target`, with the source's permission bits: a clone of its blocks
// where the file system shares them (no bytes written), else copied in the kernel.
AppFsResult<void> cloneOrCopyInto(const QString& source, const QString& target) {
  const UniqueFd in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (in.get() < 0 || ::fstat(in.get(), &info) != 0) return std::unexpected(errnoError("read", source));
  // O_EXCL makes the call fail if the target already exists, so this never writes into another
  // file. The mask drops the file type bits from the mode and keeps the permission bits.
  const UniqueFd out(::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                            info.st_mode & 07777));
  if (out.get() < 0) return std::unexpected(errnoError("create", target));
  // A refused clone is not an error, only the signal to copy the bytes instead.
  if (::ioctl(out.get(), FICLONE, in.get()) == 0) return {};
  // The buffered copy runs only after the kernel copy has failed, and an error is returned only
  // when both have.
  if (!copyInKernel(in.get(), out.get()) && !copyThroughBuffer(in.get(), out.get()))
    return std::unexpected(errnoError("copy", source + QStringLiteral(" -> ") + target));
  return {};
}

// Writes a file beside `path` under a staging name of its own and renames it over `path`: whatever was at
// `path` stays until the whole new file replaces it.
AppFsResult<void> placeThroughStaging(const QString& path,
                                      const std::function<AppFsResult<void>(const QString& staging)>& write) {
  // The staging file is in the same folder as the target, so the rename stays within one file
  // system, where it replaces the target in one step.
  const QString staging = AppFileSystem::stagingPathFor(path);
  const QByteArray stagingName = QFile::encodeName(staging);
  AppFsResult<void> placed = write(staging);
  // The rename happens only after a complete write, and its errno is captured before the unlink
  // below can change it.
  if (placed && ::rename(stagingName.constData(), QFile::encodeName(path).constData()) != 0) {
    placed = std::unexpected(errnoError("replace", path));
  }
  // The file at `path` is untouched; a half-written or unplaced copy beside it is of no use to anyone.
  if (!placed) ::unlink(stagingName.constData());
  return placed;
}

// Returns a reference to the pointer itself, so that ScopedAppFileSystem can swap the installed
// instance. It starts out pointing at the real file system.
AppFileSystem*& installedFileSystem() {
  static AppFileSystem realFileSystem;
  static AppFileSystem* installed = &realFileSystem;
  return installed;
}

}  // namespace

QString AppFsError::message() const {
  return QStringLiteral("%1 %2: %3").arg(operation, path, QString::fromStdString(code.message()));
}

// The base class is initialised before the member, so the message is built before the error is
// moved away.
AppFileSystemException::AppFileSystemException(AppFsError error)
    : std::runtime_error(error.message().toStdString()), _error(std::move(error)) {}

AppFileSystemException::AppFileSystemException(const QString& message) : std::runtime_error(message.toStdString()) {}

// Releases the lock held so far, then takes over the other descriptor and leaves -1 behind, so the
// moved-from object closes nothing. The self check keeps an object from closing its own lock.
AppFileLock& AppFileLock::operator=(AppFileLock&& other) noexcept {
  if (this != &other) {
    if (_fd >= 0) ::close(_fd);
    _fd = std::exchange(other._fd, -1);
  }
  return *this;
}

AppFileLock::~AppFileLock() {
  if (_fd >= 0) ::close(_fd);  // closing the descriptor releases the lock
}

// Any failure of the call counts as Missing, not only an absent file. A link whose target is gone
// is Missing when links are followed and Link when they are not.
AppEntryType AppFileSystem::entryType(const QString& path, bool followLinks) const {
  if (path.isEmpty()) return AppEntryType::Missing;
  struct stat info {};
  const QByteArray native = QFile::encodeName(path);
  const int rc = followLinks ? ::stat(native.constData(), &info) : ::lstat(native.constData(), &info);
  return rc == 0 ? typeOfMode(info.st_mode) : AppEntryType::Missing;
}

// A folder that already exists counts as success.
AppFsResult<void> AppFileSystem::createDirectories(const QString& path) {
  std::error_code code;
  fs::create_directories(toNative(path), code);
  if (code) return std::unexpected(codeError("create folder", path, code));
  return {};
}

// Reads until the end is reported and does not ask for the size first, so a file that grows
// meanwhile is still read to its end.
AppFsResult<QByteArray> AppFileSystem::readFile(const QString& path) {
  UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(errnoError("read", path));
  QByteArray content;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errnoError("read", path));
    }
    if (got == 0) break;
    content.append(buffer, got);
  }
  return content;
}

// Truncates the file in place, so a failure midway loses the old content; replaceFile is the
// variant that keeps it. Success is reported only after fsync has pushed the data to the disk.
AppFsResult<void> AppFileSystem::writeFileSynced(const QString& path, const QByteArray& bytes) {
  UniqueFd fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (fd.get() < 0) return std::unexpected(errnoError("write", path));
  if (!writeAll(fd.get(), bytes) || ::fsync(fd.get()) != 0) return std::unexpected(errnoError("write", path));
  // Releasing the descriptor first lets the result of close be checked, and keeps the destructor
  // from closing the same number again.
  if (::close(fd.release()) != 0) return std::unexpected(errnoError("write", path));
  return {};
}

AppFsResult<void> AppFileSystem::replaceFile(const QString& path, const QByteArray& bytes) {
  return placeThroughStaging(path, [&](const QString& staging) { return writeFileSynced(staging, bytes); });
}

// Appends 64 random bits as 16 hex digits padded with zeros: for the value 255, "a.json" becomes
// "a.json.00000000000000ff.tmp". The random part keeps two writers of the same path from sharing a
// staging file.
QString AppFileSystem::stagingPathFor(const QString& path) {
  return path + QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

// Overwrites the target directly, without a staging file; replaceWithCopy is the variant that
// leaves the old file in place until the copy is complete.
AppFsResult<void> AppFileSystem::copyFile(const QString& from, const QString& to) {
  std::error_code code;
  fs::copy_file(toNative(from), toNative(to), fs::copy_options::overwrite_existing, code);
  if (code) return std::unexpected(codeError("copy", from + QStringLiteral(" -> ") + to, code));
  return {};
}

AppFsResult<void> AppFileSystem::replaceWithCopy(const QString& from, const QString& to) {
  return placeThroughStaging(to, [&](const QString& staging) { return cloneOrCopyInto(from, staging); });
}

// A file that does not exist is an error here, whereas removeRecursively succeeds when there is
// nothing to delete.
AppFsResult<void> AppFileSystem::removeFile(const QString& path) {
  if (::unlink(QFile::encodeName(path).constData()) != 0) return std::unexpected(errnoError("delete", path));
  return {};
}

AppFsResult<void> AppFileSystem::removeRecursively(const QString& path) {
  std::error_code code;
  fs::remove_all(toNative(path), code);
  if (code) return std::unexpected(codeError("delete", path, code));
  return {};
}

// Lists one level only, in the order the system returns the entries, without sorting. Links are
// reported as links and not as what they point to.
AppFsResult<std::vector<AppDirEntry>> AppFileSystem::listDirectory(const QString& path) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(QFile::encodeName(path).constData()), &::closedir);
  if (!dir) return std::unexpected(errnoError("list", path));
  std::vector<AppDirEntry> entries;
  errno = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    const QString name = QFile::decodeName(entry->d_name);
    if (name == QLatin1String(".") || name == QLatin1String("..")) continue;
    // A path that already ends in a slash gets no second one, so "/" and "etc" give "/etc".
    const QString entryPath = path.endsWith(u'/') ? path + name : path + u'/' + name;
    entries.push_back(AppDirEntry{entryPath, entryType(entryPath, false)});
  }
  if (errno != 0) return std::unexpected(errnoError("list", path));
  return entries;
}

// Waits until any other holder lets go, and starts again when a signal interrupts the wait. The
// path must already exist, because it is opened without being created.
AppFsResult<AppFileLock> AppFileSystem::lockExclusive(const QString& path) {
  UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(errnoError("lock", path));
  while (::flock(fd.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return std::unexpected(errnoError("lock", path));
  }
  // Hands the descriptor to the lock object; if it were closed here, the lock would be gone at
  // once.
  return AppFileLock(fd.release());
}

AppFileSystem& AppFileSystem::current() { return *installedFileSystem(); }

// Keeps only a pointer, so the given instance must outlive this object. Nested scopes must end in
// reverse order, because each one puts back the instance it found.
ScopedAppFileSystem::ScopedAppFileSystem(AppFileSystem& fileSystem)
    : _previous(std::exchange(installedFileSystem(), &fileSystem)) {}

ScopedAppFileSystem::~ScopedAppFileSystem() { installedFileSystem() = _previous; }
