/*
 * Ranks finished JPEG encodings, so that a search can keep one winner while it runs. Two orders
 * compare byte counts first, in opposite directions, and share their tie-breaks. The score order
 * weighs chroma, quality, side and bytes together and falls back to the fit order when two scores
 * are practically equal.
 */
#include "compression/encode_attempt.h"

#include <algorithm>
#include <cmath>

#include "image/jpeg/jpeg_turbo_core.h"

namespace engine::compress {
namespace {

constexpr double kScoreTolerance = 1e-9;

// 4:2:2 keeps more colour than 4:2:0; any other sampling ranks last.
int chroma_rank(int32_t subsampling) {
  if (subsampling == kSubsamp422) return 0;
  if (subsampling == kSubsamp420) return 1;
  return 2;
}

// The ties after the byte count, shared by both byte orders.
bool keeps_more_before(const EncodeAttempt& a, const EncodeAttempt& b) {
  if (a.quality != b.quality) return a.quality > b.quality;
  if (chroma_rank(a.subsampling) != chroma_rank(b.subsampling)) {
    return chroma_rank(a.subsampling) < chroma_rank(b.subsampling);
  }
  return a.side > b.side;
}

// The 0.015 between the two samplings outweighs three quality steps of 0.0045 each, but not four.
double chroma_score(int32_t subsampling) {
  if (subsampling == kSubsamp422) return 0.15;
  if (subsampling == kSubsamp420) return 0.135;
  return 0.0;
}

}  // namespace

bool fit_before(const EncodeAttempt& a, const EncodeAttempt& b) {
  if (a.byte_count() != b.byte_count()) return a.byte_count() > b.byte_count();
  return keeps_more_before(a, b);
}

bool overshoot_before(const EncodeAttempt& a, const EncodeAttempt& b) {
  if (a.byte_count() != b.byte_count()) return a.byte_count() < b.byte_count();
  return keeps_more_before(a, b);
}

double candidate_score(uint64_t target_bytes, uint64_t bytes, int quality, int32_t subsampling, uint32_t side,
                       uint32_t start_side) {
  // Both divisors must be above zero; encode_size_mode returns early for target 0 and raises the
  // start side to at least 1.
  const double side_part = std::min(static_cast<double>(side) / static_cast<double>(start_side), 1.0);
  const double bytes_part = std::min(static_cast<double>(bytes) / static_cast<double>(target_bytes), 1.0);
  // Quality 80 in 4:2:2 at full side and 90 % of the target scores 0.15 + 0.36 + 0.3 + 0.09 =
  // 0.90.
  return chroma_score(subsampling) + 0.45 * quality / 100.0 + 0.3 * side_part + 0.1 * bytes_part;
}

bool ScoreOrder::operator()(const EncodeAttempt& a, const EncodeAttempt& b) const {
  const double score_a = candidate_score(target_bytes, a.byte_count(), a.quality, a.subsampling, a.side, start_side);
  const double score_b = candidate_score(target_bytes, b.byte_count(), b.quality, b.subsampling, b.side, start_side);
  if (std::fabs(score_a - score_b) > kScoreTolerance) return score_a > score_b;
  return fit_before(a, b);
}

}  // namespace engine::compress
