/*
 * Checks the 512 × 512 fade template, both through its per-pixel function and as a whole table:
 * 255 in an inner square, falling to 0 over 16 pixels outside it.
 */
#include <gtest/gtest.h>

#include "live_portrait/border_fade_template.h"

namespace engine {
namespace {

struct TemplateCase {
  uint32_t x;
  uint32_t y;
  uint8_t value;
};

TEST(BorderFadeTemplate, ValuesFollowTheDistanceFromTheInnerSquare) {
  const std::span<const uint8_t> values = border_fade_template();
  ASSERT_EQ(values.size(), 512u * 512u);
  // The value is 255 × (1 - distance / 16), cut to a whole number. Pixel (6, 6) is 14.14 from the
  // corner (16, 16), which gives 29.
  for (const auto& c : {TemplateCase{0, 256, 0}, {1, 256, 15}, {2, 256, 31}, {8, 256, 127}, {15, 256, 239},
                        {16, 256, 255}, {256, 256, 255}, {511, 256, 15}, {256, 0, 0}, {256, 511, 15}, {5, 5, 7},
                        {6, 6, 29}, {0, 0, 0}, {511, 511, 0}}) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(border_fade_template_value(c.x, c.y), c.value);
    EXPECT_EQ(values[size_t{c.y} * 512 + c.x], c.value);
  }
}

TEST(BorderFadeTemplate, InnerSquareIsFullAndBorderNeverIs) {
  const std::span<const uint8_t> values = border_fade_template();
  size_t full = 0;
  for (uint32_t y = 0; y < 512; ++y) {
    for (uint32_t x = 0; x < 512; ++x) {
      const bool inside = x >= 16 && x <= 496 && y >= 16 && y <= 496;
      if (values[size_t{y} * 512 + x] == 255) ++full;
      if (inside) {
        EXPECT_EQ(values[size_t{y} * 512 + x], 255) << x << "," << y;
      }
    }
  }
  // The inner square spans 16 to 496 inclusive, 481 a side. Since its pixels are full, an equal
  // count leaves none outside.
  EXPECT_EQ(full, 481u * 481u);
}

}  // namespace
}  // namespace engine
