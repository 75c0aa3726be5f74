// Why the system could not reach a file, in the Chinese words a user reads in a message.
#pragma once

#include <string>
#include <system_error>

namespace engine {

// "文件不存在", "没有读取此文件的权限", ...; a code without a text of its own reads "系统错误 N".
std::string file_error_reason(const std::error_code& error);

}  // namespace engine
