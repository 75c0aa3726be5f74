#include "optimal_group_photo/preview/ogp_gaussian_blur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double kOgpSharpestBlur = 0.65;
constexpr double kOgpBlurPerStrength = 1.1;
constexpr double kOgpSmallestSigma = 0.5;
constexpr double kOgpLargestSigma = 2.2;
constexpr double kOgpKernelSigmas = 3;
constexpr int kOgpChannels = 4;

// Convolves one row of four interleaved channels with the edge pixels repeated: the row is laid into `padded`
// with `radius` copies of its end pixels on each side, so that the inner loop runs over contiguous floats.
void blurRow(const float* in, float* out, int width, const std::vector<float>& kernel, std::vector<float>& padded) {
  const int radius = int(kernel.size() / 2);
  const std::size_t rowFloats = std::size_t(width) * kOgpChannels;
  padded.resize(rowFloats + std::size_t(2 * radius) * kOgpChannels);
  for (int i = 0; i < radius; ++i) {
    std::copy(in, in + kOgpChannels, padded.begin() + std::ptrdiff_t(i) * kOgpChannels);
    std::copy(in + rowFloats - kOgpChannels, in + rowFloats,
              padded.begin() + std::ptrdiff_t(rowFloats) + std::ptrdiff_t(radius + i) * kOgpChannels);
  }
  std::copy(in, in + rowFloats, padded.begin() + std::ptrdiff_t(radius) * kOgpChannels);
  std::fill(out, out + rowFloats, 0.0f);
  for (int k = 0; k <= 2 * radius; ++k) {
    const float weight = kernel[std::size_t(k)];
    const float* shifted = padded.data() + std::ptrdiff_t(k) * kOgpChannels;
    for (std::size_t i = 0; i < rowFloats; ++i) out[i] += weight * shifted[i];
  }
}

// One output row of the vertical pass: the weighted rows above and below, the edge rows repeated. Whole rows
// at a time, so the inner loop runs over contiguous floats.
void blurColumnsIntoRow(const std::vector<float>& plane, std::size_t rowFloats, int height, int y,
                        const std::vector<float>& kernel, float* out) {
  const int radius = int(kernel.size() / 2);
  std::fill(out, out + rowFloats, 0.0f);
  for (int k = -radius; k <= radius; ++k) {
    const float weight = kernel[std::size_t(k + radius)];
    const float* row = plane.data() + rowFloats * std::size_t(std::min(height - 1, std::max(0, y + k)));
    for (std::size_t i = 0; i < rowFloats; ++i) out[i] += weight * row[i];
  }
}

}  // namespace

double ogpBlurSigmaForStrength(double strength) {
  const double s = std::min(1.0, std::max(0.0, strength));
  return std::min(kOgpLargestSigma, std::max(kOgpSmallestSigma, s * kOgpBlurPerStrength + kOgpSharpestBlur));
}

int ogpGaussianKernelRadius(double sigma) {
  return std::max(1, int(std::ceil(kOgpKernelSigmas * std::max(0.0, sigma))));
}

std::vector<float> ogpGaussianKernel(double sigma) {
  const int radius = ogpGaussianKernelRadius(sigma);
  std::vector<double> weights(std::size_t(2 * radius + 1));
  double total = 0;
  for (int k = -radius; k <= radius; ++k) {
    weights[std::size_t(k + radius)] = std::exp(-double(k) * k / (2 * sigma * sigma));
    total += weights[std::size_t(k + radius)];
  }
  std::vector<float> kernel;
  kernel.reserve(weights.size());
  for (double weight : weights) kernel.push_back(float(weight / total));
  return kernel;
}

void ogpGaussianBlur(QImage& image, double sigma) {
  if (!(sigma > 0) || image.isNull()) return;
  if (image.format() != QImage::Format_ARGB32_Premultiplied)
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int width = image.width();
  const int height = image.height();
  const std::vector<float> kernel = ogpGaussianKernel(sigma);
  const std::size_t rowFloats = std::size_t(width) * kOgpChannels;
  std::vector<float> plane(rowFloats * std::size_t(height));
  for (int y = 0; y < height; ++y) {
    const uchar* row = image.constScanLine(y);
    std::copy(row, row + rowFloats, plane.begin() + std::ptrdiff_t(rowFloats * std::size_t(y)));
  }
  std::vector<float> across(plane.size());
  std::vector<float> padded;
  for (int y = 0; y < height; ++y) {
    const std::size_t start = rowFloats * std::size_t(y);
    blurRow(plane.data() + start, across.data() + start, width, kernel, padded);
  }
  std::vector<float> blurred(rowFloats);
  for (int y = 0; y < height; ++y) {
    blurColumnsIntoRow(across, rowFloats, height, y, kernel, blurred.data());
    uchar* row = image.scanLine(y);
    // Rounding is monotonic, so a colour stays within its alpha as premultiplied pixels require.
    for (std::size_t i = 0; i < rowFloats; ++i)
      row[i] = static_cast<uchar>(std::min(255.0f, std::max(0.0f, blurred[i] + 0.5f)));
  }
}
