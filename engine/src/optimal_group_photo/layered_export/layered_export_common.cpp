#include "optimal_group_photo/layered_export/layered_export_common.h"

#include <fmt/format.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "image/open_image.h"
#include "image/replace_file.h"

namespace engine {

std::expected<void, EngineError> check_layer_name_count(size_t names, size_t ops) {
  if (names == ops) return {};
  return std::unexpected(EngineError{fmt::format("layer_names 长度 {} 与 ops {} 不一致", names, ops), {}});
}

uint32_t layered_export_long_side(uint32_t max_long_side) {
  return max_long_side == 0 ? kLayeredExportMaxSide : std::min(max_long_side, kLayeredExportMaxSide);
}

std::string replaced_face_label(std::span<const std::string> names, size_t index) {
  if (index < names.size() && !names[index].empty()) return names[index];
  return fmt::format("人物{}", index + 1);
}

bool export_base_is_opened_photo(const OpenedExportBase& opened) {
  return opened.base.image.width == opened.opened_width && opened.base.image.height == opened.opened_height;
}

std::expected<OpenedExportBase, EngineError> open_export_base(const std::string& base_path, uint32_t max_long_side) {
  auto decoded = open_image(base_path);
  if (!decoded) return std::unexpected(std::move(decoded.error()));
  const Rgb8Image opened = to_rgb8(std::move(*decoded));
  return OpenedExportBase{prepare_export_base(opened, layered_export_long_side(max_long_side), std::nullopt),
                          opened.width, opened.height};
}

std::expected<void, EngineError> write_whole_export_file(const std::string& path, std::span<const uint8_t> bytes) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) return std::unexpected(EngineError{ec.message(), {}});
  }
  auto written = replace_file_contents(path, bytes);
  if (!written) return std::unexpected(EngineError{fmt::format("创建 {}", path), {std::move(written.error())}});
  return {};
}

}  // namespace engine
