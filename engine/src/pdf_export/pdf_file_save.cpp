/*
 * Turns a document into bytes and puts them on disk through a raw file descriptor. Serialising
 * comes before the open, so an existing file is truncated only once the full output is in memory.
 * The bytes then pass through one write loop, and the result of the close decides success.
 */
#include "pdf_export/pdf_file_save.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <span>
#include <vector>

#include <fmt/format.h>

#include "pdf_export/pdf_serialise.h"
#include "runtime/read_only_file.h"
#include "runtime/unique_fd.h"

namespace engine {
namespace {

std::expected<void, EngineError> write_all(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      // A signal arrived before anything was written, so the same span is tried again.
      if (errno == EINTR) continue;
      return std::unexpected(EngineError{os_error_text(errno), {}});
    }
    // A write may take fewer bytes than asked; the rest goes out in the next round.
    bytes = bytes.subspan(static_cast<size_t>(written));
  }
  return {};
}

}  // namespace

std::expected<void, EngineError> save_pdf_document(const PdfDocument& document, const std::string& path) {
  const std::vector<uint8_t> bytes = serialise_pdf(document);
  UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!file.valid()) return std::unexpected(EngineError{fmt::format("创建 {}", path), {os_error_text(errno)}});
  if (auto written = write_all(file.get(), bytes); !written) return written;
  // Closed by hand because some file systems report a delayed write error only here.
  if (const int error = file.close(); error != 0) return std::unexpected(EngineError{os_error_text(error), {}});
  return {};
}

}  // namespace engine
