// The stored ARGB integer of a colour and back: byte order, rounding of each channel and the alpha byte.
#include <gtest/gtest.h>

#include <QColor>

#include "page/component/common/argb_color.h"

namespace {

TEST(ArgbColorTest, ChannelsPackWithAlphaInTheTopByteAndComeBackUnchanged) {
  struct Case {
    QColor colour;
    std::uint32_t argb;
  };
  const Case cases[] = {
      {QColor(255, 255, 255, 255), 4294967295u},
      {QColor(0, 0, 0, 0), 0u},
      {QColor(0x12, 0x34, 0x56, 0x78), 0x78123456u},
      {QColor(255, 0, 0, 128), 0x80FF0000u},
      {QColor::fromRgbF(0.5f, 0.25f, 1.0f, 0.3f), 0x4D8040FFu},  // 127.5 → 128, 63.75 → 64, 76.5 → 77
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argb);
    EXPECT_EQ(colorToArgb(c.colour), c.argb);
    const QColor back = argbToColor(c.argb);
    EXPECT_EQ(colorToArgb(back), c.argb);
    EXPECT_EQ(back.alpha(), static_cast<int>(c.argb >> 24));
  }
}

}  // namespace
