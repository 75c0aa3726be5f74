/*
 * Turns a TestPsd description into PSD bytes in memory, finishing each length-prefixed block
 * before appending it so that its size is known. write_psd emits the header, two empty sections,
 * the layer section and then the merged image. Within the layer section, a layer's channels are
 * encoded before its record is written, because the record states their byte sizes while the pixel
 * data follows only after the last record. channel_data encodes planes for layers, masks and the
 * merged image alike, so the compression code it puts in front matters to every caller. The layer
 * builders at the end only fill in TestLayer values for a caller to place in a TestPsd.
 */
#include "psd_template/psd_test_writer.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <stdexcept>

#include "support/byte_writer.h"

namespace engine::testing {
namespace {

void put_u8(Bytes& out, uint8_t v) { out.push_back(v); }
// The length counts the block alone, not its own four bytes. An empty block still writes a zero
// length, which is how a layer without a mask is stored.
void put_block(Bytes& out, const Bytes& block) {
  put_be32(out, static_cast<uint32_t>(block.size()));
  out.insert(out.end(), block.begin(), block.end());
}
// Order is top, left, bottom, right, the same as TestRect's fields. A negative coordinate keeps
// its two's complement bits through the cast.
void put_rect(Bytes& out, const TestRect& r) {
  for (const int32_t v : {r.top, r.left, r.bottom, r.right}) put_be32(out, static_cast<uint32_t>(v));
}

// One stored sample per 8-bit value; 16-bit files scale by 257.
Bytes samples(const std::vector<uint8_t>& values, uint16_t depth) {
  if (depth == 8) return values;
  Bytes out;
  // Multiplying by 257 repeats the byte in both halves, so the ends of the range map exactly: 0
  // stays 0, 128 becomes 0x8080 and 255 becomes 65535.
  for (const uint8_t v : values) put_be16(out, static_cast<uint16_t>(v * 257));
  return out;
}

// Compression code, then the rows raw or as RLE (row lengths first).
Bytes channel_data(const std::vector<uint8_t>& plane, uint32_t width, uint32_t height, uint16_t depth, StoredAs how) {
  Bytes out;
  put_be16(out, static_cast<uint16_t>(how));
  const Bytes stored = samples(plane, depth);
  if (how != StoredAs::Rle) {
    out.insert(out.end(), stored.begin(), stored.end());
    return out;
  }
  // Bytes, not samples: a row 10 pixels wide takes 10 bytes at depth 8 and 20 at depth 16.
  const size_t row_size = size_t{width} * (depth / 8);
  std::vector<Bytes> rows;
  // Each row is packed on its own, so no run crosses into the next row and every row has a length
  // of its own.
  for (uint32_t y = 0; y < height; ++y) {
    rows.push_back(pack_bits({stored.begin() + static_cast<ptrdiff_t>(y * row_size),
                              stored.begin() + static_cast<ptrdiff_t>((y + 1) * row_size)}));
  }
  // Lengths take two bytes each, so a packed row must stay under 65536 bytes.
  for (const Bytes& row : rows) put_be16(out, static_cast<uint16_t>(row.size()));
  for (const Bytes& row : rows) out.insert(out.end(), row.begin(), row.end());
  return out;
}

// Picks one channel out of interleaved RGBA by stepping four bytes at a time; channel 1 of a
// two-pixel image is bytes 1 and 5.
std::vector<uint8_t> plane_of(const std::vector<uint8_t>& rgba, size_t channel) {
  std::vector<uint8_t> plane;
  for (size_t i = channel; i < rgba.size(); i += 4) plane.push_back(rgba[i]);
  return plane;
}

// Expects well-formed UTF-8, since the lead byte alone decides how many bytes are read. For E7 85
// A7 the lead gives two extra bytes and the mask 0x0F leaves 7; shifting in 0x05 and 0x27 yields
// U+7167.
std::u16string utf8_to_utf16(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<uint8_t>(text[i]);
    const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
    i += 1 + extra;
    // Code points past 16 bits need a surrogate pair: U+1F600 leaves 0xF600 after the subtraction,
    // giving D83D and DE00.
    if (cp >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// The key must have four characters, and the length covers only the data. Padding is left to the
// caller, who has to add it to the data beforehand so that it is counted.
Bytes additional_info(const std::string& key, const Bytes& data) {
  Bytes out;
  put_text(out, "8BIM");
  put_text(out, key);
  put_block(out, data);
  return out;
}

// The order is fixed: mask block, blending ranges, padded name, then tagged blocks. The first two
// are written even when empty, because a reader finds the name by skipping over their lengths.
Bytes extra_data(const TestLayer& layer) {
  Bytes out;
  Bytes mask;
  if (layer.mask) {
    put_rect(mask, layer.mask->rect);
    put_u8(mask, layer.mask->default_color);
    put_u8(mask, layer.mask->disabled ? 0x02 : 0x00);
    // Two filler bytes bring the mask block to 20: 16 for the rectangle, one for the default
    // colour, one for the flags.
    put_be16(mask, 0);
  }
  put_block(out, mask);
  put_block(out, {});  // blending ranges
  // The name's length is a single byte, so longer names are cut at 255 bytes.
  const size_t name_size = std::min<size_t>(layer.name.size(), 255);
  put_u8(out, static_cast<uint8_t>(name_size));
  out.insert(out.end(), layer.name.begin(), layer.name.begin() + static_cast<ptrdiff_t>(name_size));
  // The length byte counts towards the padding: a six-byte name makes seven bytes and gets one
  // zero.
  for (size_t written = 1 + name_size; written % 4 != 0; ++written) out.push_back(0);
  if (layer.unicode_name) {
    Bytes data;
    const std::u16string units = utf8_to_utf16(*layer.unicode_name);
    // Counts UTF-16 units, so a surrogate pair counts as two, and leaves out the padding added
    // below. One unit makes 6 bytes of data, padded to 8.
    put_be32(data, static_cast<uint32_t>(units.size()));
    for (const char16_t unit : units) put_be16(data, unit);
    while (data.size() % 4 != 0) data.push_back(0);
    const Bytes block = additional_info("luni", data);
    out.insert(out.end(), block.begin(), block.end());
  }
  if (layer.section_divider) {
    Bytes data;
    put_be32(data, *layer.section_divider);
    const Bytes block = additional_info("lsct", data);
    out.insert(out.end(), block.begin(), block.end());
  }
  return out;
}

// Channel ids with their encoded bytes, in file order. The record's size list and the pixel data
// are both written from this one vector, which keeps them in step.
struct LayerChannels {
  std::vector<std::pair<int16_t, Bytes>> channels;
};

// Id -1 is transparency, 0 to 2 are red, green and blue, and -2 is the user mask. The mask is
// encoded with its own rectangle's size, which may differ from the layer's.
LayerChannels layer_channels(const TestLayer& layer, uint16_t depth) {
  const uint32_t w = layer.bounds.width();
  const uint32_t h = layer.bounds.height();
  // Stops a badly built test layer here instead of producing a file whose rows disagree with its
  // bounds. Widening first keeps the product out of 32-bit arithmetic.
  if (layer.rgba.size() != size_t{w} * h * 4) throw std::invalid_argument("layer pixels do not match its bounds");
  LayerChannels out;
  if (layer.with_transparency)
    out.channels.emplace_back(-1, channel_data(plane_of(layer.rgba, 3), w, h, depth, layer.stored_as));
  for (int16_t c = 0; c < 3; ++c)
    out.channels.emplace_back(c, channel_data(plane_of(layer.rgba, c), w, h, depth, layer.stored_as));
  if (layer.mask) {
    out.channels.emplace_back(-2, channel_data(layer.mask->values, layer.mask->rect.width(), layer.mask->rect.height(),
                                               depth, layer.stored_as));
  }
  return out;
}

Bytes layer_record(const TestLayer& layer, const LayerChannels& channels) {
  Bytes out;
  put_rect(out, layer.bounds);
  put_be16(out, static_cast<uint16_t>(channels.channels.size()));
  for (const auto& [id, data] : channels.channels) {
    put_be16(out, static_cast<uint16_t>(id));
    // This size includes the two-byte compression code, which channel_data already put at the
    // front.
    put_be32(out, static_cast<uint32_t>(data.size()));
  }
  put_text(out, "8BIMnorm");
  put_u8(out, layer.opacity);
  put_u8(out, layer.clipped ? 1 : 0);
  put_u8(out, layer.hidden ? 0x02 : 0x00);
  put_u8(out, 0);
  put_block(out, extra_data(layer));
  return out;
}

Bytes layer_section(const TestPsd& psd) {
  Bytes info;
  if (!psd.layers.empty()) {
    // A negative count tells readers that the merged image has a transparency channel: three
    // layers become -3, stored as 0xFFFD.
    const auto count = static_cast<int16_t>(psd.layers.size());
    put_be16(info, static_cast<uint16_t>(psd.merged_transparency ? -count : count));
    // All records precede all pixel data, so the encoded channels are kept until the last record
    // is written.
    std::vector<LayerChannels> all;
    // The file stores the bottom-most layer first.
    for (auto it = psd.layers.rbegin(); it != psd.layers.rend(); ++it) {
      all.push_back(layer_channels(*it, psd.depth));
      const Bytes record = layer_record(*it, all.back());
      info.insert(info.end(), record.begin(), record.end());
    }
    for (const LayerChannels& layer : all) {
      for (const auto& [id, data] : layer.channels) info.insert(info.end(), data.begin(), data.end());
    }
    // Layer info is padded to an even size, and the pad byte is counted in its length.
    if (info.size() % 2 != 0) info.push_back(0);
  }
  Bytes section;
  if (!psd.layers_in_tagged_block) {
    put_block(section, info);
    put_be32(section, 0);  // global layer mask info
    return section;
  }
  put_be32(section, 0);  // empty layer info
  put_be32(section, 0);  // global layer mask info
  // The tagged block supplies the length here, so the info goes in without a prefix of its own.
  const Bytes block = additional_info("Lr16", info);
  section.insert(section.end(), block.begin(), block.end());
  return section;
}

Bytes merged_image(const TestPsd& psd) {
  const size_t planes = psd.merged_transparency ? 4 : 3;
  Bytes out;
  put_be16(out, static_cast<uint16_t>(psd.merged_stored_as));
  // The Zip form is four fixed bytes that do not depend on merged_rgba.
  if (psd.merged_stored_as == StoredAs::Zip) {
    out.insert(out.end(), {0x78, 0x9C, 0x03, 0x00});
    return out;
  }
  std::vector<Bytes> stored;
  for (size_t c = 0; c < planes; ++c) {
    Bytes data = channel_data(plane_of(psd.merged_rgba, c), psd.width, psd.height, psd.depth, psd.merged_stored_as);
    // Drops the compression code in front of each plane, because the merged image has a single
    // code for all planes, written above.
    stored.push_back(Bytes(data.begin() + 2, data.end()));
  }
  if (psd.merged_stored_as == StoredAs::Raw) {
    for (const Bytes& plane : stored) out.insert(out.end(), plane.begin(), plane.end());
    return out;
  }
  // RLE: every plane's row lengths first, then every plane's rows.
  const size_t table = size_t{psd.height} * 2;
  // With 20 rows and 4 planes, 80 lengths fill 160 bytes before the first packed row.
  for (const Bytes& plane : stored) out.insert(out.end(), plane.begin(), plane.begin() + static_cast<ptrdiff_t>(table));
  for (const Bytes& plane : stored) out.insert(out.end(), plane.begin() + static_cast<ptrdiff_t>(table), plane.end());
  return out;
}

}  // namespace

// Alternates between repeats and literal stretches. {1, 2, 3, 3, 3} becomes 1, 1, 2 (two literal
// bytes) and then 0xFE, 3 (three repeats). An empty row gives no bytes.
Bytes pack_bits(const std::vector<uint8_t>& row) {
  Bytes out;
  size_t i = 0;
  while (i < row.size()) {
    size_t run = 1;
    while (i + run < row.size() && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 2) {
      // A repeat's header is 1 minus its length: 3 gives -2 and 128 gives -127. The cap of 128
      // keeps the header from reaching -128, which PackBits reserves as a no-op.
      out.push_back(static_cast<uint8_t>(static_cast<int8_t>(1 - static_cast<int>(run))));
      out.push_back(row[i]);
      i += run;
      continue;
    }
    size_t literal = 1;
    // A literal stretch ends just before two equal bytes, leaving them for the next pass to store
    // as a repeat.
    while (i + literal < row.size() && literal < 128 &&
           !(i + literal + 1 < row.size() && row[i + literal] == row[i + literal + 1])) {
      ++literal;
    }
    out.push_back(static_cast<uint8_t>(literal - 1));
    out.insert(out.end(), row.begin() + static_cast<ptrdiff_t>(i), row.begin() + static_cast<ptrdiff_t>(i + literal));
    i += literal;
  }
  return out;
}

Bytes write_psd(const TestPsd& psd) {
  Bytes out;
  put_text(out, "8BPS");
  put_be16(out, psd.version);
  out.insert(out.end(), 6, 0);
  // Must agree with the number of planes merged_image writes; both follow merged_transparency.
  put_be16(out, psd.merged_transparency ? 4 : 3);
  // Height comes before width, at offsets 14 and 18 of the 26-byte header. Tests that patch
  // declared sizes rely on these positions.
  put_be32(out, psd.height);
  put_be32(out, psd.width);
  put_be16(out, psd.depth);
  put_be16(out, 3);  // RGB
  put_be32(out, 0);  // colour mode data
  put_be32(out, 0);  // image resources
  put_block(out, layer_section(psd));
  const Bytes merged = merged_image(psd);
  out.insert(out.end(), merged.begin(), merged.end());
  return out;
}

std::vector<uint8_t> solid_rgba(uint32_t width, uint32_t height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  std::vector<uint8_t> out;
  out.reserve(size_t{width} * height * 4);
  for (size_t i = 0; i < size_t{width} * height; ++i) out.insert(out.end(), {r, g, b, a});
  return out;
}

TestLayer solid_layer(std::string name, TestRect bounds, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  TestLayer layer;
  layer.name = std::move(name);
  layer.bounds = bounds;
  layer.rgba = solid_rgba(bounds.width(), bounds.height(), r, g, b, a);
  return layer;
}

TestLayer circle_layer(std::string name, TestRect bounds, double cx, double cy, double radius, uint8_t r, uint8_t g,
                       uint8_t b) {
  // Every pixel gets the colour with alpha 0; the loop then raises only alpha, so transparent
  // pixels keep their colour.
  TestLayer layer = solid_layer(std::move(name), bounds, r, g, b, 0);
  for (uint32_t y = 0; y < bounds.height(); ++y) {
    for (uint32_t x = 0; x < bounds.width(); ++x) {
      const double dx = bounds.left + x - cx;
      const double dy = bounds.top + y - cy;
      // The edge is inclusive: with cx 5 and radius 2, the centre row covers columns 3 to 7.
      if (std::hypot(dx, dy) <= radius) layer.rgba[(size_t{y} * bounds.width() + x) * 4 + 3] = 255;
    }
  }
  return layer;
}

}  // namespace engine::testing
