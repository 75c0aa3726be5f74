/*
 * Decodes the bundle's fixed-size header and its decrypted table of contents. The header's entry
 * count tells the table parser how many variable-length records to expect, and the records must
 * fill the plaintext exactly.
 */
#include "models/bundle/bundle_toc.h"

#include <algorithm>

#include <fmt/format.h>

#include "bridge/utf8.h"

namespace engine {
namespace {

// Assembles the value byte by byte, independent of host byte order and alignment: 34 12 reads as
// 0x1234. `bytes` must hold at least sizeof(T).
template <class T>
T read_le(std::span<const uint8_t> bytes) {
  T value = 0;
  for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(static_cast<T>(bytes[i]) << (8 * i));
  return value;
}

EngineError toc_error(std::string message) { return EngineError{std::move(message), {}}; }

}  // namespace

BundleHeader decode_bundle_header(std::span<const uint8_t, kBundleHeaderSize> bytes) {
  BundleHeader header{};
  std::copy_n(bytes.begin(), 4, header.magic.begin());
  header.version = read_le<uint32_t>(bytes.subspan(4));
  header.entry_count = read_le<uint32_t>(bytes.subspan(8));
  std::copy_n(bytes.begin() + 12, kGcmNonceSize, header.toc_nonce.begin());
  header.toc_sealed_len = read_le<uint32_t>(bytes.subspan(24));
  return header;
}

std::string normalise_bundle_path(std::string_view path) {
  std::string normalised(path);
  std::ranges::replace(normalised, '\\', '/');
  return normalised;
}

std::expected<BundleToc, EngineError> parse_bundle_toc(std::span<const uint8_t> plaintext, uint32_t entry_count) {
  // The 2-byte path length, an 8-byte and a 4-byte number.
  constexpr size_t kRecordFixedSize = 14;
  BundleToc toc;
  toc.reserve(entry_count);
  size_t position = 0;
  for (uint32_t i = 0; i < entry_count; ++i) {
    // `position` never passes the end, since each record is checked in full before it is added.
    const auto rest = plaintext.subspan(position);
    if (rest.size() < 2) return std::unexpected(toc_error("TOC 截断(path_len)"));
    const size_t path_len = read_le<uint16_t>(rest);
    // A 5-byte path needs 19 bytes, with its numbers at offsets 7 and 15.
    if (rest.size() < path_len + kRecordFixedSize) return std::unexpected(toc_error("TOC 截断(entry)"));
    const std::string_view path(reinterpret_cast<const char*>(rest.data() + 2), path_len);
    if (auto why = bridge::utf8_error(path)) return std::unexpected(EngineError{"TOC 路径非 UTF-8", {std::move(*why)}});
    const BundleEntry entry{read_le<uint64_t>(rest.subspan(2 + path_len)),
                            read_le<uint32_t>(rest.subspan(2 + path_len + 8))};
    // Paths that differ only in slash direction share one key, and the later record wins.
    toc.insert_or_assign(normalise_bundle_path(path), entry);
    position += path_len + kRecordFixedSize;
  }
  if (position != plaintext.size()) {
    return std::unexpected(toc_error(fmt::format("TOC 尾部多余 {} 字节", plaintext.size() - position)));
  }
  return toc;
}

}  // namespace engine
