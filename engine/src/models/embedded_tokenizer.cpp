#include "models/embedded_tokenizer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "runtime/read_only_file.h"
#include "runtime/unique_fd.h"

namespace engine {
namespace {

EngineError folder_error(std::string_view cause) {
  return EngineError{fmt::format("创建临时 tokenizer 目录失败: {}", cause), {}};
}

EngineError file_error(std::string_view cause) {
  return EngineError{fmt::format("写入临时 tokenizer 文件失败: {}", cause), {}};
}

// Opens (creating when missing) the folder `name` inside `parent`, never through a link.
std::expected<UniqueFd, EngineError> open_private_folder(int parent, const char* name) {
  if (mkdirat(parent, name, 0700) != 0 && errno != EEXIST) return std::unexpected(folder_error(os_error_text(errno)));
  UniqueFd folder(openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.valid()) return std::unexpected(folder_error(os_error_text(errno)));
  struct stat info {};
  if (fstat(folder.get(), &info) != 0) return std::unexpected(folder_error(os_error_text(errno)));
  // A folder made by someone else before us (or opened to others) is not ours to write into.
  if (info.st_uid != geteuid() || (info.st_mode & 077) != 0) {
    return std::unexpected(folder_error(fmt::format("{} 不属于当前用户或权限过宽", name)));
  }
  return folder;
}

std::expected<void, EngineError> write_all(int fd, std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(file_error(os_error_text(errno)));
    }
    bytes = bytes.subspan(static_cast<size_t>(written));
  }
  return {};
}

}  // namespace

std::filesystem::path system_temp_folder() {
  const char* tmpdir = std::getenv("TMPDIR");
  return tmpdir != nullptr && *tmpdir != '\0' ? std::filesystem::path(tmpdir) : std::filesystem::path("/tmp");
}

std::expected<std::string, EngineError> write_embedded_tokenizer_in(const std::filesystem::path& temp_folder,
                                                                    std::span<const uint8_t> bytes) {
  UniqueFd temp(open(temp_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!temp.valid()) return std::unexpected(folder_error(os_error_text(errno)));
  const std::string user_folder = fmt::format("vexilo_ai-{}", geteuid());
  const std::array<const char*, 3> folders{user_folder.c_str(), "embedded_models", "chinese_ner"};
  UniqueFd current = std::move(temp);
  for (const char* name : folders) {
    auto next = open_private_folder(current.get(), name);
    if (!next) return std::unexpected(std::move(next.error()));
    current = std::move(*next);
  }
  UniqueFd file(openat(current.get(), "tokenizer.json", O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file.valid()) return std::unexpected(file_error(os_error_text(errno)));
  if (auto written = write_all(file.get(), bytes); !written) return std::unexpected(std::move(written.error()));
  return (temp_folder / user_folder / "embedded_models" / "chinese_ner" / "tokenizer.json").string();
}

std::expected<std::string, EngineError> write_embedded_tokenizer(std::span<const uint8_t> bytes) {
  return write_embedded_tokenizer_in(system_temp_folder(), bytes);
}

}  // namespace engine
