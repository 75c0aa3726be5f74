#include "image/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

int write_new_file(const std::string& path, std::span<const uint8_t> bytes) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (fd.get() < 0) return errno;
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
  int error = write_new_file(temporary, bytes);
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
