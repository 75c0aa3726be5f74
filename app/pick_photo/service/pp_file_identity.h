// What tells one state of a file from another without reading it: device, inode, size and the
// modification and status-change times in nanoseconds. A file rewritten in place, replaced by a rename or
// touched back to its old time differs in at least one of them.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "app_export.h"

struct APP_EXPORT PpFileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;

  bool operator==(const PpFileIdentity&) const = default;
};

// The identity of a regular file at the path (links followed); none when there is no such file.
APP_EXPORT std::optional<PpFileIdentity> ppRegularFileIdentity(const QString& path);
