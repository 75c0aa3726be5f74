/*
 * Writes or copies a result to disk and reads back file sizes. System failures come back as error
 * values that carry the paths and the system's reason, except in the size query, which folds them
 * into 0.
 */
#include "compression/output_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "runtime/shared_error_texts.h"
#include "runtime/unique_fd.h"

namespace engine::compress {

std::expected<void, EngineError> write_output_file(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  const auto failed = [&path](int error) {
    return std::unexpected(shared_errors::cannot_write_file(path.string(), std::strerror(error)));
  };
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!fd.valid()) return failed(errno);
  // One write may take fewer bytes than asked, so the loop goes on from what was accepted. An
  // empty span skips it and leaves an empty file.
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failed(errno);
    done += static_cast<size_t>(n);
  }
  // Closed by hand because some file systems report a failed write only at this point.
  if (const int error = fd.close(); error != 0) return failed(error);
  return {};
}

std::expected<void, EngineError> copy_input_file(const std::filesystem::path& source,
                                                 const std::filesystem::path& target) {
  std::error_code ec;
  std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, ec);
  if (!ec) return {};
  return std::unexpected(
      EngineError{fmt::format("复制文件失败 {} -> {}: {}", source.string(), target.string(), ec.message()), {}});
}

uint64_t file_size_or_zero(const std::filesystem::path& path) {
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  // A caller cannot tell an empty file from an unreadable status.
  return ec ? 0 : static_cast<uint64_t>(size);
}

}  // namespace engine::compress
