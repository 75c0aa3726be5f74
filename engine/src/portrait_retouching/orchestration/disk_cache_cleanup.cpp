// Trimming the app's preview cache folder to a size limit, oldest files first.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "portrait_retouching/orchestration/session_manager.h"
#include "portrait_retouching/retouch_log.h"
#include "runtime/logging.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

struct CacheFile {
  fs::path path;
  uint64_t size = 0;
  int64_t modified_seconds = 0;
  int64_t modified_nanoseconds = 0;
};

EngineError cleanup_error(std::string message) { return EngineError{std::move(message), {}}; }

// A link to a file counts with the link's own size and time, as the listing reports it.
std::optional<CacheFile> cache_file_of(const fs::directory_entry& entry) {
  std::error_code failed;
  if (!entry.is_regular_file(failed) || failed) return std::nullopt;
  struct stat info {};
  if (::lstat(entry.path().c_str(), &info) != 0) return std::nullopt;
  return CacheFile{entry.path(), static_cast<uint64_t>(info.st_size), static_cast<int64_t>(info.st_mtim.tv_sec),
                   static_cast<int64_t>(info.st_mtim.tv_nsec)};
}

std::expected<std::vector<CacheFile>, EngineError> list_cache_files(const fs::path& folder) {
  std::error_code failed;
  fs::directory_iterator it(folder, failed);
  if (failed) return std::unexpected(cleanup_error(failed.message()));
  std::vector<CacheFile> files;
  for (const fs::directory_iterator end; it != end; it.increment(failed)) {
    if (failed) return std::unexpected(cleanup_error(failed.message()));
    if (auto file = cache_file_of(*it)) files.push_back(std::move(*file));
  }
  if (failed) return std::unexpected(cleanup_error(failed.message()));
  return files;
}

// The folder's own entry: without trailing separators, since a status read of "link/" follows the link.
fs::path without_trailing_separators(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return fs::path(std::move(folder));
}

// Only a real folder named "cache" is trimmed: a wrong path from the app must never empty another folder.
std::optional<std::string> refusal_reason(const fs::path& folder, fs::file_status status) {
  if (folder.filename() != "cache") return "只清理名为 cache 的文件夹";
  if (fs::is_symlink(status)) return "缓存文件夹是符号链接";
  return std::nullopt;
}

}  // namespace

std::expected<void, EngineError> cleanup_disk_cache(const std::string& folder, uint64_t limit_bytes) {
  std::error_code unreadable;
  const fs::path path = without_trailing_separators(folder);
  const fs::file_status status = fs::symlink_status(path, unreadable);
  if (status.type() == fs::file_type::not_found) return {};
  if (unreadable) return std::unexpected(cleanup_error(fmt::format("无法读取缓存文件夹 {}: {}", folder, unreadable.message())));
  if (auto reason = refusal_reason(path, status)) return std::unexpected(cleanup_error(fmt::format("拒绝清理缓存 {}: {}", folder, *reason)));
  auto files = list_cache_files(path);
  if (!files) return std::unexpected(std::move(files.error()));
  uint64_t total = 0;
  for (const CacheFile& file : *files) total += file.size;
  if (total <= limit_bytes) return {};
  std::ranges::stable_sort(*files, {}, [](const CacheFile& f) { return std::tuple(f.modified_seconds, f.modified_nanoseconds); });
  for (const CacheFile& file : *files) {
    if (total <= limit_bytes) break;
    std::error_code failed;
    if (!fs::remove(file.path, failed) || failed) continue;
    total -= file.size;
    log_info(kRetouchLogModule, "[cache] 清理缓存文件: {}", file.path.string());
  }
  log_info(kRetouchLogModule, "[cache] 缓存清理完成，剩余 {} MB", total / 1048576);
  return {};
}

}  // namespace engine
