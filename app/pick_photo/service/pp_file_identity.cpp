/*
 * Takes a file's identity from a single stat call, so that all its fields describe the same
 * moment.
 */
#include "pick_photo/service/pp_file_identity.h"

#include <QFile>

#include <sys/stat.h>

namespace {

std::int64_t nanoseconds(const timespec& time) {
  // Widened before multiplying; 1 s and 5 ns give 1000000005.
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

}  // namespace

std::optional<PpFileIdentity> ppRegularFileIdentity(const QString& path) {
  struct stat status {};
  // Folders and devices have no identity here, just like a missing file.
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
    return std::nullopt;
  return PpFileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
                        static_cast<std::int64_t>(status.st_size), nanoseconds(status.st_mtim), nanoseconds(status.st_ctim)};
}
