// A file's size and modification time, by which caches notice that a source file changed.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

struct FileKey {
  uint64_t size = 0;
  // Nanoseconds since the Unix epoch; 0 when before it.
  unsigned __int128 mtime_ns = 0;

  bool operator==(const FileKey&) const = default;
};

// Follows links; (0, 0) when the file's metadata cannot be read. Never fails.
FileKey file_mtime_key(const std::string& path);

}  // namespace engine
