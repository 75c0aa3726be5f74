// The estimate before a run to a size target of how far a photo would shrink: from its pixels and its bytes,
// PNG kept lossless, JPEG allowed a lower quality first.
#include <gtest/gtest.h>

#include <optional>

#include "photo_tools/data/pt_shrink_estimate.h"

namespace {

TEST(PtFarShrinkEstimate, NamesOnlyPhotosThatWouldKeepLessThanHalfOfEachSide) {
  const struct {
    const char* what;
    QSize pixels;
    qint64 bytes;
    bool png;
    uint64_t target;
    std::optional<QSize> shrunk;
  } cases[] = {
      // A 3 MB PNG to 100 KB keeps sqrt(102400 / 3095754) = 18.2 % of each side.
      {"a camera PNG to 100 KB", {1920, 1537}, 3095754, true, 100 * 1024, QSize(349, 280)},
      {"the same PNG to 1 MB", {1920, 1537}, 3095754, true, 1024 * 1024, std::nullopt},
      // A JPEG may give up 65 % of its bytes to the quality: 3 MB → 1.05 MB at full size, 31.2 % of each side.
      {"a large JPEG to 100 KB", {6000, 4000}, 3000000, false, 100 * 1024, QSize(1874, 1249)},
      {"a JPEG a little over the target", {1920, 1280}, 221049, false, 100 * 1024, std::nullopt},
      {"a PNG just at a quarter of its bytes", {1000, 1000}, 400000, true, 100000, std::nullopt},
      {"a PNG just under a quarter", {1000, 1000}, 400000, true, 99000, QSize(497, 497)},
      {"a size not known", {}, 400000, true, 1000, std::nullopt},
      {"no bytes", {100, 100}, 0, true, 1000, std::nullopt},
      {"no target", {100, 100}, 400000, true, 0, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ptFarShrinkEstimate(c.pixels, c.bytes, c.png, c.target), c.shrunk) << c.what;
}

TEST(PtFarShrinkEstimate, ALineNamesThePhotoAndBothSizes) {
  EXPECT_EQ(ptFarShrinkLine(QStringLiteral("婚礼 01.png"), {1920, 1537}, {349, 280}),
            QStringLiteral("婚礼 01.png 1920×1537 → 约 349×280"));
}

}  // namespace
