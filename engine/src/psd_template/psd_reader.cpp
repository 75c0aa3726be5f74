/*
 * Walks the file's sections in their fixed order with one cursor: header, colour mode data,
 * resources, layers and masks, merged image. Colour mode data and resources are read only to move
 * past them; whatever follows the layer section is kept undecoded as merged_data.
 */
#include "psd_template/psd_reader.h"

#include "psd_template/psd_cursor.h"
#include "psd_template/psd_header.h"
#include "psd_template/psd_layer_records.h"

namespace engine::psd {

std::expected<PsdDocument, std::string> read_psd(std::span<const uint8_t> bytes) {
  PsdCursor cursor(bytes);
  PsdDocument document;
  auto header = read_psd_header(cursor);
  if (!header) return std::unexpected(std::move(header.error()));
  document.header = *header;
  auto color_mode_data = cursor.length_prefixed("颜色模式数据");
  if (!color_mode_data) return std::unexpected(std::move(color_mode_data.error()));
  auto resources = cursor.length_prefixed("图像资源");
  if (!resources) return std::unexpected(std::move(resources.error()));
  auto layer_section = cursor.length_prefixed("图层与蒙版信息");
  if (!layer_section) return std::unexpected(std::move(layer_section.error()));
  auto info = read_layer_info(*layer_section);
  if (!info) return std::unexpected(std::move(info.error()));
  document.layers = std::move(info->layers);
  document.merged_has_transparency = info->merged_has_transparency;
  auto merged = cursor.bytes(cursor.remaining(), "合并图像");
  document.merged_data = *merged;
  // The merged image begins with a 2-byte compression code, so a shorter rest cannot hold one.
  if (merged->size() < 2) return std::unexpected(truncated("合并图像"));
  return document;
}

}  // namespace engine::psd
