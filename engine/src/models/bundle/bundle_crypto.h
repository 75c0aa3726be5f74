// AES-256-GCM opening of the model bundle's sealed blobs (ciphertext followed by a 16-byte tag).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "runtime/engine_error.h"

namespace engine {

inline constexpr size_t kGcmNonceSize = 12;
inline constexpr size_t kGcmTagSize = 16;
inline constexpr size_t kBundleKeySize = 32;

// Key bytes, wiped when dropped. Any length is held; decryption refuses all but kBundleKeySize.
class BundleKey {
 public:
  explicit BundleKey(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  BundleKey(BundleKey&&) noexcept = default;
  BundleKey& operator=(BundleKey&& other) noexcept;
  BundleKey(const BundleKey&) = delete;
  BundleKey& operator=(const BundleKey&) = delete;
  ~BundleKey();

  std::span<const uint8_t> bytes() const { return bytes_; }

 private:
  void wipe();
  std::vector<uint8_t> bytes_;
};

// Decodes hexadecimal digits (either case), two per byte; nothing when the text is not that.
std::optional<BundleKey> bundle_key_from_hex(std::string_view hex);

// Copies `sealed` and opens the copy.
std::expected<std::vector<uint8_t>, EngineError> decrypt_bundle_blob(const BundleKey& key,
                                                                     std::span<const uint8_t, kGcmNonceSize> nonce,
                                                                     std::span<const uint8_t> sealed,
                                                                     std::span<const uint8_t> associated_data);

// Opens `sealed` in its own buffer, which becomes the plaintext; on a failed tag check the buffer is
// wiped before it is released.
std::expected<std::vector<uint8_t>, EngineError> decrypt_bundle_blob_in_place(
    const BundleKey& key, std::span<const uint8_t, kGcmNonceSize> nonce, std::vector<uint8_t> sealed,
    std::span<const uint8_t> associated_data);

}  // namespace engine
