/*
 * Parses the layers in two passes over one cursor, since all records come first and the channel
 * data of all layers after them. read_layer_info picks the block that holds the layers;
 * read_layer_block reads the records into RawRecord, then hands out channel data by the lengths
 * noted there. The extra data of a record is cut out as a span and parsed with its own cursor, so
 * bytes left unread in it cannot shift the next record. Group markers are dropped only at the end,
 * when the order is reversed.
 */
#include "psd_template/psd_layer_records.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "psd_template/psd_cursor.h"
#include "psd_template/psd_layer_text.h"

namespace engine::psd {
namespace {

constexpr uint8_t kHiddenFlag = 0x02;
constexpr uint8_t kMaskDisabledFlag = 0x02;
// Section divider types that mark a folder or the end of one; any other value leaves the record an
// ordinary layer.
constexpr uint32_t kOpenFolder = 1;
constexpr uint32_t kClosedFolder = 2;
constexpr uint32_t kSectionEnd = 3;

// The length is the number of bytes the channel takes in the data after the records;
// attach_channel_data needs it to find where the next channel starts.
struct ChannelEntry {
  int16_t id = 0;
  uint32_t length = 0;
};

// A record as read, before its channel data is known.
struct RawRecord {
  PsdLayer layer;
  std::vector<ChannelEntry> entries;
  bool is_group_marker = false;
};

// Moves the error out of a failed result so that a function with another value type can return it.
// Call it only on a result that holds an error.
template <class T>
std::unexpected<std::string> fail(std::expected<T, std::string>& failed) {
  return std::unexpected(std::move(failed.error()));
}

// A tagged block: signature ("8BIM" or "8B64", which says nothing we need), key, u32 length and data.
struct TaggedBlock {
  // The key is a view of the bytes under the cursor, not a copy, so those bytes must outlive the
  // block.
  std::string_view key;
  std::span<const uint8_t> data;
};
std::expected<TaggedBlock, std::string> next_tagged_block(PsdCursor& cursor) {
  if (auto skipped = cursor.skip(4, "图层附加信息"); !skipped) return fail(skipped);
  auto key = cursor.bytes(4, "图层附加信息");
  if (!key) return fail(key);
  auto data = cursor.length_prefixed("图层附加信息");
  if (!data) return fail(data);
  return TaggedBlock{std::string_view(reinterpret_cast<const char*>(key->data()), key->size()), *data};
}

std::expected<PsdRect, std::string> read_rect(PsdCursor& cursor, std::string_view what) {
  PsdRect rect;
  // The file stores the sides as top, left, bottom, right, so this order must stay.
  for (int32_t* side : {&rect.top, &rect.left, &rect.bottom, &rect.right}) {
    auto value = cursor.i32(what);
    if (!value) return fail(value);
    *side = *value;
  }
  return rect;
}

std::expected<std::optional<PsdLayerMask>, std::string> read_mask_data(std::span<const uint8_t> data) {
  if (data.size() < 18) return std::nullopt;  // no mask, or only the fields we do not use
  PsdCursor cursor(data);
  auto rect = read_rect(cursor, "图层蒙版");
  if (!rect) return fail(rect);
  // The rectangle fills bytes 0 to 15, the default colour is byte 16 and the flags are byte 17;
  // the size test above makes both indices valid.
  PsdLayerMask mask{*rect, data[16], (data[17] & kMaskDisabledFlag) != 0};
  return mask;
}

// Additional layer information: the Unicode name and the section divider that marks group folders.
std::expected<void, std::string> read_additional_info(PsdCursor& cursor, RawRecord& record) {
  // A block takes at least 12 bytes: signature, key and length of 4 each. A shorter rest is left
  // unread and is not an error.
  while (cursor.remaining() >= 12) {
    auto block = next_tagged_block(cursor);
    if (!block) return fail(block);
    const std::span<const uint8_t> data = block->data;
    if (block->key == "luni") {
      auto name = read_unicode_name(data);
      if (!name) return fail(name);
      // Replaces the Pascal name that read_extra_data stored before, so the Unicode name wins when
      // a record has both.
      record.layer.name = std::move(*name);
    } else if ((block->key == "lsct" || block->key == "lsdk") && data.size() >= 4) {
      const uint32_t type =
          (uint32_t{data[0]} << 24) | (uint32_t{data[1]} << 16) | (uint32_t{data[2]} << 8) | uint32_t{data[3]};
      record.is_group_marker = type == kOpenFolder || type == kClosedFolder || type == kSectionEnd;
    }
  }
  return {};
}

std::expected<void, std::string> read_extra_data(std::span<const uint8_t> extra, RawRecord& record) {
  PsdCursor cursor(extra);
  auto mask = cursor.length_prefixed("图层蒙版");
  if (!mask) return fail(mask);
  auto mask_data = read_mask_data(*mask);
  if (!mask_data) return fail(mask_data);
  record.layer.mask = *mask_data;
  // The blending ranges are not used, but they must be read to reach the name behind them.
  auto blending = cursor.length_prefixed("图层混合范围");
  if (!blending) return fail(blending);
  auto name_length = cursor.u8("图层名称");
  if (!name_length) return fail(name_length);
  auto name = cursor.bytes(*name_length, "图层名称");
  if (!name) return fail(name);
  record.layer.name = pascal_name_to_utf8(*name);
  // The length byte and the name are padded to a multiple of 4 bytes.
  const size_t padding = (4 - (1 + size_t{*name_length}) % 4) % 4;
  // A 5-byte name makes 6 bytes with its length byte and needs 2 more; a 3-byte name makes 4 and
  // needs none. The skip is cut to what remains, so a name at the very end of the data may lack
  // its padding.
  if (auto skipped = cursor.skip(std::min(padding, cursor.remaining()), "图层名称"); !skipped) return fail(skipped);
  return read_additional_info(cursor, record);
}

std::expected<RawRecord, std::string> read_record(PsdCursor& cursor) {
  RawRecord record;
  auto bounds = read_rect(cursor, "图层记录");
  if (!bounds) return fail(bounds);
  record.layer.bounds = *bounds;
  auto channel_count = cursor.u16("图层记录");
  if (!channel_count) return fail(channel_count);
  for (uint16_t c = 0; c < *channel_count; ++c) {
    auto id = cursor.i16("图层通道表");
    auto length = id ? cursor.u32("图层通道表") : std::unexpected(id.error());
    if (!length) return fail(length);
    record.entries.push_back({*id, *length});
  }
  auto signature = cursor.bytes(4, "图层记录");
  auto blend_mode = signature ? cursor.bytes(4, "图层记录") : std::unexpected(signature.error());
  if (!blend_mode) return fail(blend_mode);
  auto opacity = cursor.u8("图层记录");
  auto clipping = opacity ? cursor.u8("图层记录") : std::unexpected(opacity.error());
  auto flags = clipping ? cursor.u8("图层记录") : std::unexpected(clipping.error());
  auto filler = flags ? cursor.u8("图层记录") : std::unexpected(flags.error());
  if (!filler) return fail(filler);
  record.layer.opacity = *opacity;
  // Zero marks a layer that can serve as a base; any other value marks one clipped to a base.
  record.layer.clipping_base = *clipping == 0;
  record.layer.hidden = (*flags & kHiddenFlag) != 0;
  auto extra = cursor.length_prefixed("图层附加数据");
  if (!extra) return fail(extra);
  if (auto read = read_extra_data(*extra, record); !read) return fail(read);
  return record;
}

// Channel data follows all records, in record order, each channel as long as its entry says.
std::expected<void, std::string> attach_channel_data(PsdCursor& cursor, std::vector<RawRecord>& records) {
  // Group markers are walked as well: their channels may occupy bytes in the file, and passing
  // them over would shift the data of the records that follow.
  for (RawRecord& record : records) {
    for (const ChannelEntry& entry : record.entries) {
      auto data = cursor.bytes(entry.length, "图层通道数据");
      if (!data) return fail(data);
      record.layer.channels.push_back({entry.id, *data});
    }
  }
  return {};
}

// The layer count, the records and their channel data.
std::expected<PsdLayerInfo, std::string> read_layer_block(std::span<const uint8_t> block) {
  PsdLayerInfo info;
  PsdCursor cursor(block);
  auto count = cursor.i16("图层数");
  if (!count) return fail(count);
  // The sign carries a flag: -3 means three layers and a merged image with transparency. Widening
  // to int before abs keeps -32768 in range.
  info.merged_has_transparency = *count < 0;
  const int layer_count = std::abs(int{*count});
  std::vector<RawRecord> records;
  for (int i = 0; i < layer_count; ++i) {
    auto record = read_record(cursor);
    if (!record) return fail(record);
    records.push_back(std::move(*record));
  }
  if (auto attached = attach_channel_data(cursor, records); !attached) return fail(attached);
  // Records are stored bottom-most first.
  for (auto it = records.rbegin(); it != records.rend(); ++it) {
    if (!it->is_group_marker) info.layers.push_back(std::move(it->layer));
  }
  return info;
}

// Files of 16 and 32 bits leave the layer info empty and keep their layers in a tagged block ("Lr16",
// "Lr32") after the global layer mask info.
std::expected<PsdLayerInfo, std::string> read_deep_layer_block(PsdCursor& cursor) {
  if (cursor.remaining() == 0) return PsdLayerInfo{};
  auto global_mask = cursor.length_prefixed("全局图层蒙版信息");
  if (!global_mask) return fail(global_mask);
  while (cursor.remaining() >= 12) {
    auto block = next_tagged_block(cursor);
    if (!block) return fail(block);
    // The first matching block supplies the result, and the blocks after it are not read.
    if (block->key == "Lr16" || block->key == "Lr32") return read_layer_block(block->data);
  }
  return PsdLayerInfo{};
}

}  // namespace

std::expected<PsdLayerInfo, std::string> read_layer_info(std::span<const uint8_t> section) {
  if (section.empty()) return PsdLayerInfo{};
  PsdCursor cursor(section);
  auto layer_info = cursor.length_prefixed("图层信息");
  if (!layer_info) return fail(layer_info);
  if (!layer_info->empty()) return read_layer_block(*layer_info);
  // The cursor now stands just behind the empty layer info, where the global mask info is
  // expected.
  return read_deep_layer_block(cursor);
}

}  // namespace engine::psd
