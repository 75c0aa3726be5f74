/*
 * Implements bounded reads on top of one primitive, read_at, which returns a short count at the
 * end of the data and an error when the system fails. The helpers of ByteSource turn that count
 * into either an error or a shorter vector. MemorySource copies from its span, while FileSource
 * uses pread with explicit offsets and so never depends on a file position. Its buffer is changed
 * by reads and has no lock, so one FileSource must not be read from two threads at once.
 */
#include "image/codec/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include <fmt/format.h>

namespace engine::codec {

std::expected<void, std::string> ByteSource::read_exact(uint64_t offset, std::span<uint8_t> out) {
  auto got = read_at(offset, out);
  if (!got) return std::unexpected(std::move(got.error()));
  if (*got != out.size()) {
    return std::unexpected(fmt::format("unexpected end of data: {} bytes wanted at offset {}, {} available", out.size(),
                                       offset, *got));
  }
  return {};
}

std::expected<std::vector<uint8_t>, std::string> ByteSource::read_vector(uint64_t offset, size_t count) {
  // Capping by what is left keeps a large count from a damaged header from allocating more than
  // the data could fill. An offset past the end gives an empty vector, not an error.
  const uint64_t available = offset < size() ? size() - offset : 0;
  std::vector<uint8_t> out(static_cast<size_t>(std::min<uint64_t>(count, available)));
  auto got = read_at(offset, out);
  if (!got) return std::unexpected(std::move(got.error()));
  out.resize(*got);
  return out;
}

std::expected<std::vector<uint8_t>, std::string> ByteSource::read_all(uint64_t max_bytes) {
  if (size() > max_bytes) {
    return std::unexpected(fmt::format("memory limit exceeded: {} bytes of input, the limit is {}", size(), max_bytes));
  }
  return read_vector(0, static_cast<size_t>(size()));
}

std::expected<size_t, std::string> MemorySource::read_at(uint64_t offset, std::span<uint8_t> out) {
  // Checked first, since the subtraction below would wrap for an offset past the end.
  if (offset >= bytes_.size()) return 0;
  const size_t count = std::min<size_t>(out.size(), bytes_.size() - static_cast<size_t>(offset));
  std::memcpy(out.data(), bytes_.data() + offset, count);
  return count;
}

std::expected<FileSource, std::string> FileSource::open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(std::system_category().message(errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    // Saved because close may overwrite errno.
    const int error = errno;
    ::close(fd);
    return std::unexpected(std::system_category().message(error));
  }
  // A folder opens but has no size to speak of; its reads fail with the system's text.
  return FileSource(fd, S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : UINT64_MAX);
}

// The source gives up its descriptor: open() returns by moving a temporary, whose destructor would
// otherwise close the file still in use.
FileSource::FileSource(FileSource&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      size_(other.size_),
      buffer_(std::move(other.buffer_)),
      buffer_offset_(other.buffer_offset_) {}

FileSource::~FileSource() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<void, std::string> FileSource::fill(uint64_t offset) {
  buffer_.resize(kBufferSize);
  size_t filled = 0;
  while (filled < kBufferSize) {
    const ssize_t got = ::pread(fd_, buffer_.data() + filled, kBufferSize - filled, static_cast<off_t>(offset + filled));
    if (got < 0) {
      if (errno == EINTR) continue;
      // The old bytes may be partly overwritten while buffer_offset_ still names the old place; an
      // empty buffer matches no position, so they cannot be served.
      buffer_.clear();
      return std::unexpected(std::system_category().message(errno));
    }
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  buffer_.resize(filled);
  buffer_offset_ = offset;
  return {};
}

// Takes what the buffer holds, then refills it or reads directly. With bytes 0 to 8191 buffered,
// 20 bytes at 8180 are 12 from the buffer and 8 after fill(8192).
std::expected<size_t, std::string> FileSource::read_at(uint64_t offset, std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    const uint64_t position = offset + done;
    const bool buffered = position >= buffer_offset_ && position < buffer_offset_ + buffer_.size();
    if (!buffered && out.size() - done >= kBufferSize) {
      // Large reads go straight into the caller's memory.
      const ssize_t got = ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(position));
      if (got < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(std::system_category().message(errno));
      }
      if (got == 0) break;
      done += static_cast<size_t>(got);
      continue;
    }
    if (!buffered) {
      if (auto filled = fill(position); !filled) return std::unexpected(std::move(filled.error()));
      // An empty buffer after a successful fill means the end of the file; without this the loop
      // would never finish.
      if (buffer_.empty()) break;
    }
    const size_t start = static_cast<size_t>(position - buffer_offset_);
    const size_t count = std::min(out.size() - done, buffer_.size() - start);
    std::memcpy(out.data() + done, buffer_.data() + start, count);
    done += count;
  }
  return done;
}

}  // namespace engine::codec
