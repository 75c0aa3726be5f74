// Paths below a project's delivery root. A "rel" first passes the lexical rules (no ".." component with
// either separator, the joined path inside the root); it is then opened relative to a descriptor of the
// canonical root without following any symbolic link, so a link in the folder never reaches a file
// outside it (nor inside it: links are not delivered at all).
#pragma once

#include <QString>

#include <expected>
#include <optional>
#include <utility>
#include <sys/stat.h>

#include "app_export.h"

namespace pp_delivery_path {

// The normalised join of root and rel, or none when rel has a ".." component, a control character or
// leaves the root. An empty
// rel or "/" gives the root itself.
APP_EXPORT std::optional<QString> resolveLexically(const QString& root, const QString& rel);

}  // namespace pp_delivery_path

enum class PpDeliveryOpenError {
  BadPath,   // leaves the root, or passes through a symbolic link
  NotFound,  // nothing there, or not of the kind asked for
};

// An open descriptor of a file or folder below the delivery root; closed with the object.
class APP_EXPORT PpDeliveryEntry {
 public:
  enum class Kind { File, Folder };
  // How links are kept out: by the kernel (openat2 beneath the root's descriptor), or, where the kernel
  // lacks it, by checking each component and the resolved path, the way taken on ENOSYS.
  enum class Way { KernelBeneath, ComponentWalk };

  PpDeliveryEntry(PpDeliveryEntry&& other) noexcept;
  PpDeliveryEntry& operator=(PpDeliveryEntry&& other) noexcept;
  PpDeliveryEntry(const PpDeliveryEntry&) = delete;
  PpDeliveryEntry& operator=(const PpDeliveryEntry&) = delete;
  ~PpDeliveryEntry();

  // `root` need not be canonical; it is canonicalised first. A missing root is NotFound.
  static std::expected<PpDeliveryEntry, PpDeliveryOpenError> open(const QString& root, const QString& rel, Kind kind,
                                                                   Way way = Way::KernelBeneath);

  int descriptor() const { return _fd; }
  // Hands the descriptor over; the entry keeps its status and path.
  int releaseDescriptor() { return std::exchange(_fd, -1); }
  const struct stat& status() const { return _status; }
  // The canonical path the descriptor was opened at.
  const QString& path() const { return _path; }

 private:
  PpDeliveryEntry(int fd, const struct stat& status, QString path) : _fd(fd), _status(status), _path(std::move(path)) {}

  int _fd = -1;
  struct stat _status {};
  QString _path;
};
