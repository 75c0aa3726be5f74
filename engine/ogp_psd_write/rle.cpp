#include "ogp_psd_write/rle.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace ogp_psd {
namespace {

constexpr size_t kPackBitsMaxRun = 128;
constexpr uint64_t kLowBits = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;
// Eight bytes at a time read lane k as byte k only on a little-endian machine; elsewhere a byte at a time.
constexpr bool kWordScan = std::endian::native == std::endian::little;

uint64_t load_word(const uint8_t* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The high bit of each zero byte of x; the lowest one set marks the first zero byte exactly.
uint64_t zero_byte_flags(uint64_t x) { return (x - kLowBits) & ~x & kHighBits; }

bool run_of_three_at(std::span<const uint8_t> row, size_t i) {
  return i + 2 < row.size() && row[i] == row[i + 1] && row[i] == row[i + 2];
}

// The first j in [from, to) where three equal bytes start, else `to`.
size_t next_run_of_three(std::span<const uint8_t> row, size_t from, size_t to) {
  size_t j = from;
  if constexpr (kWordScan) {
    const uint8_t* p = row.data();
    for (; j + 8 <= to && j + 10 <= row.size(); j += 8) {
      const uint64_t a = load_word(p + j), b = load_word(p + j + 1), c = load_word(p + j + 2);
      const uint64_t flags = zero_byte_flags((a ^ b) | (b ^ c));
      if (flags != 0) return j + static_cast<size_t>(std::countr_zero(flags)) / 8;
    }
  }
  while (j < to && !run_of_three_at(row, j)) ++j;
  return j;
}

// The first j in [from, to) whose byte is not `value`, else `to`.
size_t end_of_run(std::span<const uint8_t> row, size_t from, size_t to, uint8_t value) {
  size_t j = from;
  if constexpr (kWordScan) {
    const uint64_t repeated = kLowBits * value;
    for (; j + 8 <= to; j += 8) {
      const uint64_t differing = load_word(row.data() + j) ^ repeated;
      if (differing != 0) return j + static_cast<size_t>(std::countr_zero(differing)) / 8;
    }
  }
  while (j < to && row[j] == value) ++j;
  return j;
}

}  // namespace

void packbits_encode_row_into(std::span<const uint8_t> row, std::vector<uint8_t>& out) {
  size_t i = 0;
  while (i < row.size()) {
    const size_t limit = std::min(row.size(), i + kPackBitsMaxRun);
    if (run_of_three_at(row, i)) {
      const size_t n = end_of_run(row, i + 3, limit, row[i]) - i;
      out.push_back(static_cast<uint8_t>(257 - n));
      out.push_back(row[i]);
      i += n;
      continue;
    }
    const size_t n = next_run_of_three(row, i + 1, limit) - i;
    out.push_back(static_cast<uint8_t>(n - 1));
    out.insert(out.end(), row.begin() + static_cast<ptrdiff_t>(i), row.begin() + static_cast<ptrdiff_t>(i + n));
    i += n;
  }
}

std::vector<uint8_t> packbits_encode_row(std::span<const uint8_t> row) {
  std::vector<uint8_t> out;
  packbits_encode_row_into(row, out);
  return out;
}

}  // namespace ogp_psd
