/*
 * Builds a sealed model bundle in memory, and optionally on disk, from entries and overrides
 * gathered through chained setters. The build step works out the table size first, because each
 * table record holds the absolute offset of its entry and the entries follow the table. It then
 * seals the entries one by one, collecting records and bodies side by side, seals the table last
 * and joins header, table and bodies. An override replaces one piece of that result while the rest
 * is still produced as usual.
 */
#include "support/bundle_writer.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>

#include <openssl/evp.h>

namespace engine::testing {
namespace {

constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
// Magic 4, version 4, entry count 4, table nonce 12 and sealed table length 4 make 28. The entry
// offsets rely on this sum, so they are right only with a four-byte magic.
constexpr size_t kHeaderSize = 28;

// Lowest byte first: value 0x0102 with width 4 gives 02 01 00 00. Width must not exceed 8, or the
// shift would pass the size of the value.
void put_le(Bytes& out, uint64_t value, size_t width) {
  for (size_t i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Distinct, deterministic nonces: a test bundle is never a secret.
Bytes nonce_for(size_t index) {
  // Four fixed bytes and an eight-byte index make the 12 bytes that seal insists on.
  Bytes nonce{0x5a, 0xa5, 0x3c, 0xc3};
  put_le(nonce, index, 8);
  return nonce;
}

std::string slashes(std::string path) {
  std::ranges::replace(path, '\\', '/');
  return path;
}

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

}  // namespace

Bytes key_from_hex(const std::string& hex) {
  Bytes key;
  // Takes two digits at a time, so "8f1c" gives 8f 1c. A lone last digit is ignored.
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    key.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return key;
}

// GCM keeps the length of the text, so the output is the plaintext size plus 16 and the tag lands
// right behind the ciphertext. The calls are chained with &&, so the first failure skips the rest
// and ends in the exception. The associated data goes in before the text and with a null output,
// since it is authenticated but not stored.
Bytes seal(const Bytes& key, const Bytes& nonce, const Bytes& plaintext, const std::string& associated_data) {
  const std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> context(EVP_CIPHER_CTX_new());
  Bytes out(plaintext.size() + kTagSize);
  const auto text_size = static_cast<int>(plaintext.size());
  const auto aad = reinterpret_cast<const uint8_t*>(associated_data.data());
  int length = 0;
  const bool sealed =
      context && key.size() == 32 && nonce.size() == kNonceSize &&
      EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) == 1 &&
      EVP_EncryptUpdate(context.get(), nullptr, &length, aad, static_cast<int>(associated_data.size())) == 1 &&
      EVP_EncryptUpdate(context.get(), out.data(), &length, plaintext.data(), text_size) == 1 &&
      EVP_EncryptFinal_ex(context.get(), out.data() + length, &length) == 1 &&
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagSize),
                          out.data() + plaintext.size()) == 1;
  if (!sealed) throw std::runtime_error("sealing a test bundle blob failed");
  return out;
}

Bytes toc_record(const std::string& path, uint64_t offset, uint32_t sealed_len) {
  // Sized up front: growing it piecewise trips a false array-bounds warning of GCC 12 at -O3.
  Bytes record(2 + path.size() + 12);
  // The lambda moves this iterator on, and the path copy hands back its own end, so the four
  // writes fill the 2 + path + 12 bytes exactly.
  auto at = record.begin();
  auto put = [&at](uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) *at++ = static_cast<uint8_t>(value >> (8 * i));
  };
  put(path.size(), 2);
  at = std::ranges::copy(path, at).out;
  put(offset, 8);
  put(sealed_len, 4);
  return record;
}

BundleWriter& BundleWriter::entry(std::string path, Bytes data, std::optional<std::string> aad) {
  // This has to come before the path is moved into the entry below. The stored path keeps its
  // backslashes; only the associated data is normalised.
  std::string associated = aad ? std::move(*aad) : slashes(path);
  entries_.push_back({std::move(path), std::move(data), std::move(associated)});
  return *this;
}

BundleWriter& BundleWriter::toc_trailer(Bytes bytes) {
  toc_trailer_ = std::move(bytes);
  return *this;
}
BundleWriter& BundleWriter::toc_plaintext(Bytes bytes) {
  toc_plaintext_ = std::move(bytes);
  return *this;
}
BundleWriter& BundleWriter::entry_count(uint32_t count) {
  entry_count_ = count;
  return *this;
}
BundleWriter& BundleWriter::version(uint32_t version) {
  version_ = version;
  return *this;
}
BundleWriter& BundleWriter::magic(std::string magic) {
  magic_ = std::move(magic);
  return *this;
}
BundleWriter& BundleWriter::key(Bytes key) {
  key_ = std::move(key);
  return *this;
}
BundleWriter& BundleWriter::label(std::string label) {
  label_ = std::move(label);
  return *this;
}
BundleWriter& BundleWriter::sealed_toc(Bytes bytes) {
  sealed_toc_ = std::move(bytes);
  return *this;
}
BundleWriter& BundleWriter::toc_sealed_len(uint32_t length) {
  toc_sealed_len_ = length;
  return *this;
}

Bytes BundleWriter::build() const {
  // Layout: header, sealed table, then the entries in order.
  size_t toc_size = toc_trailer_.size();
  // Each record takes 14 bytes besides its path: 2 for the length, 8 for the offset and 4 for the
  // sealed size.
  for (const auto& e : entries_) toc_size += e.path.size() + 14;
  if (toc_plaintext_) toc_size = toc_plaintext_->size();
  const size_t sealed_toc_size = sealed_toc_ ? sealed_toc_->size() : toc_size + kTagSize;

  Bytes toc;
  Bytes body;
  // With two entries of one-byte paths and 5 data bytes each, the table is 30 bytes, 46 sealed, so
  // the first entry starts at 74. It takes 12 + 21 bytes, which puts the second at 107.
  uint64_t offset = kHeaderSize + sealed_toc_size;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    // Index 0 belongs to the table. GCM must not see one nonce twice under the same key, hence the
    // + 1.
    const Bytes nonce = nonce_for(i + 1);
    const Bytes sealed = seal(key_, nonce, e.data, e.aad);
    const Bytes record = toc_record(e.path, offset, static_cast<uint32_t>(sealed.size()));
    toc.insert(toc.end(), record.begin(), record.end());
    body.insert(body.end(), nonce.begin(), nonce.end());
    body.insert(body.end(), sealed.begin(), sealed.end());
    offset += nonce.size() + sealed.size();
  }
  toc.insert(toc.end(), toc_trailer_.begin(), toc_trailer_.end());
  // Drops the records and the trailer, but the entry bodies are still written.
  if (toc_plaintext_) toc = *toc_plaintext_;

  const Bytes toc_nonce = nonce_for(0);
  const Bytes sealed_toc = sealed_toc_ ? *sealed_toc_ : seal(key_, toc_nonce, toc, label_);

  Bytes out(magic_.begin(), magic_.end());
  put_le(out, version_, 4);
  put_le(out, entry_count_.value_or(static_cast<uint32_t>(entries_.size())), 4);
  out.insert(out.end(), toc_nonce.begin(), toc_nonce.end());
  // An overridden length changes this field alone; the table bytes and the entry offsets keep the
  // real size.
  put_le(out, toc_sealed_len_.value_or(static_cast<uint32_t>(sealed_toc.size())), 4);
  out.insert(out.end(), sealed_toc.begin(), sealed_toc.end());
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

void BundleWriter::write(const std::filesystem::path& file) const {
  // Building first means that a failed seal throws before an existing file is truncated.
  const Bytes bytes = build();
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("writing a test bundle failed: " + file.string());
}

}  // namespace engine::testing
