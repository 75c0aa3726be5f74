// Writes model bundles for tests and benchmarks, under a test key of their own. Knobs let a test build
// the broken bundles the reader must refuse.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine::testing {

using Bytes = std::vector<uint8_t>;

// A key and label that belong to tests only.
inline constexpr const char* kTestBundleKeyHex = "8f1c2a7be0d54936a1f7c3e9b2d0486f5e7a9c1b3d2f4e6a0b8c7d9e1f2a3b4c";
inline constexpr const char* kTestBundleLabel = "test-toc-v2";

Bytes key_from_hex(const std::string& hex);
// AES-256-GCM: ciphertext followed by the 16-byte tag.
Bytes seal(const Bytes& key, const Bytes& nonce, const Bytes& plaintext, const std::string& associated_data);
// One table record: u16 path length, path, u64 offset, u32 sealed length.
Bytes toc_record(const std::string& path, uint64_t offset, uint32_t sealed_len);

class BundleWriter {
 public:
  // An entry sealed with its path, backslashes turned to slashes, as associated data (or `aad`).
  BundleWriter& entry(std::string path, Bytes data, std::optional<std::string> aad = std::nullopt);
  // Bytes appended to the table's plaintext after the last record.
  BundleWriter& toc_trailer(Bytes bytes);
  // A table plaintext used as it is, in place of the records of the entries.
  BundleWriter& toc_plaintext(Bytes bytes);
  BundleWriter& entry_count(uint32_t count);
  BundleWriter& version(uint32_t version);
  BundleWriter& magic(std::string magic);
  BundleWriter& key(Bytes key);
  BundleWriter& label(std::string label);
  // A sealed table of exactly these bytes (not sealed by the writer).
  BundleWriter& sealed_toc(Bytes bytes);
  // The header's sealed table length, whatever follows.
  BundleWriter& toc_sealed_len(uint32_t length);

  Bytes build() const;
  void write(const std::filesystem::path& file) const;

 private:
  struct Entry {
    std::string path;
    Bytes data;
    std::string aad;
  };
  std::vector<Entry> entries_;
  Bytes toc_trailer_;
  std::optional<Bytes> toc_plaintext_;
  std::optional<uint32_t> entry_count_;
  uint32_t version_ = 2;
  std::string magic_ = "VXAI";
  Bytes key_ = key_from_hex(kTestBundleKeyHex);
  std::string label_ = kTestBundleLabel;
  std::optional<Bytes> sealed_toc_;
  std::optional<uint32_t> toc_sealed_len_;
};

}  // namespace engine::testing
