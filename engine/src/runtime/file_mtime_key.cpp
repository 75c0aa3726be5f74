#include "runtime/file_mtime_key.h"

#include <sys/stat.h>

namespace engine {

FileKey file_mtime_key(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return FileKey{};
  FileKey key;
  key.size = static_cast<uint64_t>(info.st_size);
  // A time before the epoch has no representation here: it counts as 0 with the real size.
  if (info.st_mtim.tv_sec >= 0) {
    key.mtime_ns = static_cast<unsigned __int128>(info.st_mtim.tv_sec) * 1'000'000'000u +
                   static_cast<unsigned __int128>(info.st_mtim.tv_nsec);
  }
  return key;
}

}  // namespace engine
