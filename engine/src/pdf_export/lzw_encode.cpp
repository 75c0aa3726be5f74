#include "pdf_export/lzw_encode.h"

#include <array>
#include <memory>

namespace engine {
namespace {

constexpr uint32_t kClearCode = 256;
constexpr uint32_t kEndCode = 257;
constexpr uint32_t kFirstFreeCode = 258;
constexpr uint32_t kMinBits = 9;
constexpr uint32_t kMaxBits = 12;
// Starting over two codes before the 12-bit limit keeps every decoder's table, which trails the
// encoder's by one entry, inside 4096 entries.
constexpr uint32_t kTableLimit = (1u << kMaxBits) - 2;

class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}

  void put(uint32_t code, uint32_t bits) {
    buffer_ = (buffer_ << bits) | code;
    pending_ += bits;
    while (pending_ >= 8) {
      pending_ -= 8;
      out_.push_back(static_cast<uint8_t>(buffer_ >> pending_));
    }
    buffer_ &= (1u << pending_) - 1;
  }

  void finish() {
    if (pending_ > 0) out_.push_back(static_cast<uint8_t>(buffer_ << (8 - pending_)));
    pending_ = 0;
    buffer_ = 0;
  }

 private:
  std::vector<uint8_t>& out_;
  uint32_t buffer_ = 0;
  uint32_t pending_ = 0;
};

// The string table as an open-addressing map from (prefix code, next byte) to the string's code.
class StringTable {
 public:
  StringTable() { clear(); }

  void clear() { keys_.fill(kEmpty); }

  // The code of prefix + byte, or kNone.
  uint32_t find(uint32_t prefix, uint8_t byte) const {
    const uint32_t key = make_key(prefix, byte);
    for (uint32_t slot = hash(key);; slot = (slot + 1) & kMask) {
      if (keys_[slot] == key) return codes_[slot];
      if (keys_[slot] == kEmpty) return kNone;
    }
  }

  void insert(uint32_t prefix, uint8_t byte, uint32_t code) {
    const uint32_t key = make_key(prefix, byte);
    uint32_t slot = hash(key);
    while (keys_[slot] != kEmpty) slot = (slot + 1) & kMask;
    keys_[slot] = key;
    codes_[slot] = static_cast<uint16_t>(code);
  }

  static constexpr uint32_t kNone = UINT32_MAX;

 private:
  static constexpr uint32_t kSlots = 8192;  // twice the largest table: probes stay short
  static constexpr uint32_t kMask = kSlots - 1;
  static constexpr uint32_t kEmpty = UINT32_MAX;

  static uint32_t make_key(uint32_t prefix, uint8_t byte) { return (prefix << 8) | byte; }
  static uint32_t hash(uint32_t key) { return (key * 2654435761u) >> (32 - 13); }

  std::array<uint32_t, kSlots> keys_{};
  std::array<uint16_t, kSlots> codes_{};
};

}  // namespace

std::vector<uint8_t> lzw_encode(std::span<const uint8_t> data) {
  std::vector<uint8_t> out;
  out.reserve(data.size() / 2 + 16);
  BitWriter writer(out);
  auto table = std::make_unique<StringTable>();
  uint32_t bits = kMinBits;
  uint32_t next_code = kFirstFreeCode;
  writer.put(kClearCode, bits);

  if (!data.empty()) {
    uint32_t prefix = data[0];
    for (size_t i = 1; i < data.size(); ++i) {
      const uint8_t byte = data[i];
      const uint32_t found = table->find(prefix, byte);
      if (found != StringTable::kNone) {
        prefix = found;
        continue;
      }
      writer.put(prefix, bits);
      table->insert(prefix, byte, next_code++);
      // EarlyChange: the width grows as soon as the next code to be made needs it.
      if (next_code == (1u << bits) && bits < kMaxBits) ++bits;
      if (next_code == kTableLimit) {
        writer.put(kClearCode, bits);
        table->clear();
        bits = kMinBits;
        next_code = kFirstFreeCode;
      }
      prefix = byte;
    }
    writer.put(prefix, bits);
    // The decoder adds an entry for this last code too, which may widen the end code.
    if (next_code + 1 == (1u << bits) && bits < kMaxBits) ++bits;
  }
  writer.put(kEndCode, bits);
  writer.finish();
  return out;
}

}  // namespace engine
