// The orders by which the compression searches pick among their attempts.
#include "compression/encode_attempt.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "image/jpeg/jpeg_turbo_core.h"

namespace engine::compress {
namespace {

// The content is only zeros, since the orders look at its length and not at its bytes. The side
// fills three fields: width, height and the last one.
AttemptRef attempt(size_t bytes, int quality, int32_t subsampling, uint32_t side) {
  return std::make_shared<const EncodeAttempt>(
      EncodeAttempt{std::vector<uint8_t>(bytes), side, side, quality, subsampling, side});
}

struct OrderCase {
  const char* name;
  AttemptRef a;
  AttemptRef b;
  // Whether a comes strictly before b in each order. Equal attempts expect false from both.
  bool fit_a_first;
  bool overshoot_a_first;
};

TEST(CompressAttemptOrder, BytesThenQualityThenChromaThenSide) {
  // In the cases that differ, the later keys favour b or are equal, so only the named key can put
  // a first. The two orders part only on bytes: among fits more bytes win, among overshoots fewer.
  const OrderCase cases[] = {
      {"more bytes", attempt(900, 70, kSubsamp420, 100), attempt(800, 95, kSubsamp422, 900), true, false},
      {"higher quality", attempt(900, 80, kSubsamp420, 100), attempt(900, 79, kSubsamp422, 900), true, true},
      {"4:2:2 before 4:2:0", attempt(900, 80, kSubsamp422, 100), attempt(900, 80, kSubsamp420, 900), true, true},
      {"4:2:0 before others", attempt(900, 80, kSubsamp420, 100), attempt(900, 80, kSubsamp444, 900), true, true},
      {"larger side", attempt(900, 80, kSubsamp420, 101), attempt(900, 80, kSubsamp420, 100), true, true},
      {"equal", attempt(900, 80, kSubsamp420, 100), attempt(900, 80, kSubsamp420, 100), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fit_before(*c.a, *c.b), c.fit_a_first);
    EXPECT_EQ(overshoot_before(*c.a, *c.b), c.overshoot_a_first);
    // A strict order must not hold both ways round.
    if (c.fit_a_first) {
      EXPECT_FALSE(fit_before(*c.b, *c.a));
    }
  }
}

TEST(CompressAttemptOrder, CandidateScoreWeighsQualitySideChromaAndBytes) {
  // The score adds 0.45 * quality / 100, 0.3 * side / start, 0.1 * bytes / target and a chroma
  // share of 0.15 for 4:2:2 or 0.135 for 4:2:0. The first case gives 0.405 + 0.15 + 0.095 + 0.15 =
  // 0.8.
  const struct {
    const char* name;
    uint64_t target, bytes;
    int quality;
    int32_t subsampling;
    uint32_t side, start;
    double score;
  } cases[] = {
      {"4:2:2, half the side", 1000, 950, 90, kSubsamp422, 1500, 3000, 0.15 + 0.405 + 0.15 + 0.095},
      {"4:2:0, full side", 1000, 1000, 70, kSubsamp420, 3000, 3000, 0.135 + 0.315 + 0.3 + 0.1},
      {"other sampling counts 0", 1000, 500, 100, kSubsamp444, 3000, 3000, 0.45 + 0.3 + 0.05},
      {"side and bytes stop at 1", 1000, 2000, 50, kSubsamp420, 4000, 3000, 0.135 + 0.225 + 0.3 + 0.1},
  };
  for (const auto& c : cases) {
    // The tolerance only absorbs the rounding of floating-point sums.
    EXPECT_NEAR(candidate_score(c.target, c.bytes, c.quality, c.subsampling, c.side, c.start), c.score, 1e-12)
        << c.name;
  }
}

TEST(CompressAttemptOrder, ScoreOrderFallsBackToFitOrderOnEqualScores) {
  // Target 1000 and start side 3000. With side and bytes counted in, the first pair scores 0.93
  // against 0.905, although b has more bytes.
  const ScoreOrder order{1000, 3000};
  // Quality 90 at 4:2:0 scores 0.54 + 0.135; quality 80 at 4:2:2 scores 0.36 + 0.15: the quality wins.
  EXPECT_TRUE(order(*attempt(900, 90, kSubsamp420, 3000), *attempt(950, 80, kSubsamp422, 3000)));
  // Sides beyond the start side score alike, so the fit order decides: the larger side first.
  EXPECT_TRUE(order(*attempt(900, 90, kSubsamp420, 4000), *attempt(900, 90, kSubsamp420, 3500)));
  EXPECT_FALSE(order(*attempt(900, 90, kSubsamp420, 3500), *attempt(900, 90, kSubsamp420, 4000)));
}

TEST(CompressAttemptOrder, FirstInOrderKeepsTheEarlierOfEqualAttempts) {
  FirstInOrder<FitOrder> fits;
  const AttemptRef first = attempt(900, 80, kSubsamp420, 100);
  fits.offer(attempt(800, 95, kSubsamp422, 100));
  fits.offer(first);
  fits.offer(attempt(900, 80, kSubsamp420, 100));
  // Compares pointers, not contents: the equal attempt offered last must not replace the one
  // already held.
  EXPECT_EQ(fits.first(), first);
  FirstInOrder<OvershootOrder> overshoots;
  overshoots.offer(first);
  const AttemptRef smaller = attempt(850, 70, kSubsamp420, 100);
  overshoots.offer(smaller);
  // Fewer bytes win among overshoots, even at the lower quality of 70.
  EXPECT_EQ(overshoots.first(), smaller);
}

}  // namespace
}  // namespace engine::compress
