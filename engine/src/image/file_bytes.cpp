/*
 * Reads files through POSIX descriptors and locates the JPEG data inside them. The public readers
 * open with open_for_reading, whose error names the path, and then fill a buffer through
 * read_up_to, which hides short and interrupted reads. The two payload readers load the whole
 * file, search it with find_jpeg_start and cut off what precedes the marker. They differ in how
 * they treat a file without one: read_jpeg_payload fails, while read_jpeg_payload_unless_raw
 * returns an empty optional.
 */
#include "image/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "image/raw/raw_extensions.h"
#include "runtime/shared_error_texts.h"
#include "runtime/unique_fd.h"

namespace engine {
namespace {

constexpr std::array<uint8_t, 8> kPngSignature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

std::string system_error_text(int error) { return std::system_category().message(error); }

// Reads until `size` bytes are in or the file ends; the count read.
std::expected<size_t, EngineError> read_up_to(int fd, uint8_t* data, size_t size) {
  size_t filled = 0;
  while (filled < size) {
    // One read may deliver less than asked, so the loop continues from where the last one stopped.
    const ssize_t got = ::read(fd, data + filled, size - filled);
    if (got < 0) {
      // A signal arriving before any data was read is no failure; the same read is tried again.
      if (errno == EINTR) continue;
      return std::unexpected(EngineError{system_error_text(errno), {}});
    }
    if (got == 0) break;
    filled += static_cast<size_t>(got);
  }
  return filled;
}

// Reads to the end; the size from fstat only sizes the first allocation. One byte more than that size
// leaves room for the read that finds the end, so a regular file is read without growing or copying the
// buffer.
std::expected<std::vector<uint8_t>, EngineError> read_all(int fd) {
  std::vector<uint8_t> bytes;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    bytes.resize(static_cast<size_t>(info.st_size) + 1);
  }
  size_t filled = 0;
  for (;;) {
    // Reached at once when fstat gave no usable size, as for a pipe, and again whenever the buffer
    // is full. A file that grew after fstat is therefore still read to its end.
    if (bytes.size() == filled) bytes.resize(filled + 65536);
    const auto got = read_up_to(fd, bytes.data() + filled, bytes.size() - filled);
    if (!got) return std::unexpected(std::move(got.error()));
    filled += *got;
    // read_up_to stops short only at the end of the file, so spare room means everything is in.
    // For 10000 bytes the buffer has 10001, and the last read finds the end.
    if (filled < bytes.size()) break;
  }
  bytes.resize(filled);
  return bytes;
}

std::expected<UniqueFd, EngineError> open_for_reading(const std::string& path) {
  UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) {
    return std::unexpected(EngineError{fmt::format("无法打开文件 {}: {}", path, system_error_text(errno)), {}});
  }
  return file;
}

// With the marker at the front the buffer is handed on without copying; otherwise the tail is
// copied into a new vector.
std::vector<uint8_t> bytes_from(std::vector<uint8_t>&& bytes, size_t start) {
  if (start == 0) return std::move(bytes);
  return std::vector<uint8_t>(bytes.begin() + static_cast<ptrdiff_t>(start), bytes.end());
}

}  // namespace

std::expected<std::vector<uint8_t>, EngineError> read_file_bytes(const std::string& path) {
  auto file = open_for_reading(path);
  if (!file) return std::unexpected(std::move(file.error()));
  return read_all(file->get());
}

std::expected<std::vector<uint8_t>, EngineError> read_file_head(const std::string& path, size_t limit) {
  auto file = open_for_reading(path);
  if (!file) return std::unexpected(std::move(file.error()));
  // The full limit is allocated before reading, even for a tiny file, so the limit also sets the
  // memory used.
  std::vector<uint8_t> bytes(limit);
  const auto got = read_up_to(file->get(), bytes.data(), limit);
  if (!got) return std::unexpected(std::move(got.error()));
  bytes.resize(*got);
  return bytes;
}

bool has_png_signature(std::span<const uint8_t> bytes) {
  return bytes.size() >= kPngSignature.size() && std::ranges::equal(bytes.first(kPngSignature.size()), kPngSignature);
}

std::optional<size_t> find_jpeg_start(std::span<const uint8_t> bytes) {
  const size_t n = bytes.size();
  // Tested before the PNG signature, so the common case returns without a search.
  if (n >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) return 0;
  if (has_png_signature(bytes)) return std::nullopt;
  const size_t limit = n == 0 ? 0 : std::min(n - 1, kJpegStartSearchLimit);
  for (size_t i = 1; i < limit; ++i) {
    if (bytes[i] == 0xD8 && bytes[i - 1] == 0xFF) return i - 1;
  }
  return std::nullopt;
}

std::expected<std::vector<uint8_t>, EngineError> read_jpeg_payload(const std::string& path) {
  auto bytes = read_file_bytes(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  const auto start = find_jpeg_start(*bytes);
  if (!start) return std::unexpected(shared_errors::not_jpeg_magic(path));
  return bytes_from(std::move(*bytes), *start);
}

std::expected<std::optional<std::vector<uint8_t>>, EngineError> read_jpeg_payload_unless_raw(const std::string& path) {
  // Decided from the path alone, before the file is opened, so a RAW path gives none even if the
  // file does not exist.
  if (is_raw_extension(path)) return std::optional<std::vector<uint8_t>>{};
  auto bytes = read_file_bytes(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  const auto start = find_jpeg_start(*bytes);
  // The outer expected holds a value here: no marker is an answer, not an error.
  if (!start) return std::optional<std::vector<uint8_t>>{};
  return std::optional<std::vector<uint8_t>>{bytes_from(std::move(*bytes), *start)};
}

}  // namespace engine
