#include "image/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "runtime/unique_fd.h"

namespace engine {
namespace {

std::string system_text(int error) { return std::system_category().message(error); }

int write_all(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    bytes = bytes.subspan(static_cast<size_t>(written));
  }
  return 0;
}

// The permission bits of the regular file being replaced; none when there is none.
std::optional<mode_t> replaced_file_mode(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return status.st_mode & 0777;
}

// A replaced file keeps its mode, and the bytes never sit in a file more open than it: an owner-only file
// (a crop of the user's photo in the shared temporary folder) stays owner-only. A new file takes 0666 less
// the umask.
int write_new_file(const std::string& path, std::span<const uint8_t> bytes, std::optional<mode_t> mode) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode ? S_IRUSR | S_IWUSR : 0666));
  if (fd.get() < 0) return errno;
  // Exactly the replaced mode, also over a stale temporary file that kept its own through O_TRUNC.
  if (mode && ::fchmod(fd.get(), *mode) != 0) return errno;
  if (const int error = write_all(fd.get(), bytes); error != 0) return error;
  return fd.close();
}

}  // namespace

std::expected<void, std::string> replace_file_contents(const std::string& path, std::span<const uint8_t> bytes) {
  if (path.find('\0') != std::string::npos) return std::unexpected(system_text(EINVAL));
  // One writer per process and thread at a time, so the name cannot collide with another live write.
  const std::string temporary = fmt::format("{}.{}-{}.part", path, ::getpid(), ::gettid());
  auto replaced = replace_file_through(temporary, path, bytes);
  if (!replaced) return std::unexpected(std::move(replaced.error().text));
  return {};
}

std::expected<void, ReplaceFileFailure> replace_file_through(const std::string& temporary, const std::string& path,
                                                             std::span<const uint8_t> bytes) {
  ReplaceFileFailure failure;
  int error = write_new_file(temporary, bytes, replaced_file_mode(path));
  if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = errno;
    failure.step = ReplaceFileFailure::Step::rename;
  }
  if (error == 0) return {};
  ::unlink(temporary.c_str());
  failure.text = system_text(error);
  return std::unexpected(std::move(failure));
}

}  // namespace engine
