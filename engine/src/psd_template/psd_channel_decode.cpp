/*
 * Reads a channel's compression code, collects the plane's stored bytes either directly or by
 * expanding its RLE rows, and reduces the samples to 8 bits at the end. The size check precedes
 * the buffers sized from the plane's shape. Rows are appended to one shared vector, so each must
 * have its exact length for the next to start in the right place.
 */
#include "psd_template/psd_channel_decode.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "psd_template/psd_allocation_limit.h"
#include "psd_template/psd_cursor.h"

namespace engine::psd {
namespace {

// Expands one PackBits row into `out`, which must receive exactly row_size bytes.
std::expected<void, std::string> unpack_row(std::span<const uint8_t> packed, uint64_t row_size,
                                            std::vector<uint8_t>& out) {
  // The vector already holds earlier rows, so the length of this row is counted from here.
  const size_t start = out.size();
  size_t i = 0;
  while (i < packed.size()) {
    // Read as signed, 0 to 127 means header + 1 literal bytes, -1 to -127 means one byte repeated
    // 1 - header times, and -128 does nothing. For a row size of 5, FE 05 01 07 09 expands to 05
    // 05 05 07 09.
    const auto header = static_cast<int8_t>(packed[i++]);
    const uint64_t produced = out.size() - start;
    if (header >= 0) {
      const size_t count = static_cast<size_t>(header) + 1;
      if (count > packed.size() - i || produced + count > row_size) {
        return std::unexpected(std::string("PSD 的 RLE 数据行越界"));
      }
      out.insert(out.end(), packed.begin() + static_cast<ptrdiff_t>(i),
                 packed.begin() + static_cast<ptrdiff_t>(i + count));
      i += count;
    } else if (header != -128) {
      // The cast wraps a negative header, and the unsigned subtraction wraps it back: -2 gives 3.
      const size_t count = 1 - static_cast<size_t>(static_cast<int>(header));
      if (i >= packed.size() || produced + count > row_size) {
        return std::unexpected(std::string("PSD 的 RLE 数据行越界"));
      }
      out.insert(out.end(), count, packed[i++]);
    }
  }
  // Overlong rows were refused in the loop, so this catches rows that end early and would shift
  // all later ones.
  if (out.size() - start != row_size) return std::unexpected(std::string("PSD 的 RLE 数据行长度不符"));
  return {};
}

// The depth must be 8, 16 or 32: to_8_bit divides by this value.
uint32_t bytes_per_sample(uint16_t depth) { return depth / 8u; }

}  // namespace

uint64_t row_bytes(const PlaneShape& shape) { return uint64_t{shape.width} * bytes_per_sample(shape.depth); }

// Raw and Rle would also land in the default branch, so callers rule them out first.
std::string unsupported_compression(uint16_t code) {
  switch (static_cast<Compression>(code)) {
    case Compression::Zip:
      return "PSD 通道数据使用了不支持的压缩方式: ZIP";
    case Compression::ZipPredicted:
      return "PSD 通道数据使用了不支持的压缩方式: 带预测的 ZIP";
    default:
      return fmt::format("PSD 通道数据使用了不支持的压缩方式: {}", code);
  }
}

std::expected<void, std::string> unpack_rle_rows(std::span<const uint8_t> data, std::span<const uint32_t> row_lengths,
                                                 uint64_t row_size, std::vector<uint8_t>& out) {
  size_t offset = 0;
  for (const uint32_t length : row_lengths) {
    // offset never exceeds the data size, so the subtraction cannot wrap.
    if (length > data.size() - offset) return std::unexpected(truncated("RLE 数据行"));
    if (auto row = unpack_row(data.subspan(offset, length), row_size, out); !row) return row;
    offset += length;
  }
  return {};
}

std::vector<uint8_t> to_8_bit(std::vector<uint8_t> stored, uint16_t depth) {
  if (depth == 8) return stored;
  const size_t step = bytes_per_sample(depth);
  std::vector<uint8_t> out;
  out.reserve(stored.size() / step);
  // Stored samples are big-endian; an incomplete sample at the end is ignored.
  for (size_t i = 0; i + step <= stored.size(); i += step) {
    if (depth == 16) {
      const unsigned value = (unsigned{stored[i]} << 8) | stored[i + 1];
      // 257 is 65535 / 255 and 128 rounds to nearest: 32768 gives 128, 65535 gives 255.
      out.push_back(static_cast<uint8_t>((value + 128) / 257));
    } else {
      const uint32_t bits = (uint32_t{stored[i]} << 24) | (uint32_t{stored[i + 1]} << 16) |
                            (uint32_t{stored[i + 2]} << 8) | uint32_t{stored[i + 3]};
      const float value = std::bit_cast<float>(bits);
      // NaN becomes 0, and the clamp keeps the scaled value within a byte.
      const float unit = std::isnan(value) ? 0.0f : std::min(1.0f, std::max(0.0f, value));
      out.push_back(static_cast<uint8_t>(std::lround(unit * 255.0f)));
    }
  }
  return out;
}

std::expected<std::vector<uint8_t>, std::string> decode_layer_channel(std::span<const uint8_t> data,
                                                                      const PlaneShape& shape) {
  PsdCursor cursor(data);
  auto code = cursor.u16("图层通道数据");
  if (!code) return std::unexpected(std::move(code.error()));
  const uint64_t row_size = row_bytes(shape);
  // Once this passes, row_size × height is known not to overflow in the steps below.
  if (auto ok = check_allocation(row_size, shape.height, "图层通道"); !ok) return std::unexpected(ok.error());
  std::vector<uint8_t> stored;
  if (*code == static_cast<uint16_t>(Compression::Raw)) {
    auto raw = cursor.bytes(row_size * shape.height, "图层通道数据");
    if (!raw) return std::unexpected(std::move(raw.error()));
    stored.assign(raw->begin(), raw->end());
  } else if (*code == static_cast<uint16_t>(Compression::Rle)) {
    std::vector<uint32_t> lengths;
    // The whole length table is checked at once, which is why the loop may dereference each u16
    // without testing it.
    if (uint64_t{shape.height} * 2 > cursor.remaining()) return std::unexpected(truncated("RLE 行长度表"));
    lengths.reserve(shape.height);
    for (uint32_t y = 0; y < shape.height; ++y) lengths.push_back(*cursor.u16("RLE 行长度表"));
    stored.reserve(static_cast<size_t>(row_size * shape.height));
    // Asking for exactly what remains cannot fail, so rows needs no test; bytes after the last row
    // are ignored.
    auto rows = cursor.bytes(cursor.remaining(), "图层通道数据");
    if (auto ok = unpack_rle_rows(*rows, lengths, row_size, stored); !ok) return std::unexpected(ok.error());
  } else {
    return std::unexpected(unsupported_compression(*code));
  }
  return to_8_bit(std::move(stored), shape.depth);
}

}  // namespace engine::psd
