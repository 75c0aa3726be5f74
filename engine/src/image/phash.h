// The 256-bit average hash by which face clustering recognises burst shots and near-identical frames.
#pragma once

#include <array>
#include <cstdint>

#include "image/rgb8_image.h"

namespace engine {

// The bits of the 16 × 16 grey cells, rows from the top-left: cell c is bit 63 − (c mod 64) of word c / 64.
// No size or version field; callers compare bit by bit with their own threshold.
struct PerceptualHash {
  std::array<uint64_t, 4> words{};
  bool operator==(const PerceptualHash&) const = default;
};

inline constexpr uint32_t kPerceptualHashSide = 16;

// The photo reduced to 16 × 16 with the triangle filter, each cell's grey (299 R + 587 G + 114 B) / 1000
// compared with the mean grey: a cell strictly above the mean sets its bit. An empty image hashes to 0.
PerceptualHash perceptual_hash(const Rgb8Image& image);

// The number of bits in which two hashes differ.
uint32_t hash_distance(const PerceptualHash& a, const PerceptualHash& b);

}  // namespace engine
