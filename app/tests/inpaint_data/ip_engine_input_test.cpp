// What goes to the engine and comes back: stored strokes in the photo's pixels with points held inside a
// measured photo, and the packed preview buffers that are taken or refused.
#include <gtest/gtest.h>

#include "inpaint/data/ip_engine_strokes.h"
#include "inpaint/data/ip_packed_preview.h"

namespace {

// Tests both directions of the engine boundary: ipEngineStrokes turns stored strokes into flat
// float lists, and parseIpPackedPreview splits a returned buffer into sides and pixels. Both are
// plain calls on values, without an engine or files. The packed helper builds the buffers, with a
// pixel length chosen apart from the sides so that mismatches can be made.
TEST(IpEngineStrokes, PointsScaleByTheRatioAndStayInsideAMeasuredPhoto) {
  const std::vector<IpStrokeData> strokes{
      {.points = {QPointF(-0.3, 5), QPointF(60, 2.5)}, .brushRadius = 4, .isErase = false},
      {.points = {QPointF(10, 100)}, .brushRadius = 0.25, .isErase = true},
  };
  // Points are scaled first, then held to 0 up to side minus 1. In a 100 × 50 photo, x -0.3
  // becomes -0.6 and then 0, x 60 becomes 120 and then 99, and y 100 becomes 200 and then 49.
  const std::vector<bridge::InpaintStroke> measured = ipEngineStrokes(strokes, 2.0, 100, 50);
  ASSERT_EQ(measured.size(), 2u);
  EXPECT_EQ(measured[0].points, (std::vector<float>{0, 10, 99, 5}));
  EXPECT_EQ(measured[0].brush_radius, 8.0f);
  EXPECT_FALSE(measured[0].is_erase);
  EXPECT_EQ(measured[1].points, (std::vector<float>{20, 49}));
  EXPECT_EQ(measured[1].brush_radius, 0.5f) << "radii are not clamped";
  EXPECT_TRUE(measured[1].is_erase);

  // Sides of 0 mean the photo is not measured: points are still scaled but not held, so -0.6 and
  // 120 pass through.
  const std::vector<bridge::InpaintStroke> unmeasured = ipEngineStrokes(strokes, 2.0, 0, 0);
  EXPECT_EQ(unmeasured[0].points, (std::vector<float>{-0.6f, 10, 120, 5}));
  EXPECT_EQ(unmeasured[1].points, (std::vector<float>{20, 200}));
}

QByteArray packed(std::uint32_t width, std::uint32_t height, qsizetype pixelBytes) {
  QByteArray bytes;
  for (std::uint32_t side : {width, height}) {
    // Writes each side as four bytes, lowest first: 300 becomes 2c 01 00 00.
    for (int i = 0; i < 4; ++i) bytes.append(static_cast<char>((side >> (8 * i)) & 0xff));
  }
  // The bytes count up from 0 to 250 and start again, so pixels taken from a shifted position
  // would not compare equal.
  for (qsizetype i = 0; i < pixelBytes; ++i) bytes.append(static_cast<char>(i % 251));
  return bytes;
}

TEST(IpPackedPreview, OnlyAHeaderWithItsExactPixelCountIsTaken) {
  struct Case {
    const char* what;
    QByteArray bytes;
    bool taken;
  };
  // In the last row 0x10000 × 0x10000 wraps to 0 in 32 bits and would match the empty pixel part,
  // so the size check needs a wider product.
  const Case cases[] = {
      {"3 × 2 with its 24 bytes", packed(3, 2, 24), true},
      {"a side above 255", packed(300, 1, 1200), true},
      {"seven bytes short of the header", QByteArray(7, '\1'), false},
      {"w × h × 4 + 7 bytes in all", packed(3, 2, 23), false},
      {"one byte too many", packed(3, 2, 25), false},
      {"a width of 0", packed(0, 2, 0), false},
      {"a height of 0", packed(3, 0, 0), false},
      {"sides whose product overflows 32 bits", packed(0x10000, 0x10000, 0), false},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.what);
    const std::optional<IpPackedPreview> preview = parseIpPackedPreview(entry.bytes);
    ASSERT_EQ(preview.has_value(), entry.taken);
    if (!preview) continue;
    // The cast comes first so that the whole product is computed in the wide type.
    EXPECT_EQ(qsizetype(preview->width) * preview->height * 4, preview->rgba.size());
    EXPECT_EQ(preview->rgba, entry.bytes.mid(8));
  }
  // Reading only the lowest byte of the width would give 44 here.
  EXPECT_EQ(parseIpPackedPreview(packed(300, 1, 1200))->width, 300u);
}

}  // namespace
