#include "runtime/shared_error_texts.h"

#include <fmt/format.h>

namespace engine::shared_errors {
namespace {

template <class... Args>
EngineError error(fmt::format_string<Args...> format, Args&&... args) {
  return EngineError{fmt::format(format, std::forward<Args>(args)...), {}};
}

}  // namespace

EngineError cannot_save_image(std::string_view path, std::string_view cause) {
  return error("无法保存图像 {}: {}", path, cause);
}
EngineError cannot_write_file(std::string_view path, std::string_view cause) {
  return error("无法写入文件 {}: {}", path, cause);
}
EngineError raw_unpack_failed(std::string_view path, std::string_view cause) {
  return error("RAW 解压失败 {}: {}", path, cause);
}
EngineError raw_develop_failed(std::string_view path, std::string_view cause) {
  return error("RAW 显影失败 {}: {}", path, cause);
}
EngineError write_working_jpg_failed(std::string_view path, std::string_view cause) {
  return error("写入工作 JPG 失败 {}: {}", path, cause);
}
EngineError create_working_jpg_dir_failed(std::string_view dir, std::string_view cause) {
  return error("创建工作 JPG 目录失败 {}: {}", dir, cause);
}
EngineError build_adobe_rgb_profile(std::string_view cause) { return error("构建 Adobe RGB profile: {}", cause); }
EngineError unrecognised_image_format(std::string_view path, std::string_view cause) {
  return error("无法识别图片格式 {}: {}", path, cause);
}
EngineError cannot_read_image_size(std::string_view path, std::string_view cause) {
  return error("无法读取图片尺寸 {}: {}", path, cause);
}
EngineError not_jpeg_magic(std::string_view path) { return error("非 JPEG 魔数 {}", path); }
EngineError cannot_create_decoder(std::string_view path, std::string_view cause) {
  return error("无法创建解码器 {}: {}", path, cause);
}
EngineError cannot_decode_image(std::string_view path, std::string_view cause) {
  return error("无法解码图片 {}: {}", path, cause);
}
EngineError cannot_open_image(std::string_view path, std::string_view cause) {
  return error("无法打开图片 {}: {}", path, cause);
}
EngineError spng_failed(std::string_view cause) { return error("spng: {}", cause); }
EngineError spng_buffer_mismatch(uint32_t width, uint32_t height) {
  return error("spng RGB 缓冲与 {}x{} 不一致", width, height);
}
EngineError model_session_slot_missing(std::string_view model_id) { return error("模型会话槽不存在: {}", model_id); }
EngineError model_source_unrecorded(std::string_view model_id) { return error("模型来源未登记: {}", model_id); }

}  // namespace engine::shared_errors
