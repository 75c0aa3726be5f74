// Putting a file at a new path as a hard link to it, or as a copy where a link cannot be made.
#pragma once

#include <expected>
#include <string>

#include "runtime/engine_error.h"

namespace engine {

// Deletes a file already at the target, creates the target's missing folders, links the target to the
// source, and copies the source (contents and permission bits) when linking fails for any reason. A target
// that already is the source (the same path, or another name of the same file) is left as it is.
// Errors: "删除目标文件失败 {target}: {cause}", "创建目录失败: {cause}", "复制文件失败 {source} -> {target}: {cause}".
// Also the bridge function createHardLinkOrCopy.
std::expected<void, EngineError> create_hard_link_or_copy(const std::string& source, const std::string& target);

}  // namespace engine
