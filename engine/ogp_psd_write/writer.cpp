/*
 * Turns RGBA layers and a flattened RGB image into the bytes of one layered PSD file.
 * build_layered_psd checks the input, packs the layers in parallel into records and hands them to
 * write_layered_psd, which appends header, resources, layer section and composite to a single
 * buffer in the order the format fixes. Layers, masks and the composite all go through
 * pack_channels; only the framing of the packed rows differs. Numbers are stored big-endian, and a
 * length not known in advance is written as zero and patched once its content is in place.
 */
#include "ogp_psd_write/writer.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include <tbb/parallel_for.h>

#include "ogp_psd_write/huge_buffer.h"
#include "ogp_psd_write/rle.h"

namespace ogp_psd {
namespace {

constexpr int16_t kAlphaChannelId = -1;
constexpr int16_t kUserMaskChannelId = -2;
constexpr uint16_t kRleCompression = 1;
// The layer count is stored as a signed 16-bit number, in which a negative value has a meaning of
// its own, so 32767 is the most a file can hold.
constexpr size_t kMaxLayerCount = std::numeric_limits<int16_t>::max();
// Room for the header and resources, and for one layer record with its name blocks.
constexpr size_t kHeaderReserve = 256;
constexpr size_t kLayerRecordReserve = 1024;

void put_u8(std::vector<uint8_t>& out, uint8_t v) { out.push_back(v); }
// PSD numbers are big-endian; shifting the value out byte by byte gives that order on any machine.
void put_u16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
void put_i32(std::vector<uint8_t>& out, int32_t v) { put_u32(out, static_cast<uint32_t>(v)); }
void put_text(std::vector<uint8_t>& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }
// Overwrites four bytes that must already be in the buffer; it does not grow it. Used to fill in
// lengths first written as zero.
void set_u32_at(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
// The padding is counted from `from`, not from the start of the file, so a block is padded by its
// own length wherever it begins.
void pad_to_four(std::vector<uint8_t>& out, size_t from) {
  while ((out.size() - from) % 4 != 0) out.push_back(0);
}

// bottom = top + height, right = left + width; 0 when not positive.
int32_t far_edge(int32_t start, uint32_t size) {
  // The sum is taken in 64 bits because start + size can exceed int32_t; a larger edge is held at
  // its maximum.
  const int64_t edge = int64_t{start} + size;
  return edge > 0 ? static_cast<int32_t>(std::min<int64_t>(edge, std::numeric_limits<int32_t>::max())) : 0;
}

// Height goes before width here, the reverse of the parameter order. The channel count of 3 covers
// the composite only; a layer's alpha and mask are counted in its own record.
void write_header(std::vector<uint8_t>& out, uint32_t width, uint32_t height) {
  put_text(out, "8BPS");
  put_u16(out, 1);
  out.insert(out.end(), 6, 0);
  put_u16(out, 3);
  put_u32(out, height);
  put_u32(out, width);
  put_u16(out, 8);
  put_u16(out, 3);
  put_u32(out, 0);  // colour mode data
}

void write_resolution_resource(std::vector<uint8_t>& out) {
  // 28 is the length of the single resource below: signature 4, id 2, empty name 2, data length 4
  // and data 16. It must change with anything added here.
  put_u32(out, 28);
  put_text(out, "8BIM");
  put_u16(out, 0x03ED);
  put_u16(out, 0);
  put_u32(out, 16);
  for (int axis = 0; axis < 2; ++axis) {
    // The resolution is 16.16 fixed point, so 72 sits in the upper half; the two units after it
    // complete the 8 bytes of each axis.
    put_u32(out, 72u << 16);
    put_u16(out, 1);
    put_u16(out, 1);
  }
}

bool is_ascii(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The length byte counts towards the padding: "Sky" takes 1 + 3 = 4 bytes and needs none, "Tree"
// takes 5 and is padded to 8. A name that is empty or not plain ASCII is stored here as four zero
// bytes; the full name is kept in the Unicode block written after it.
void write_pascal_name(std::vector<uint8_t>& out, std::string_view name) {
  const size_t from = out.size();
  if (!name.empty() && is_ascii(name)) {
    const size_t n = std::min<size_t>(name.size(), 255);
    put_u8(out, static_cast<uint8_t>(n));
    put_text(out, name.substr(0, n));
  } else {
    put_u8(out, 0);
  }
  pad_to_four(out, from);
}

// UTF-8 to UTF-16 code units; a malformed byte stands for U+FFFD.
std::vector<uint16_t> utf16_units(std::string_view text) {
  std::vector<uint16_t> units;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length, 1 to 4; 0 marks a byte that cannot start one.
    const size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    uint32_t cp = 0xFFFD;
    // A sequence cut off by the end of the text keeps U+FFFD, and the step below then ends the
    // loop, so the whole cut tail yields one unit.
    if (len != 0 && i + len <= text.size()) {
      // The mask drops the length bits of the lead byte: for three bytes 0x7F >> 3 = 0x0F leaves
      // its four payload bits.
      cp = len == 1 ? b : b & (0x7F >> len);
      for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    i += len == 0 ? 1 : len;
    if (cp > 0xFFFF) {
      // Code points above 0xFFFF take two units: U+1F600 less 0x10000 is 0xF600, which splits into
      // 0xD83D and 0xDE00.
      cp -= 0x10000;
      units.push_back(static_cast<uint16_t>(0xD800 + (cp >> 10)));
      units.push_back(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      units.push_back(static_cast<uint16_t>(cp));
    }
  }
  return units;
}

std::vector<uint8_t> unicode_name_data(std::string_view name) {
  const auto units = utf16_units(name);
  std::vector<uint8_t> data;
  // The count is in UTF-16 units, so a surrogate pair counts as two, and it leaves out the closing
  // zero unit.
  put_u32(data, static_cast<uint32_t>(units.size()));
  for (uint16_t u : units) put_u16(data, u);
  put_u16(data, 0);
  return data;
}

// Writes the variable part of a layer record: mask data, blending ranges, name, then the tagged
// blocks. The order of the first three is fixed, since a reader finds each by the length of the
// one before.
void write_layer_extra(std::vector<uint8_t>& out, const PsdLayerRecord& record, uint32_t layer_id) {
  const bool has_mask = std::ranges::find(record.channel_ids, kUserMaskChannelId) != record.channel_ids.end();
  if (has_mask) {
    // Four 4-byte edges plus 4 bytes make 20. The mask takes the layer's own rectangle, which fits
    // because prepare_layer accepts only a mask with one byte per layer pixel.
    put_u32(out, 20);
    put_i32(out, record.top);
    put_i32(out, record.left);
    put_i32(out, far_edge(record.top, record.height));
    put_i32(out, far_edge(record.left, record.width));
    out.insert(out.end(), {0, 0, 0, 0});  // default colour, flags, padding
  } else {
    put_u32(out, 0);
  }
  // Ten entries of four bytes make the 40 announced here; each holds the full range 0 to 255, so
  // nothing is blended out.
  put_u32(out, 40);
  for (int i = 0; i < 10; ++i) out.insert(out.end(), {0x00, 0x00, 0xFF, 0xFF});
  write_pascal_name(out, record.name);
  write_additional_info_block(out, {'l', 'u', 'n', 'i'}, unicode_name_data(record.name));
  std::vector<uint8_t> id;
  put_u32(id, layer_id);
  write_additional_info_block(out, {'l', 'y', 'i', 'd'}, id);
  write_additional_info_block(out, {'c', 'l', 'b', 'l'}, std::vector<uint8_t>{1, 0, 0, 0});
  const std::vector<uint8_t> zero4(4, 0);
  write_additional_info_block(out, {'i', 'n', 'f', 'x'}, zero4);
  write_additional_info_block(out, {'k', 'n', 'k', 'o'}, zero4);
  write_additional_info_block(out, {'l', 's', 'p', 'f'}, zero4);
  write_additional_info_block(out, {'l', 'c', 'l', 'r'}, std::vector<uint8_t>(8, 0));
  // Pixel layers end here; only the records that open or close a group carry a section block.
  if (record.section == kPsdSectionLayer) return;
  std::vector<uint8_t> section;
  if (record.section == kPsdSectionFolder) {
    // Type 1 is an open folder. The blend key after it repeats the "pass" that write_layer_record
    // stores for a folder, so the two should change together.
    put_u32(section, 1);
    put_text(section, "8BIMpass");
  } else {
    // Any section value other than layer and folder is written as the hidden divider that bounds a
    // group.
    put_u32(section, 3);
  }
  write_additional_info_block(out, {'l', 's', 'c', 't'}, section);
}

// Writes the fixed part of one record. Pixel data is not included, only its lengths;
// write_layer_and_mask_info appends the data after the last record. channel_ids and channel_data
// must be of equal length, since one index walks both.
void write_layer_record(std::vector<uint8_t>& out, const PsdLayerRecord& record, uint32_t layer_id) {
  put_i32(out, record.top);
  put_i32(out, record.left);
  put_i32(out, far_edge(record.top, record.height));
  put_i32(out, far_edge(record.left, record.width));
  put_u16(out, static_cast<uint16_t>(record.channel_ids.size()));
  for (size_t c = 0; c < record.channel_ids.size(); ++c) {
    put_u16(out, static_cast<uint16_t>(record.channel_ids[c]));
    // The length covers the whole encoded channel, including its 2-byte compression mark and row
    // counts.
    put_u32(out, static_cast<uint32_t>(record.channel_data[c].size()));
  }
  put_text(out, "8BIM");
  put_text(out, record.section == kPsdSectionFolder ? "pass" : "norm");
  put_u8(out, record.opacity);
  put_u8(out, 0);
  // Bit 0x02 hides the layer, so 0x0A is 0x08 with that bit added.
  put_u8(out, record.visible ? 0x08 : 0x0A);
  put_u8(out, 0);
  // The extra data's size depends on the name and section, so its length is patched afterwards;
  // the 4 taken off is the length field itself.
  const size_t length_at = out.size();
  put_u32(out, 0);
  write_layer_extra(out, record, layer_id);
  set_u32_at(out, length_at, static_cast<uint32_t>(out.size() - length_at - 4));
}

// Two nested lengths are patched here, the section's and, inside it, the layer info's. Records are
// written bottom layer first, as they arrive.
void write_layer_and_mask_info(std::vector<uint8_t>& out, std::span<const PsdLayerRecord> records) {
  const size_t section_at = out.size();
  put_u32(out, 0);
  const size_t info_at = out.size();
  put_u32(out, 0);
  put_u16(out, static_cast<uint16_t>(records.size()));
  // Layer ids start at 1 and follow the order of the records, so they are unique within the file.
  for (size_t i = 0; i < records.size(); ++i) write_layer_record(out, records[i], static_cast<uint32_t>(i + 1));
  // Channel data carries no names or offsets: a reader assigns it by walking the records' channel
  // lengths, so both loops must keep the order of the records and their channels.
  for (const auto& record : records) {
    for (const auto& data : record.channel_data) out.insert(out.end(), data.begin(), data.end());
  }
  pad_to_four(out, info_at + 4);
  const auto info_length = static_cast<uint32_t>(out.size() - info_at - 4);
  set_u32_at(out, info_at, info_length);
  put_u32(out, 0);  // global layer mask information
  // Counts the info length field, the info itself and the empty global mask length: for 1000 bytes
  // of info, 4 + 1000 + 4 = 1008.
  set_u32_at(out, section_at, 4 + info_length + 4);
}

// One channel of interleaved samples: every `stride`-th byte from `offset` on, width × height of them.
struct InterleavedChannel {
  // A view only; the samples must outlive the packing.
  std::span<const uint8_t> samples;
  size_t stride = 1;
  size_t offset = 0;
};

// The most bytes PackBits can make of the channels: every row all literals, one header byte per 128.
size_t rle_channels_bound(size_t channels, uint32_t width, uint32_t height) {
  // A row of 300 incompressible bytes takes three literal blocks, 303 bytes in all. Every row also
  // has its 2-byte count, and the 2 in front is the compression mark.
  const size_t row_bound = size_t{width} + (size_t{width} + 127) / 128;
  return 2 + channels * height * (2 + row_bound);
}

// The packed rows of one channel over one stretch of consecutive rows, with each row's packed length.
struct PackedRows {
  std::vector<uint8_t> bytes;
  std::vector<size_t> lengths;
};

// Rows are the unit of parallel work: 150 rows make blocks of 64, 64 and 22.
constexpr size_t kRowsPerPackedBlock = 64;

// The rows [first_row, end_row) of every channel, row after row, so that each source row is read from memory
// once for all the channels that interleave in it.
std::vector<PackedRows> pack_row_block(std::span<const InterleavedChannel> channels, uint32_t width,
                                       size_t first_row, size_t end_row) {
  std::vector<PackedRows> block(channels.size());
  for (PackedRows& rows : block) {
    // Reserving the worst case keeps the appends below from reallocating.
    rows.bytes.reserve((end_row - first_row) * (size_t{width} + (size_t{width} + 127) / 128));
    rows.lengths.reserve(end_row - first_row);
  }
  // The packer takes contiguous bytes, so each channel's samples are first gathered here; the
  // buffer is reused for every row and channel of the block.
  std::vector<uint8_t> row(width);
  for (size_t y = first_row; y < end_row; ++y) {
    for (size_t c = 0; c < channels.size(); ++c) {
      const InterleavedChannel& channel = channels[c];
      const uint8_t* src = channel.samples.data() + y * width * channel.stride + channel.offset;
      for (uint32_t x = 0; x < width; ++x) row[x] = src[size_t{x} * channel.stride];
      const size_t before = block[c].bytes.size();
      packbits_encode_row_into(row, block[c].bytes);
      block[c].lengths.push_back(block[c].bytes.size() - before);
    }
  }
  return block;
}

// Every channel packed in blocks of rows side by side: blocks[b][c] holds block b of channel c. Nothing when
// a row count does not fit 16 bits.
std::optional<std::vector<std::vector<PackedRows>>> pack_channels(std::span<const InterleavedChannel> channels,
                                                                  uint32_t width, uint32_t height) {
  // Zero height gives no blocks, and a channel is then just its 2-byte compression mark.
  std::vector<std::vector<PackedRows>> blocks((size_t{height} + kRowsPerPackedBlock - 1) / kRowsPerPackedBlock);
  // Each task writes only its own slot of a vector already sized, so no lock is needed, and the
  // block order does not depend on which task ends first.
  tbb::parallel_for(size_t{0}, blocks.size(), [&](size_t b) {
    const size_t first = b * kRowsPerPackedBlock;
    blocks[b] = pack_row_block(channels, width, first, std::min<size_t>(height, first + kRowsPerPackedBlock));
  });
  for (const auto& block : blocks) {
    for (const PackedRows& rows : block) {
      for (const size_t length : rows.lengths) {
        // Only a wide layer can get here: an incompressible row of 65535 pixels packs to 65535 +
        // 512 = 66047 bytes. A canvas within kPsdMaxSide stays at 30235 or less.
        if (length > std::numeric_limits<uint16_t>::max()) return std::nullopt;
      }
    }
  }
  return blocks;
}

// Two bytes per row count plus the packed rows, without the compression mark, which callers add
// once per stream.
size_t packed_size(const std::vector<std::vector<PackedRows>>& blocks, size_t channel) {
  size_t bytes = 0;
  for (const auto& block : blocks) bytes += 2 * block[channel].lengths.size() + block[channel].bytes.size();
  return bytes;
}

void append_row_counts(std::vector<uint8_t>& out, const std::vector<std::vector<PackedRows>>& blocks, size_t channel) {
  for (const auto& block : blocks) {
    for (const size_t length : block[channel].lengths) put_u16(out, static_cast<uint16_t>(length));
  }
}

void append_rows(std::vector<uint8_t>& out, const std::vector<std::vector<PackedRows>>& blocks, size_t channel) {
  for (const auto& block : blocks) out.insert(out.end(), block[channel].bytes.begin(), block[channel].bytes.end());
}

// Appends u16 1, the row counts of every channel, then their rows: the framing of the composite image data.
bool append_rle_channels(std::vector<uint8_t>& out, std::span<const InterleavedChannel> channels, uint32_t width,
                         uint32_t height) {
  // Packing comes before the first append, so on failure `out` is left as it was.
  const auto blocks = pack_channels(channels, width, height);
  if (!blocks) return false;
  size_t bytes = 2;
  for (size_t c = 0; c < channels.size(); ++c) bytes += packed_size(*blocks, c);
  reserve_room(out, bytes);
  put_u16(out, kRleCompression);
  // The composite has one compression mark and the counts of all three channels ahead of any row.
  // A layer's channels each carry their own mark and counts, so the two framings cannot be
  // swapped.
  for (size_t c = 0; c < channels.size(); ++c) append_row_counts(out, *blocks, c);
  for (size_t c = 0; c < channels.size(); ++c) append_rows(out, *blocks, c);
  return true;
}

// Each channel on its own: u16 1, its row counts, its rows; the framing of a layer's channel data.
std::optional<std::vector<std::vector<uint8_t>>> encode_interleaved_channels(
    std::span<const InterleavedChannel> channels, uint32_t width, uint32_t height) {
  const auto blocks = pack_channels(channels, width, height);
  if (!blocks) return std::nullopt;
  std::vector<std::vector<uint8_t>> encoded(channels.size());
  for (size_t c = 0; c < channels.size(); ++c) {
    reserve_room(encoded[c], 2 + packed_size(*blocks, c));
    put_u16(encoded[c], kRleCompression);
    append_row_counts(encoded[c], *blocks, c);
    append_rows(encoded[c], *blocks, c);
  }
  return encoded;
}

// Checks one layer's buffer sizes and packs its channels into a record. It touches no shared
// state, which lets build_layered_psd run it for many layers at once. A layer of zero size with
// empty buffers passes, so group records need no pixels.
std::expected<PsdLayerRecord, std::string> prepare_layer(const PsdLayerInput& layer) {
  const uint64_t pixels = uint64_t{layer.width} * layer.height;
  // Below 2^62 pixels the `pixels * 4` in the next check cannot overflow 64 bits.
  if (pixels >= (uint64_t{1} << 62)) return std::unexpected(std::string("图层像素溢出"));
  if (layer.rgba.size() != pixels * 4) {
    return std::unexpected(fmt::format("图层「{}」rgba 长度应为 {}，实际 {}", layer.name, pixels * 4, layer.rgba.size()));
  }
  if (layer.user_mask && layer.user_mask->size() != pixels) {
    return std::unexpected(
        fmt::format("图层「{}」user_mask 长度应为 {}，实际 {}", layer.name, pixels, layer.user_mask->size()));
  }
  // Positional initialisation: the values must follow the field order of PsdLayerRecord, with the
  // two empty braces standing for the channel ids and data filled in below.
  PsdLayerRecord record{layer.name, layer.left, layer.top, layer.width, layer.height, {}, {},
                        layer.visible, layer.section, layer.opacity};
  // Alpha, at byte 3 of each pixel, comes first, then red, green and blue. The order must match
  // the ids −1, 0, 1, 2 assigned after packing.
  const std::array<InterleavedChannel, 4> planes{
      InterleavedChannel{layer.rgba, 4, 3}, InterleavedChannel{layer.rgba, 4, 0}, InterleavedChannel{layer.rgba, 4, 1},
      InterleavedChannel{layer.rgba, 4, 2}};
  auto encoded = encode_interleaved_channels(planes, layer.width, layer.height);
  if (!encoded) return std::unexpected(fmt::format("图层「{}」通道行压缩后超过 65535 字节", layer.name));
  record.channel_ids = {kAlphaChannelId, 0, 1, 2};
  record.channel_data = std::move(*encoded);
  if (layer.user_mask) {
    auto encoded = encode_psd_channel(*layer.user_mask, layer.width, layer.height);
    if (!encoded) return std::unexpected(fmt::format("图层「{}」通道行压缩后超过 65535 字节", layer.name));
    // The id and its data are pushed together to keep the two lists parallel; this id is also what
    // makes write_layer_extra write the mask rectangle.
    record.channel_ids.push_back(kUserMaskChannelId);
    record.channel_data.push_back(std::move(*encoded));
  }
  return record;
}

}  // namespace

void write_additional_info_block(std::vector<uint8_t>& out, const std::array<char, 4>& key,
                                 std::span<const uint8_t> data) {
  put_text(out, "8BIM");
  out.insert(out.end(), key.begin(), key.end());
  // Rounds up to a multiple of 4: 14 bytes of data are announced as 16 and followed by two zeros.
  const size_t padded = (data.size() + 3) / 4 * 4;
  put_u32(out, static_cast<uint32_t>(padded));
  out.insert(out.end(), data.begin(), data.end());
  out.insert(out.end(), padded - data.size(), 0);
}

// Packs a tightly stored plane as a single channel with stride 1. The plane must hold width ×
// height bytes, which is not checked here.
std::optional<std::vector<uint8_t>> encode_psd_channel(std::span<const uint8_t> plane, uint32_t width,
                                                       uint32_t height) {
  const InterleavedChannel channel{plane, 1, 0};
  auto encoded = encode_interleaved_channels(std::span(&channel, 1), width, height);
  if (!encoded) return std::nullopt;
  return std::move(encoded->front());
}

std::expected<std::vector<uint8_t>, std::string> write_layered_psd(uint32_t canvas_width, uint32_t canvas_height,
                                                                   std::span<const PsdLayerRecord> records,
                                                                   std::span<const uint8_t> composite_rgb) {
  const size_t pixels = size_t{canvas_width} * canvas_height;
  if (composite_rgb.size() != pixels * 3) return std::unexpected(std::string("合并图 RGB 长度错误"));
  // Reserved once: growing a file of this size step by step costs more in copies and page faults than the
  // packing itself.
  size_t layer_bytes = 0;
  for (const auto& record : records) {
    for (const auto& data : record.channel_data) layer_bytes += data.size();
  }
  std::vector<uint8_t> out;
  // An estimate for the fixed parts and an upper bound for the composite. Only capacity is set, so
  // a record with a very long name still fits; the buffer merely grows.
  reserve_room(out, kHeaderReserve + records.size() * kLayerRecordReserve + layer_bytes +
                        rle_channels_bound(3, canvas_width, canvas_height));
  write_header(out, canvas_width, canvas_height);
  write_resolution_resource(out);
  write_layer_and_mask_info(out, records);
  const std::array<InterleavedChannel, 3> composite{
      InterleavedChannel{composite_rgb, 3, 0}, InterleavedChannel{composite_rgb, 3, 1},
      InterleavedChannel{composite_rgb, 3, 2}};
  if (!append_rle_channels(out, composite, canvas_width, canvas_height)) {
    return std::unexpected(std::string("合并图 RGB 行压缩后超过 65535 字节"));
  }
  return out;
}

std::expected<std::vector<uint8_t>, std::string> build_layered_psd(uint32_t canvas_width, uint32_t canvas_height,
                                                                   std::span<const PsdLayerInput> layers,
                                                                   std::span<const uint8_t> composite_rgb) {
  if (canvas_width == 0 || canvas_height == 0) return std::unexpected(std::string("画布宽高须大于 0"));
  if (canvas_width > kPsdMaxSide || canvas_height > kPsdMaxSide) {
    return std::unexpected(fmt::format("画布 {}x{} 超过 PSD 单边上限 {}", canvas_width, canvas_height, kPsdMaxSide));
  }
  if (layers.empty()) return std::unexpected(std::string("至少需要一个图层"));
  if (layers.size() > kMaxLayerCount) {
    return std::unexpected(fmt::format("图层数 {} 超过 PSD 上限 {}", layers.size(), kMaxLayerCount));
  }
  // Layers are packed side by side; the first failing layer in order gives the error.
  std::vector<std::expected<PsdLayerRecord, std::string>> prepared(layers.size(), std::unexpected(std::string()));
  tbb::parallel_for(size_t{0}, layers.size(), [&](size_t k) { prepared[k] = prepare_layer(layers[k]); });
  std::vector<PsdLayerRecord> records;
  records.reserve(layers.size());
  // Reading the results in layer order makes the reported error the same on every run, whichever
  // task failed first.
  for (auto& record : prepared) {
    if (!record) return std::unexpected(std::move(record.error()));
    records.push_back(std::move(*record));
  }
  // Checked only after the layers, so a bad layer is reported ahead of a bad composite.
  if (composite_rgb.size() != size_t{canvas_width} * canvas_height * 3) {
    return std::unexpected(std::string("composite_rgb 长度与画布不匹配"));
  }
  return write_layered_psd(canvas_width, canvas_height, records, composite_rgb);
}

}  // namespace ogp_psd
