// The blur of the blur strokes against a direct two-dimensional convolution with clamped edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ogp_preview_test_images.h"
#include "optimal_group_photo/service/strokes/ogp_gaussian_blur.h"

namespace {

// Every output pixel as the sum over the whole window of exp(−(dx² + dy²) / 2σ²), normalised, the
// coordinates clamped into the image.
QImage ogpTestDirectBlur(const QImage& image, double sigma) {
  // The radius comes from the code under test, so both blurs cut their window at the same distance
  // and only the arithmetic is compared.
  const int radius = ogpGaussianKernelRadius(sigma);
  QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      double sum[4] = {0, 0, 0, 0};
      double total = 0;
      for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
          const double weight = std::exp(-(dx * dx + dy * dy) / (2 * sigma * sigma));
          // Clamping repeats the border pixel: at x = 0 with dx = -2 the sample is taken from
          // column 0.
          const int sx = std::clamp(x + dx, 0, image.width() - 1);
          const int sy = std::clamp(y + dy, 0, image.height() - 1);
          const uchar* pixel = image.constScanLine(sy) + sx * 4;
          for (int c = 0; c < 4; ++c) sum[c] += weight * pixel[c];
          total += weight;
        }
      }
      uchar* target = out.scanLine(y) + x * 4;
      // Dividing by the summed weights gives a weighted mean, which stays within 0 to 255, and
      // rounding keeps 99.6 from being cut to 99 by the cast.
      for (int c = 0; c < 4; ++c) target[c] = uchar(std::lround(sum[c] / total));
    }
  }
  return out;
}

// Raw bytes apart, so premultiplied values are compared as stored.
int ogpTestRawDistance(const QImage& a, const QImage& b) {
  int worst = 0;
  // The bounds come from the first image alone, so both must have the same size and four bytes a
  // pixel.
  for (int y = 0; y < a.height(); ++y)
    for (int i = 0; i < a.width() * 4; ++i) worst = std::max(worst, std::abs(a.constScanLine(y)[i] - b.constScanLine(y)[i]));
  return worst;
}

TEST(OgpGaussianBlurTest, SigmaFollowsTheStrengthWithinItsLimits) {
  // The middle case fixes the line between the limits: 0.65 + 0.5 × 1.1 = 1.2. Strengths of -3 and
  // 7 land on the values for 0 and 1.
  const std::vector<std::pair<double, double>> cases{{0, 0.65}, {1, 1.75}, {0.5, 1.2}, {-3, 0.65}, {7, 1.75}};
  for (const auto& [strength, sigma] : cases) EXPECT_NEAR(ogpBlurSigmaForStrength(strength), sigma, 1e-12) << strength;
}

TEST(OgpGaussianBlurTest, TheKernelIsNormalisedAndSymmetric) {
  for (double sigma : {0.5, 0.65, 1.75, 2.2}) {
    const std::vector<float> kernel = ogpGaussianKernel(sigma);
    // A radius on either side of the centre gives an odd count, with the centre weight as its own
    // mirror image below.
    ASSERT_EQ(kernel.size(), std::size_t(2 * ogpGaussianKernelRadius(sigma) + 1));
    double total = 0;
    for (float weight : kernel) total += weight;
    EXPECT_NEAR(total, 1, 1e-6) << sigma;
    for (std::size_t i = 0; i < kernel.size(); ++i) EXPECT_FLOAT_EQ(kernel[i], kernel[kernel.size() - 1 - i]);
  }
}

TEST(OgpGaussianBlurTest, MatchesADirectConvolutionWithClampedEdges) {
  // Translucent pixels too: the blur runs on premultiplied values.
  QImage image = ogpTestGradient(13, 9);
  for (int y = 0; y < 9; ++y) image.setPixel(y, y, qRgba(200, 40, 10, 120));
  // A fully transparent corner pixel, which the clamped window counts several times over.
  image.setPixel(0, 8, qRgba(0, 0, 0, 0));
  image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (double sigma : {0.65, 1.2, 1.75}) {
    // The blur works in place, so it gets its own image and the input stays as the source for the
    // direct convolution.
    QImage blurred = image;
    ogpGaussianBlur(blurred, sigma);
    EXPECT_LE(ogpTestRawDistance(blurred, ogpTestDirectBlur(image, sigma)), 1) << sigma;
    // The lower bound shows that the pixels really moved, so the match above is not that of two
    // nearly unchanged images.
    EXPECT_GT(ogpTestRawDistance(blurred, image), 10) << sigma;
  }
}

TEST(OgpGaussianBlurTest, AFlatImageStaysFlatUpToItsEdges) {
  QImage image = ogpTestSolid(6, 4, qRgba(30, 60, 90, 255));
  // An edge that mixed in black or transparent pixels instead of repeating the border would darken
  // the rim here.
  ogpGaussianBlur(image, 2.2);
  EXPECT_EQ(ogpTestImageDistance(image, ogpTestSolid(6, 4, qRgba(30, 60, 90, 255))), 0);
}

TEST(OgpGaussianBlurTest, NoSigmaOrNoImageLeavesItAlone) {
  QImage image = ogpTestChecker(8, 8, 2);
  // A deep copy, so the comparison does not look at the same pixel data twice.
  const QImage before = image.copy();
  ogpGaussianBlur(image, 0);
  EXPECT_EQ(image, before);
  QImage none;
  ogpGaussianBlur(none, 1);
  EXPECT_TRUE(none.isNull());
}

}  // namespace
