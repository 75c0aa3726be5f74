// The engine's shared wording of file, image and RAW errors, one function per text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/engine_error.h"

namespace engine::shared_errors {

EngineError cannot_save_image(std::string_view path, std::string_view cause);        // 无法保存图像
EngineError cannot_write_file(std::string_view path, std::string_view cause);        // 无法写入文件
EngineError raw_unpack_failed(std::string_view path, std::string_view cause);        // RAW 解压失败
EngineError raw_develop_failed(std::string_view path, std::string_view cause);       // RAW 显影失败
EngineError write_working_jpg_failed(std::string_view path, std::string_view cause);  // 写入工作 JPG 失败
EngineError create_working_jpg_dir_failed(std::string_view dir, std::string_view cause);
EngineError build_adobe_rgb_profile(std::string_view cause);
EngineError unrecognised_image_format(std::string_view path, std::string_view cause);  // 无法识别图片格式
EngineError cannot_read_image_size(std::string_view path, std::string_view cause);     // 无法读取图片尺寸
EngineError not_jpeg_magic(std::string_view path);                                     // 非 JPEG 魔数
EngineError cannot_create_decoder(std::string_view path, std::string_view cause);      // 无法创建解码器
EngineError cannot_decode_image(std::string_view path, std::string_view cause);        // 无法解码图片
EngineError cannot_open_image(std::string_view path, std::string_view cause);          // 无法打开图片
EngineError spng_failed(std::string_view cause);
EngineError spng_buffer_mismatch(uint32_t width, uint32_t height);
EngineError model_session_slot_missing(std::string_view model_id);
EngineError model_source_unrecorded(std::string_view model_id);

}  // namespace engine::shared_errors
