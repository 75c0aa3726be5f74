/*
 * Turns a system error code into a short Chinese phrase for the user.
 */
#include "runtime/file_error_reason.h"

#include <fmt/format.h>

namespace engine {

std::string file_error_reason(const std::error_code& error) {
  // Only the number is compared, not the error's category, so the code must carry errno values. On
  // Linux, 2 gives the first text, while 16 has no case and reads "系统错误 16".
  switch (static_cast<std::errc>(error.value())) {
    case std::errc::no_such_file_or_directory: return "文件不存在";
    case std::errc::permission_denied:
    case std::errc::operation_not_permitted: return "没有读取此文件的权限";
    case std::errc::invalid_argument: return "文件路径无效";
    case std::errc::is_a_directory: return "这是一个文件夹，不是文件";
    case std::errc::not_a_directory: return "路径中的某一级不是文件夹";
    case std::errc::filename_too_long: return "文件路径过长";
    case std::errc::too_many_symbolic_link_levels: return "文件路径中的链接层数过多";
    case std::errc::io_error: return "读取磁盘时出错";
    case std::errc::no_such_device:
    case std::errc::no_such_device_or_address: return "文件所在的设备不可用";
    default: return fmt::format("系统错误 {}", error.value());
  }
}

}  // namespace engine
