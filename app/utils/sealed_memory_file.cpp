#include "utils/sealed_memory_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>

namespace {

QString failure(const char* step) { return QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno))); }

}  // namespace

std::expected<std::shared_ptr<const UniqueFd>, QString> sealedMemoryFile(const QByteArray& bytes, const char* name) {
  auto file = std::make_shared<UniqueFd>(::memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (file->get() < 0) return std::unexpected(failure("memfd_create"));
  qsizetype written = 0;
  while (written < bytes.size()) {
    const ssize_t wrote = ::pwrite(file->get(), bytes.constData() + written, static_cast<std::size_t>(bytes.size() - written),
                                   static_cast<off_t>(written));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return std::unexpected(failure("write"));
    written += wrote;
  }
  if (::fcntl(file->get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
    return std::unexpected(failure("seal"));
  return std::shared_ptr<const UniqueFd>(std::move(file));
}
