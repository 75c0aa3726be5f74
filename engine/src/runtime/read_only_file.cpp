#include "runtime/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

#include <fmt/format.h>

namespace engine {
namespace {

constexpr std::string_view kEndOfFile = "failed to fill whole buffer";

}  // namespace

std::string os_error_text(int error_number) {
  return fmt::format("{} (os error {})", std::strerror(error_number), error_number);
}

std::expected<ReadOnlyFile, std::string> ReadOnlyFile::open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(os_error_text(errno));
  return ReadOnlyFile(fd);
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

ReadOnlyFile::~ReadOnlyFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<void, std::string> ReadOnlyFile::read_exact(std::span<uint8_t> out) {
  while (!out.empty()) {
    const ssize_t got = ::read(fd_, out.data(), out.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(os_error_text(errno));
    }
    if (got == 0) return std::unexpected(std::string(kEndOfFile));
    out = out.subspan(static_cast<size_t>(got));
  }
  return {};
}

std::expected<void, std::string> ReadOnlyFile::seek(uint64_t offset) {
  if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) {
    return std::unexpected(os_error_text(EINVAL));
  }
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return std::unexpected(os_error_text(errno));
  return {};
}

std::expected<uint64_t, std::string> ReadOnlyFile::remaining() const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return std::unexpected(os_error_text(errno));
  const off_t position = ::lseek(fd_, 0, SEEK_CUR);
  if (position < 0) return std::unexpected(os_error_text(errno));
  // Only a regular file knows its size; elsewhere the reads find out.
  if (!S_ISREG(info.st_mode)) return std::numeric_limits<uint64_t>::max();
  if (info.st_size <= position) return 0;
  return static_cast<uint64_t>(info.st_size - position);
}

}  // namespace engine
