/*
 * Checks the size a reference picture gets before it is sent, with flat grey images since only the
 * dimensions matter. One regime limits the long side and the other moves the picture onto the
 * strict size grid; a separate limiter shrinks very large pictures.
 */
#include "ogp_ai_repaint/ai_reference_size.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

Rgb8Image grey_reference(uint32_t width, uint32_t height) {
  return {width, height, std::vector<uint8_t>(size_t{width} * height * 3, 128)};
}

struct ReferenceSizeCase {
  uint32_t width, height;
  bool strict;
  uint32_t long_side;
  uint32_t expected_width, expected_height;
};

TEST(FitReferenceSize, TheServiceSizesForEitherRegime) {
  // Without strict sizing 3000 × 2048 / 5000 = 1228.8 rounds to 1229, and a side below 16 is
  // raised to 16 while the other stays. Strict results are multiples of 16 on both sides, and 6000
  // × 1000 comes out at 3:1, so the aspect is not preserved.
  for (const auto& c : {ReferenceSizeCase{5000, 3000, false, 2048, 2048, 1229},
                        ReferenceSizeCase{10, 200, false, 2048, 16, 200},
                        ReferenceSizeCase{800, 600, false, 2048, 800, 600},
                        ReferenceSizeCase{6000, 1000, true, 0, 2976, 992},
                        ReferenceSizeCase{10, 200, true, 0, 640, 1024},
                        ReferenceSizeCase{400, 300, true, 0, 1200, 864},
                        ReferenceSizeCase{1000, 1000, true, 0, 992, 992},
                        ReferenceSizeCase{6000, 4000, true, 0, 3520, 2336}}) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << (c.strict ? " strict" : " limited"));
    const auto fitted = fit_reference_size(grey_reference(c.width, c.height), c.strict, c.long_side);
    ASSERT_TRUE(fitted.has_value()) << fitted.error().text();
    EXPECT_EQ(fitted->width, c.expected_width);
    EXPECT_EQ(fitted->height, c.expected_height);
    // The buffer must match the new dimensions, not just the width and height fields.
    EXPECT_EQ(fitted->pixels.size(), size_t{fitted->width} * fitted->height * 3);
  }
}

TEST(LimitReferenceSize, ShrinksOnlyWhenTheFactorIsBelowTheKeepThreshold) {
  // A width of 3840 is left alone, while 7680 gives the factor 0.5 and so 3840 × 50. A picture
  // with a zero side comes back with its other side unchanged.
  EXPECT_EQ(limit_reference_size(grey_reference(3840, 2160)).width, 3840u);
  const Rgb8Image wide = limit_reference_size(grey_reference(7680, 100));
  EXPECT_EQ(wide.width, 3840u);
  EXPECT_EQ(wide.height, 50u);
  EXPECT_EQ(limit_reference_size(grey_reference(0, 5)).height, 5u);
}

}  // namespace
}  // namespace engine
