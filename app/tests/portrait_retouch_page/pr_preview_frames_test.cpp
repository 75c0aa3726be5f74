// The engine's packed frames, their histograms and the source of an original's size.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "portrait_retouch/page/preview/pr_histogram.h"
#include "portrait_retouch/page/preview/pr_original_size.h"
#include "portrait_retouch/page/preview/pr_preview_decision.h"
#include "portrait_retouch/page/preview/pr_rgba_frame.h"
#include "pr_recording_retouch_calls.h"
#include "run_until_done.h"

namespace {

using pr_test::packedFrame;

// The length must match exactly: eight bytes ahead of the pixels and four for each pixel, so 3 × 2
// takes 32 bytes, and 31 or 33 are refused. A zero side is refused even though its length is
// consistent.
TEST(PrRgbaFrameTest, OnlyAnExactLengthWithBothSidesIsAFrame) {
  struct Case {
    const char* name;
    QByteArray bytes;
    bool valid;
  };
  QByteArray oneShort = packedFrame(3, 2);
  oneShort.chop(1);
  QByteArray oneLong = packedFrame(3, 2);
  oneLong.append('\0');
  const std::vector<Case> cases = {
      {"exact", packedFrame(3, 2), true},
      {"one byte short", oneShort, false},
      {"one byte long", oneLong, false},
      {"zero width", packedFrame(0, 2), false},
      {"zero height", packedFrame(3, 0), false},
      {"header only cut", QByteArray(7, '\1'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(prParseRgbaFrame(c.bytes).has_value(), c.valid);
  }
}

TEST(PrRgbaFrameTest, ThePictureReadsTheRepliesOwnBytes) {
  const QByteArray reply = packedFrame(3, 2, 0x11223344u);
  const auto frame = prParseRgbaFrame(reply);
  ASSERT_TRUE(frame);
  // The same address proves that the pixels were not copied. constData() matters here, since
  // data() could detach the byte array and move it to another buffer.
  EXPECT_EQ(frame->image.constBits(), reinterpret_cast<const uchar*>(reply.constData()) + 8);
  // The last pixel of the last row also checks the row stride. The packed value reads as red,
  // green, blue, alpha from its highest byte down.
  EXPECT_EQ(frame->image.pixel(2, 1), qRgba(0x11, 0x22, 0x33, 0x44));
}

TEST(PrHistogramTest, EveryPixelCountsTransparentOnesToo) {
  const QByteArray transparent = packedFrame(5, 4, 0x0a141e00u);
  // Skips the eight bytes ahead of the pixels and counts 5 × 4 = 20 of them. Their alpha is zero,
  // and they must be counted all the same.
  const PrHistogramPtr counted = test_support::runUntilDone(computePrHistogram(transparent, 8, 20));
  EXPECT_EQ(counted->red[0x0a], 20u);
  EXPECT_EQ(counted->green[0x14], 20u);
  EXPECT_EQ(counted->blue[0x1e], 20u);
  const QByteArray single = packedFrame(1, 1, 0x01020304u);
  const PrHistogramData one = prComputeHistogramSync(reinterpret_cast<const uchar*>(single.constData()) + 8, 1);
  // The three named bins add up to 3, and the total below shows that red holds a single count, so
  // no other red bin was touched.
  EXPECT_EQ(one.red[1] + one.green[2] + one.blue[3], 3u);
  EXPECT_EQ(std::accumulate(one.red.begin(), one.red.end(), 0u), 1u);
}

TEST(PrHistogramTest, EachPixelCountsOnceWhateverTheRunsLengthAndStart) {
  // The fixed seed gives the same bytes on every run, so a failing row can be repeated.
  std::mt19937 random(11);
  // Room for the longest run plus the largest shift: the row with start 3 and 1000 pixels reads up
  // to byte 4003 of 4007.
  std::vector<uchar> bytes(4 * 1001 + 3);
  for (uchar& byte : bytes) byte = static_cast<uchar>(random());
  // A run of equal pixels too: neighbours that land in the same bin.
  std::fill(bytes.begin() + 400, bytes.begin() + 800, uchar{0xff});
  struct Case {
    std::size_t start;  // bytes into the buffer: 0 is aligned, the others are not
    std::size_t pixels;
  };
  // Covers no pixels, short runs, odd counts and unaligned starts, so leftover pixels and
  // misaligned reads are checked against the plain loop below.
  const std::vector<Case> cases = {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {3, 7}, {0, 1001}, {3, 1000}, {2, 999}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << ", " << c.pixels << " pixels");
    PrHistogramData expected;
    for (std::size_t i = 0; i < c.pixels; ++i) {
      const uchar* pixel = bytes.data() + c.start + 4 * i;
      ++expected.red[pixel[0]];
      ++expected.green[pixel[1]];
      ++expected.blue[pixel[2]];
    }
    const PrHistogramData counted = prComputeHistogramSync(bytes.data() + c.start, c.pixels);
    EXPECT_EQ(counted.red, expected.red);
    EXPECT_EQ(counted.green, expected.green);
    EXPECT_EQ(counted.blue, expected.blue);
  }
}

// The developed preview stands in for a RAW photo only if it starts like a JPEG: file 8 has a
// wrong third byte and file 9 stops after two. Otherwise the photo's own path is returned, as it
// is for a JPEG photo or a missing id.
TEST(PrOriginalSizeTest, ARawSizeComesFromAWholeDevelopedPreviewOnly) {
  QTemporaryDir dir;
  const QString cache = dir.path();
  const auto write = [&](const QString& name, QByteArray bytes) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  };
  write(QStringLiteral("7_raw_preview.jpg"), QByteArray("\xFF\xD8\xFF\xE0", 4));
  // The explicit length is needed because the zero byte would otherwise end the string.
  write(QStringLiteral("8_raw_preview.jpg"), QByteArray("\xFF\xD8\x00\xE0", 4));
  write(QStringLiteral("9_raw_preview.jpg"), QByteArray("\xFF\xD8", 2));
  struct Case {
    std::optional<std::int64_t> id;
    QString path;
    QString expected;
  };
  const std::vector<Case> cases = {
      {7, QStringLiteral("/shots/a.DNG"), dir.filePath(QStringLiteral("7_raw_preview.jpg"))},
      {8, QStringLiteral("/shots/b.dng"), QStringLiteral("/shots/b.dng")},
      {9, QStringLiteral("/shots/c.nef"), QStringLiteral("/shots/c.nef")},
      {7, QStringLiteral("/shots/a.jpg"), QStringLiteral("/shots/a.jpg")},
      {std::nullopt, QStringLiteral("/shots/a.DNG"), QStringLiteral("/shots/a.DNG")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    EXPECT_EQ(prPreviewDimensionSourcePath(cache, c.id, c.path), c.expected);
  }
  // Without a cache directory there is nowhere to look, so the path comes back unchanged even
  // though preview 7 exists.
  EXPECT_EQ(prPreviewDimensionSourcePath(QString(), 7, QStringLiteral("/shots/a.DNG")), QStringLiteral("/shots/a.DNG"));
}

// Starts from a request equal to what is shown and changes one field per copy, so each expectation
// names a single reason to dispatch. Shown parameters of nullopt count as a difference too.
TEST(PrPreviewDecisionTest, OnlyAChangeOrAForceDispatches) {
  const PrRetouchParams params = PrRetouchParams::fromState(*PrAdjustState::initial());
  const PrPreviewShown shown{.crop = {}, .imageId = 1, .path = QStringLiteral("/a.jpg"), .params = params};
  PrPreviewUpdateEvent same;
  same.path = QStringLiteral("/a.jpg");
  same.imageId = 1;
  same.params = params;
  EXPECT_FALSE(prShouldDispatchPreview(shown, same));
  PrPreviewUpdateEvent forced = same;
  forced.force = true;
  EXPECT_TRUE(prShouldDispatchPreview(shown, forced));
  PrPreviewUpdateEvent cropped = same;
  cropped.crop.flipH = true;
  EXPECT_TRUE(prShouldDispatchPreview(shown, cropped));
  PrPreviewUpdateEvent otherId = same;
  otherId.imageId = 2;
  EXPECT_TRUE(prShouldDispatchPreview(shown, otherId));
  PrPreviewUpdateEvent otherValues = same;
  otherValues.params = PrRetouchParams::fromState(*PrAdjustState::initial()->copyWith({.skinClarityDegree = 1.0}));
  EXPECT_TRUE(prShouldDispatchPreview(shown, otherValues));
  EXPECT_TRUE(prShouldDispatchPreview(
      PrPreviewShown{.crop = {}, .imageId = 1, .path = QStringLiteral("/a.jpg"), .params = std::nullopt}, same));
}

}  // namespace
