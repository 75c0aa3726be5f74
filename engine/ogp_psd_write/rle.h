// PackBits, the run-length scheme of PSD channel rows.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace ogp_psd {

// Runs of three to 128 equal bytes as (257 − n, byte); everything else as literals of up to 128 bytes,
// (n − 1, bytes). Appends to `out`; an empty row adds nothing.
void packbits_encode_row_into(std::span<const uint8_t> row, std::vector<uint8_t>& out);
std::vector<uint8_t> packbits_encode_row(std::span<const uint8_t> row);

}  // namespace ogp_psd
