// The LZW encoder against a decoder written from the filter's definition (codes MSB first, 9 to 12 bits,
// the width growing one code early); the PDF file tests decode the same streams with qpdf.
#include "pdf_export/lzw_encode.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <string>

namespace engine {
namespace {

constexpr uint32_t kClear = 256;
constexpr uint32_t kEnd = 257;

class BitReader {
 public:
  explicit BitReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  std::optional<uint32_t> read(uint32_t bits) {
    uint32_t value = 0;
    for (uint32_t i = 0; i < bits; ++i, ++position_) {
      if (position_ / 8 >= bytes_.size()) return std::nullopt;
      value = (value << 1) | ((bytes_[position_ / 8] >> (7 - position_ % 8)) & 1);
    }
    return value;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t position_ = 0;
};

struct Decoded {
  std::vector<uint8_t> data;
  bool started_with_clear = false;
  bool ended_with_end_code = false;
  std::string fault;
};

// EarlyChange 1: after an entry is added the width is that of the next code the decoder will add, plus one.
// Entries are kept as (prefix code, last byte) and spelled backwards when used.
Decoded reference_decode(const std::vector<uint8_t>& stream) {
  Decoded out;
  BitReader reader(stream);
  std::vector<uint32_t> prefix(4096, 0);
  std::vector<uint8_t> last(4096, 0);
  std::vector<uint8_t> first(4096, 0);
  for (uint32_t i = 0; i < 256; ++i) last[i] = first[i] = static_cast<uint8_t>(i);
  uint32_t next = 258;
  uint32_t bits = 9;
  std::optional<uint32_t> previous;
  std::vector<uint8_t> spelled;
  auto spell = [&](uint32_t code) {
    spelled.clear();
    for (; code >= 256; code = prefix[code]) spelled.push_back(last[code]);
    spelled.push_back(static_cast<uint8_t>(code));
    out.data.insert(out.data.end(), spelled.rbegin(), spelled.rend());
  };
  bool start = true;
  while (const std::optional<uint32_t> code = reader.read(bits)) {
    if (start) out.started_with_clear = *code == kClear;
    start = false;
    if (*code == kEnd) {
      out.ended_with_end_code = true;
      return out;
    }
    if (*code == kClear) {
      next = 258;
      bits = 9;
      previous.reset();
      continue;
    }
    const bool known = *code < 256 || (*code > kEnd && *code < next);
    if (!known && !(previous && *code == next)) {
      out.fault = "code " + std::to_string(*code) + " not in the table of " + std::to_string(next);
      return out;
    }
    if (previous) {
      if (next >= 4096) {
        out.fault = "table overflow";
        return out;
      }
      prefix[next] = *previous;
      first[next] = first[*previous];
      last[next] = known ? first[*code] : first[*previous];
      ++next;
    }
    spell(*code);
    if (next + 1 >= (1u << bits) && bits < 12) ++bits;
    previous = *code;
  }
  return out;
}

std::vector<uint8_t> random_bytes(size_t count, uint32_t seed, uint32_t alphabet) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<uint32_t> byte(0, alphabet - 1);
  std::vector<uint8_t> out(count);
  for (uint8_t& b : out) b = static_cast<uint8_t>(byte(random));
  return out;
}

void expect_round_trip(const std::vector<uint8_t>& data, const std::string& what) {
  const Decoded decoded = reference_decode(lzw_encode(data));
  EXPECT_TRUE(decoded.fault.empty()) << what << ": " << decoded.fault;
  EXPECT_TRUE(decoded.started_with_clear) << what;
  EXPECT_TRUE(decoded.ended_with_end_code) << what;
  EXPECT_EQ(decoded.data, data) << what;
}

TEST(LzwEncode, SmallInputsGiveTheExpectedCodes) {
  // Clear, then the codes, then the end code, all 9 bits wide: 256 | 'A' | 'B' | 258 ("AB") | 257.
  const std::vector<uint8_t> abab{'A', 'B', 'A', 'B'};
  // 100000000 001000001 001000010 100000010 100000001, padded with zeros.
  EXPECT_EQ(lzw_encode(abab), (std::vector<uint8_t>{0x80, 0x10, 0x48, 0x50, 0x28, 0x08}));
  // The empty input: clear and end code.
  EXPECT_EQ(lzw_encode({}), (std::vector<uint8_t>{0x80, 0x40, 0x40}));
}

TEST(LzwEncode, RoundTripsAcrossWidthChangesAndTableResets) {
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
  };
  std::vector<Case> cases{
      {"one byte", {42}},
      {"a long run", std::vector<uint8_t>(200000, 7)},
      {"random bytes over several resets", random_bytes(300000, 1, 256)},
      {"a small alphabet: long strings", random_bytes(300000, 2, 4)},
      {"a grey ramp", {}},
  };
  for (uint32_t i = 0; i < 100000; ++i) cases.back().data.push_back(static_cast<uint8_t>(i / 400));
  for (const Case& c : cases) expect_round_trip(c.data, c.what);
}

// Bytes in which no pair of neighbours repeats (a de Bruijn sequence over all byte pairs): the encoder then
// finds no string longer than one byte and writes exactly one code per byte.
std::vector<uint8_t> no_repeated_pairs() {
  std::vector<uint8_t> out;
  // Lyndon words of length 1 or 2 over 256 symbols, in order: (0), (0 1), …, (0 255), (1), (1 2), …
  for (uint32_t i = 0; i < 256; ++i) {
    out.push_back(static_cast<uint8_t>(i));
    for (uint32_t j = i + 1; j < 256; ++j) out.insert(out.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(j)});
  }
  return out;
}

// Input lengths around the points where the code width grows and where the table starts over, so that
// the last code and the end code meet every boundary.
TEST(LzwEncode, RoundTripsEveryLengthNearTheWidthBoundaries) {
  const std::vector<uint8_t> source = no_repeated_pairs();
  ASSERT_GT(source.size(), 8000u);
  // One code per byte, one table entry per code after the first: the width grows after 254, 766 and 1790
  // entries, and the table starts over after 3836.
  for (const size_t boundary : {255u, 767u, 1791u, 3837u, 3837u + 255u, 3837u + 767u, 2 * 3837u}) {
    for (size_t length = boundary - 4; length <= boundary + 4; ++length) {
      const std::vector<uint8_t> data(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(length));
      const std::vector<uint8_t> stream = lzw_encode(data);
      const Decoded decoded = reference_decode(stream);
      ASSERT_TRUE(decoded.fault.empty()) << length << ": " << decoded.fault;
      ASSERT_TRUE(decoded.ended_with_end_code) << length;
      ASSERT_EQ(decoded.data, data) << length;
    }
  }
}

}  // namespace
}  // namespace engine
