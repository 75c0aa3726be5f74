/*
 * Decodes a hexadecimal key and opens AES-256-GCM blobs with it, wiping key bytes and failed
 * output along the way. Both entry points check the lengths first; the copying one then hands its
 * copy to the in-place one, where all the cipher work happens. Plaintext leaves only after the tag
 * has matched.
 */
#include "models/bundle/bundle_crypto.h"

#include <algorithm>
#include <memory>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace engine {
namespace {

// Shared by every failure from creating the context to the tag comparison, so callers cannot tell
// these apart.
constexpr std::string_view kDecryptFailed = "AES-GCM 解密失败";

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

EngineError error(std::string_view message) { return EngineError{std::string(message), {}}; }

// Returns an int so that -1 can mark a character that is no hexadecimal digit.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// EVP lengths are ints: large entries go through in pieces.
bool decrypt_update(EVP_CIPHER_CTX* context, std::span<uint8_t> data) {
  // 2^30 is below the largest int, 2^31 − 1. An entry of 2.5 GiB goes through as 1, 1 and 0.5 GiB,
  // with the cipher state carried across pieces.
  constexpr size_t kPiece = size_t{1} << 30;
  while (!data.empty()) {
    const size_t piece = std::min(data.size(), kPiece);
    int written = 0;
    // Input and output are the same memory. GCM yields as many bytes as it reads, so the output
    // stays in step without using `written`.
    if (EVP_DecryptUpdate(context, data.data(), &written, data.data(), static_cast<int>(piece)) != 1) return false;
    data = data.subspan(piece);
  }
  return true;
}

bool add_associated_data(EVP_CIPHER_CTX* context, std::span<const uint8_t> data) {
  constexpr size_t kPiece = size_t{1} << 30;
  while (!data.empty()) {
    const size_t piece = std::min(data.size(), kPiece);
    int written = 0;
    // A null output pointer tells EVP that these bytes are authenticated but not decrypted. Empty
    // data makes no call at all.
    if (EVP_DecryptUpdate(context, nullptr, &written, data.data(), static_cast<int>(piece)) != 1) return false;
    data = data.subspan(piece);
  }
  return true;
}

}  // namespace

BundleKey& BundleKey::operator=(BundleKey&& other) noexcept {
  // Without this check a self-move would wipe the key it is meant to keep.
  if (this != &other) {
    wipe();
    bytes_ = std::move(other.bytes_);
  }
  return *this;
}

BundleKey::~BundleKey() { wipe(); }

void BundleKey::wipe() {
  // OPENSSL_cleanse is used because a plain memset just before the memory is freed may be
  // optimised away. A moved-from key is empty and has nothing to wipe.
  if (!bytes_.empty()) OPENSSL_cleanse(bytes_.data(), bytes_.size());
}

std::optional<BundleKey> bundle_key_from_hex(std::string_view hex) {
  // Empty text passes and yields an empty key, which the length check in decryption then refuses.
  if (hex.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> bytes(hex.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int high = hex_value(hex[2 * i]);
    const int low = hex_value(hex[2 * i + 1]);
    if (high < 0 || low < 0) {
      // The digits decoded so far are already part of a key, so they are wiped too.
      OPENSSL_cleanse(bytes.data(), bytes.size());
      return std::nullopt;
    }
    bytes[i] = static_cast<uint8_t>(high * 16 + low);
  }
  return BundleKey(std::move(bytes));
}

std::expected<std::vector<uint8_t>, EngineError> decrypt_bundle_blob(const BundleKey& key,
                                                                     std::span<const uint8_t, kGcmNonceSize> nonce,
                                                                     std::span<const uint8_t> sealed,
                                                                     std::span<const uint8_t> associated_data) {
  // Repeats the in-place checks so that bad input is refused before the blob is copied.
  if (sealed.size() < kGcmTagSize) return std::unexpected(error("密文过短"));
  if (key.bytes().size() != kBundleKeySize) return std::unexpected(error("密钥长度无效"));
  return decrypt_bundle_blob_in_place(key, nonce, std::vector<uint8_t>(sealed.begin(), sealed.end()),
                                      associated_data);
}

std::expected<std::vector<uint8_t>, EngineError> decrypt_bundle_blob_in_place(
    const BundleKey& key, std::span<const uint8_t, kGcmNonceSize> nonce, std::vector<uint8_t> sealed,
    std::span<const uint8_t> associated_data) {
  if (sealed.size() < kGcmTagSize) return std::unexpected(error("密文过短"));
  if (key.bytes().size() != kBundleKeySize) return std::unexpected(error("密钥长度无效"));

  // A blob of 100 bytes holds 84 of text and the tag; one of exactly 16 holds an empty text and is
  // still authenticated.
  const size_t text_size = sealed.size() - kGcmTagSize;
  const std::span<uint8_t> text(sealed.data(), text_size);
  uint8_t* tag = sealed.data() + text_size;

  const CipherContext context(EVP_CIPHER_CTX_new());
  // The order matters: choose the cipher, set the nonce length, then load key and nonce, which is
  // why there are two init calls. Associated data must precede the ciphertext, and the tag must be
  // set before the final step. The first failure short-circuits the rest.
  bool opened = context != nullptr &&
                EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kGcmNonceSize), nullptr) ==
                    1 &&
                EVP_DecryptInit_ex(context.get(), nullptr, nullptr, key.bytes().data(), nonce.data()) == 1 &&
                add_associated_data(context.get(), associated_data) && decrypt_update(context.get(), text) &&
                EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kGcmTagSize), tag) == 1;
  // The final step compares the tags in constant time.
  int final_length = 0;
  opened = opened && EVP_DecryptFinal_ex(context.get(), text.data() + text.size(), &final_length) == 1;
  if (!opened) {
    // The text was decrypted in place before the tag was compared, so the buffer may hold
    // unauthenticated plaintext.
    OPENSSL_cleanse(sealed.data(), sealed.size());
    return std::unexpected(error(kDecryptFailed));
  }
  sealed.resize(text_size);
  return sealed;
}

}  // namespace engine
