/*
 * Makes the target path refer to the source's content, by a hard link where possible and by a copy
 * otherwise. The steps run in a fixed order: detect that both are already one file, clear the
 * target, create its folders, link, then copy. Clearing comes before linking because neither the
 * link nor the copy call used here replaces an existing file. A failed link is only logged,
 * whereas failures of the other steps are returned to the caller.
 */
#include "image/hard_link_or_copy.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "image/jpeg/jpeg_log.h"
#include "runtime/logging.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// The system would read such a path only up to the zero byte: refuse it instead.
constexpr std::string_view kNulInPath = "file name contained an unexpected NUL byte";

bool has_nul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

// Any failure of stat, not just a missing file, comes back as none, and so does a path with a zero
// byte.
std::optional<struct stat> status_following_links(const std::string& path) {
  struct stat info {};
  if (has_nul(path) || ::stat(path.c_str(), &info) != 0) return std::nullopt;
  return info;
}

// Device and inode together identify a file, so two hard links to it, or a symbolic link and its
// destination, count as the same. Different paths that cannot both be examined count as different.
bool same_file(const std::string& source, const std::string& target) {
  if (source == target) return true;
  const auto a = status_following_links(source);
  const auto b = status_following_links(target);
  return a && b && a->st_dev == b->st_dev && a->st_ino == b->st_ino;
}

std::expected<void, EngineError> remove_existing_target(const std::string& target) {
  // A path with a zero byte also passes here; the later steps report it.
  if (!status_following_links(target)) return {};
  std::error_code error;
  fs::remove(target, error);
  if (error) return std::unexpected(EngineError{fmt::format("删除目标文件失败 {}: {}", target, error.message()), {}});
  return {};
}

std::expected<void, EngineError> create_parent_folders(const std::string& target) {
  const fs::path parent = fs::path(target).parent_path();
  // A bare file name has no parent, and the current folder needs no creating.
  if (parent.empty()) return {};
  if (has_nul(parent.native())) return std::unexpected(EngineError{fmt::format("创建目录失败: {}", kNulInPath), {}});
  std::error_code error;
  fs::create_directories(parent, error);
  if (error) return std::unexpected(EngineError{fmt::format("创建目录失败: {}", error.message()), {}});
  return {};
}

// Returns the cause of the failure, or no text once the link exists; the caller tells the two
// apart by that.
std::string link_failure(const std::string& source, const std::string& target) {
  if (has_nul(source) || has_nul(target)) return std::string(kNulInPath);
  std::error_code error;
  fs::create_hard_link(source, target, error);
  return error ? error.message() : std::string();
}

std::expected<void, EngineError> copy_file(const std::string& source, const std::string& target) {
  std::string cause;
  if (has_nul(source) || has_nul(target)) {
    cause = kNulInPath;
  } else {
    std::error_code error;
    fs::copy_file(source, target, error);
    if (!error) return {};
    cause = error.message();
  }
  return std::unexpected(EngineError{fmt::format("复制文件失败 {} -> {}: {}", source, target, cause), {}});
}

}  // namespace

std::expected<void, EngineError> create_hard_link_or_copy(const std::string& source, const std::string& target) {
  // Deleting the target first would delete the source itself.
  if (same_file(source, target) && status_following_links(source)) {
    log_debug(kImageUtilsLogModule, "目标已是源文件，无需链接: {} -> {}", source, target);
    return {};
  }
  if (auto removed = remove_existing_target(target); !removed) return removed;
  if (auto created = create_parent_folders(target); !created) return created;
  const std::string failure = link_failure(source, target);
  if (failure.empty()) {
    log_debug(kImageUtilsLogModule, "成功创建硬链接: {} -> {}", source, target);
    return {};
  }
  // Linking fails, for example, when the two paths lie on different file systems, where a copy can
  // still work.
  log_debug(kImageUtilsLogModule, "硬链接失败 ({}), 回退到复制: {} -> {}", failure, source, target);
  return copy_file(source, target);
}

}  // namespace engine
