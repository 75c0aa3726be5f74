/*
 * Turns PSD bytes into a template record: the signature is tested, the document read, each slot
 * layer flattened with its set into a mask and a cover, and the merged image encoded as the
 * preview. Clipping flags and slot-set flags are computed once for the whole document, indexed
 * like its layers, and shared by all slots. The first error ends the parse, so no partial result
 * is returned.
 */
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
#include "psd_template/psd_slot_order.h"

namespace engine {
namespace {

EngineError reader_error(std::string message) { return EngineError{std::move(message), {}}; }

bool has_psd_signature(std::span<const uint8_t> bytes) {
  // The size test comes first so that memcmp does not read past a file shorter than four bytes.
  return bytes.size() >= 4 && std::memcmp(bytes.data(), "8BPS", 4) == 0;
}

// The layers of every slot's set, one flag per layer.
std::vector<bool> slot_set_layers(const psd::PsdDocument& document, const std::vector<bool>& bases) {
  // Gathered for all slots before any slot is read, because the cover of one slot is chosen with
  // the flags of every slot's set.
  std::vector<bool> in_sets(document.layers.size(), false);
  for (size_t i = 0; i < document.layers.size(); ++i) {
    if (!psd::is_slot_layer_name(document.layers[i].name)) continue;
    for (const size_t k : psd::slot_layer_set(bases, i)) in_sets[k] = true;
  }
  return in_sets;
}

// The layers over the slot inside its rectangle as PNG; empty when they paint nothing there.
std::expected<std::vector<uint8_t>, EngineError> slot_cover(const psd::PsdDocument& document,
                                                            const std::vector<size_t>& over,
                                                            const psd::SlotRect& rect) {
  // An empty vector stands for "no cover" and spares flattening a whole canvas.
  if (over.empty()) return std::vector<uint8_t>{};
  auto flattened = psd::flatten_layers(document, over);
  if (!flattened) return std::unexpected(reader_error(std::move(flattened.error())));
  // Cropped to the same rectangle as the slot's mask, so both images share one origin and can be
  // indexed with the same coordinates.
  auto cover = psd::canvas_crop(*flattened, rect);
  if (!cover) return std::unexpected(reader_error(std::move(cover.error())));
  if (psd::paints_nothing(*cover)) return std::vector<uint8_t>{};
  return encode_png(*cover);
}

std::expected<bridge::PsdTemplateSlot, EngineError> read_slot(const psd::PsdDocument& document, size_t i,
                                                              const std::vector<bool>& bases,
                                                              const std::vector<bool>& in_slot_sets) {
  const std::vector<size_t> set = psd::slot_layer_set(bases, i);
  auto flattened = psd::flatten_layers(document, set);
  if (!flattened) return std::unexpected(reader_error(std::move(flattened.error())));
  const psd::PsdLayer& layer = document.layers[i];
  // The rectangle comes from the flattened pixels of the whole set; the layer's recorded bounds
  // serve only when no opaque bounds are found.
  const psd::SlotRect rect = psd::opaque_bounds(*flattened).value_or(psd::fallback_rect(layer.bounds));
  auto mask = psd::slot_mask(*flattened, rect);
  if (!mask) return std::unexpected(reader_error(std::move(mask.error())));
  auto mask_png = encode_png(*mask);
  if (!mask_png) return std::unexpected(std::move(mask_png.error()));
  auto cover_png = slot_cover(document, psd::layers_over_slot(set, in_slot_sets), rect);
  if (!cover_png) return std::unexpected(std::move(cover_png.error()));
  bridge::PsdTemplateSlot slot;
  slot.name = layer.name;
  slot.left = static_cast<float>(rect.left);
  slot.top = static_cast<float>(rect.top);
  slot.width = static_cast<float>(rect.width);
  slot.height = static_cast<float>(rect.height);
  slot.mask_png = std::move(*mask_png);
  slot.cover_png = std::move(*cover_png);
  return slot;
}

}  // namespace

std::expected<bridge::PsdTemplateParseResult, EngineError> parse_psd_template(const std::string& path) {
  auto bytes = read_file_bytes(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  // The document keeps spans into these bytes, so the buffer must live until the parse returns;
  // the result holds PNG data of its own.
  return parse_psd_template_bytes(*bytes, path);
}

std::expected<bridge::PsdTemplateParseResult, EngineError> parse_psd_template_bytes(std::span<const uint8_t> bytes,
                                                                                    const std::string& path) {
  // Tested ahead of read_psd so that a file of another kind gets a message with its path.
  if (!has_psd_signature(bytes)) return std::unexpected(EngineError{fmt::format("不是有效的 PSD 文件: {}", path), {}});
  auto document = psd::read_psd(bytes);
  if (!document) return std::unexpected(reader_error(std::move(document.error())));

  bridge::PsdTemplateParseResult result;
  result.canvas_width = document->header.width;
  result.canvas_height = document->header.height;
  std::vector<bool> bases;
  // One flag per layer in document order, so an index into bases is also an index into layers.
  for (const psd::PsdLayer& layer : document->layers) bases.push_back(layer.clipping_base);
  const std::vector<bool> in_slot_sets = slot_set_layers(*document, bases);
  for (size_t i = 0; i < document->layers.size(); ++i) {
    // Must be the same name test as in slot_set_layers, or the flags would not match the slots
    // read here.
    if (!psd::is_slot_layer_name(document->layers[i].name)) continue;
    auto slot = read_slot(*document, i, bases, in_slot_sets);
    if (!slot) return std::unexpected(std::move(slot.error()));
    // A slot without area is dropped from the result, yet its layers stay flagged in in_slot_sets.
    if (slot->width == 0 || slot->height == 0) continue;
    result.slots.push_back(std::move(*slot));
  }
  // Until here the slots lie in stack order, top-most first.
  psd::order_slots_by_name_number(result.slots);
  // Read even when no slot was found: a template without slots still parses, but an unreadable
  // merged image fails the whole parse.
  auto merged = psd::read_merged_image(*document);
  if (!merged) return std::unexpected(reader_error(std::move(merged.error())));
  auto preview = encode_png(*merged);
  if (!preview) return std::unexpected(std::move(preview.error()));
  result.preview_png = std::move(*preview);
  return result;
}

}  // namespace engine
