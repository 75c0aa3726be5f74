#include "optimal_group_photo/service/strokes/ogp_gaussian_blur.h"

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

// out[i] = Σ weights[k] × taps[k][i] over `count` floats, in blocks whose sums stay in registers across the taps.
void convolve(float* __restrict out, const std::vector<const float*>& taps, const std::vector<float>& weights,
              std::size_t count) {
  constexpr std::size_t kBlock = 16;
  std::size_t i = 0;
  for (; i + kBlock <= count; i += kBlock) {
    float sums[kBlock] = {};
    for (std::size_t k = 0; k < taps.size(); ++k) {
      const float weight = weights[k];
      const float* __restrict in = taps[k] + i;
      for (std::size_t j = 0; j < kBlock; ++j) sums[j] += weight * in[j];
    }
    std::copy(sums, sums + kBlock, out + i);
  }
  for (; i < count; ++i) {
    float sum = 0;
    for (std::size_t k = 0; k < taps.size(); ++k) sum += weights[k] * taps[k][i];
    out[i] = sum;
  }
}

// One row of four interleaved channels blurred along itself with the edge pixels repeated: the row is laid
// into `padded` with `radius` copies of its end pixels on each side, and tap k reads it k pixels on.
void blurRow(const uchar* in, float* out, int width, const std::vector<float>& kernel, std::vector<float>& padded,
             std::vector<const float*>& taps) {
  const int radius = int(kernel.size() / 2);
  const std::size_t rowFloats = std::size_t(width) * kOgpChannels;
  padded.resize(rowFloats + std::size_t(2 * radius) * kOgpChannels);
  for (int i = 0; i < radius; ++i) {
    std::copy(in, in + kOgpChannels, padded.begin() + std::ptrdiff_t(i) * kOgpChannels);
    std::copy(in + rowFloats - kOgpChannels, in + rowFloats,
              padded.begin() + std::ptrdiff_t(rowFloats) + std::ptrdiff_t(radius + i) * kOgpChannels);
  }
  std::copy(in, in + rowFloats, padded.begin() + std::ptrdiff_t(radius) * kOgpChannels);
  for (std::size_t k = 0; k < kernel.size(); ++k) taps[k] = padded.data() + k * kOgpChannels;
  convolve(out, taps, kernel, rowFloats);
}

// One output row of the vertical pass: tap k reads the row k − radius away, the edge rows repeated.
void blurColumnsIntoRow(const std::vector<float>& plane, std::size_t rowFloats, int height, int y,
                        const std::vector<float>& kernel, std::vector<const float*>& taps, float* out) {
  const int radius = int(kernel.size() / 2);
  for (int k = -radius; k <= radius; ++k)
    taps[std::size_t(k + radius)] = plane.data() + rowFloats * std::size_t(std::min(height - 1, std::max(0, y + k)));
  convolve(out, taps, kernel, rowFloats);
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
  std::vector<float> across(rowFloats * std::size_t(height));
  std::vector<float> padded;
  std::vector<const float*> taps(kernel.size());
  for (int y = 0; y < height; ++y)
    blurRow(image.constScanLine(y), across.data() + rowFloats * std::size_t(y), width, kernel, padded, taps);
  std::vector<float> blurred(rowFloats);
  for (int y = 0; y < height; ++y) {
    blurColumnsIntoRow(across, rowFloats, height, y, kernel, taps, blurred.data());
    uchar* row = image.scanLine(y);
    // Rounding is monotonic, so a colour stays within its alpha as premultiplied pixels require.
    for (std::size_t i = 0; i < rowFloats; ++i)
      row[i] = static_cast<uchar>(std::min(255.0f, std::max(0.0f, blurred[i] + 0.5f)));
  }
}
