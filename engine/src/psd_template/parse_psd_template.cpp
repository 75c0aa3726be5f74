#include "psd_template/parse_psd_template.h"

#include <fmt/format.h>

#include <cstring>

#include "image/file_bytes.h"
#include "image/png_encode.h"
#include "psd_template/psd_flatten.h"
#include "psd_template/psd_merged_image.h"
#include "psd_template/psd_reader.h"
#include "psd_template/psd_slot_geometry.h"
#include "psd_template/psd_slot_layers.h"

namespace engine {
namespace {

EngineError reader_error(std::string message) { return EngineError{std::move(message), {}}; }

bool has_psd_signature(std::span<const uint8_t> bytes) {
  return bytes.size() >= 4 && std::memcmp(bytes.data(), "8BPS", 4) == 0;
}

std::expected<bridge::PsdTemplateSlot, EngineError> read_slot(const psd::PsdDocument& document, size_t i,
                                                              const std::vector<bool>& bases) {
  auto flattened = psd::flatten_layers(document, psd::slot_layer_set(bases, i));
  if (!flattened) return std::unexpected(reader_error(std::move(flattened.error())));
  const psd::PsdLayer& layer = document.layers[i];
  const psd::SlotRect rect = psd::opaque_bounds(*flattened).value_or(psd::fallback_rect(layer.bounds));
  auto mask = psd::slot_mask(*flattened, rect);
  if (!mask) return std::unexpected(reader_error(std::move(mask.error())));
  auto mask_png = encode_png(*mask);
  if (!mask_png) return std::unexpected(std::move(mask_png.error()));
  bridge::PsdTemplateSlot slot;
  slot.name = layer.name;
  slot.left = static_cast<float>(rect.left);
  slot.top = static_cast<float>(rect.top);
  slot.width = static_cast<float>(rect.width);
  slot.height = static_cast<float>(rect.height);
  slot.mask_png = std::move(*mask_png);
  return slot;
}

}  // namespace

std::expected<bridge::PsdTemplateParseResult, EngineError> parse_psd_template(const std::string& path) {
  auto bytes = read_file_bytes(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return parse_psd_template_bytes(*bytes, path);
}

std::expected<bridge::PsdTemplateParseResult, EngineError> parse_psd_template_bytes(std::span<const uint8_t> bytes,
                                                                                    const std::string& path) {
  if (!has_psd_signature(bytes)) return std::unexpected(EngineError{fmt::format("不是有效的 PSD 文件: {}", path), {}});
  auto document = psd::read_psd(bytes);
  if (!document) return std::unexpected(reader_error(std::move(document.error())));

  bridge::PsdTemplateParseResult result;
  result.canvas_width = document->header.width;
  result.canvas_height = document->header.height;
  std::vector<bool> bases;
  for (const psd::PsdLayer& layer : document->layers) bases.push_back(layer.clipping_base);
  for (size_t i = 0; i < document->layers.size(); ++i) {
    if (!psd::is_slot_layer_name(document->layers[i].name)) continue;
    auto slot = read_slot(*document, i, bases);
    if (!slot) return std::unexpected(std::move(slot.error()));
    if (slot->width == 0 || slot->height == 0) continue;
    slot->index = static_cast<uint32_t>(result.slots.size());
    result.slots.push_back(std::move(*slot));
  }
  auto merged = psd::read_merged_image(*document);
  if (!merged) return std::unexpected(reader_error(std::move(merged.error())));
  auto preview = encode_png(*merged);
  if (!preview) return std::unexpected(std::move(preview.error()));
  result.preview_png = std::move(*preview);
  return result;
}

}  // namespace engine
