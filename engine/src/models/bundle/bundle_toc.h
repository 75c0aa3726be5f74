// The plaintext structures of the model bundle: its 28-byte header and its table of contents.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "models/bundle/bundle_crypto.h"
#include "runtime/engine_error.h"

namespace engine {

inline constexpr size_t kBundleHeaderSize = 28;
inline constexpr uint32_t kBundleVersion = 2;
inline constexpr std::string_view kBundleMagic = "VXAI";

// Little-endian fields at offsets 0 (magic), 4, 8, 12 (12 bytes) and 24.
struct BundleHeader {
  std::array<uint8_t, 4> magic;
  uint32_t version;
  uint32_t entry_count;
  std::array<uint8_t, kGcmNonceSize> toc_nonce;
  uint32_t toc_sealed_len;
};

BundleHeader decode_bundle_header(std::span<const uint8_t, kBundleHeaderSize> bytes);

// Where an entry lies: its 12-byte nonce at `offset`, then `sealed_len` bytes of ciphertext and tag.
struct BundleEntry {
  uint64_t offset;
  uint32_t sealed_len;
};

// Keyed by normalised relative model path.
using BundleToc = std::unordered_map<std::string, BundleEntry>;

// Every backslash becomes a slash; nothing else changes.
std::string normalise_bundle_path(std::string_view path);

// `entry_count` records of {u16 path_len, path, u64 offset, u32 sealed_len}, and nothing after them. A
// later record of an equal normalised path replaces the earlier one.
std::expected<BundleToc, EngineError> parse_bundle_toc(std::span<const uint8_t> plaintext, uint32_t entry_count);

}  // namespace engine
