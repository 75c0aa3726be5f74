#include "ogp_psd_write/rle.h"

#include <algorithm>

namespace ogp_psd {
namespace {

constexpr size_t kPackBitsMaxRun = 128;

bool run_of_three_at(std::span<const uint8_t> row, size_t i) {
  return i + 2 < row.size() && row[i] == row[i + 1] && row[i] == row[i + 2];
}

}  // namespace

void packbits_encode_row_into(std::span<const uint8_t> row, std::vector<uint8_t>& out) {
  size_t i = 0;
  while (i < row.size()) {
    if (run_of_three_at(row, i)) {
      size_t n = 3;
      while (n < kPackBitsMaxRun && i + n < row.size() && row[i + n] == row[i]) ++n;
      out.push_back(static_cast<uint8_t>(257 - n));
      out.push_back(row[i]);
      i += n;
      continue;
    }
    size_t n = 1;
    while (n < kPackBitsMaxRun && i + n < row.size() && !run_of_three_at(row, i + n)) ++n;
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
