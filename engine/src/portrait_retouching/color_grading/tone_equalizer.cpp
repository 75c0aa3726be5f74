#include "portrait_retouching/color_grading/tone_equalizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "portrait_retouching/color_grading/banded_box_means.h"
#include "portrait_retouching/color_grading/grading_filter_kernels.h"
#include "portrait_retouching/color_grading/grading_parallel.h"
#include "runtime/huge_pages.h"

namespace engine {
namespace {

constexpr std::size_t kZones = 9;
using BandMatrix = std::array<std::array<float, kToneEqualizerBands>, kToneEqualizerBands>;
using BandVector = std::array<float, kToneEqualizerBands>;

float tone_zone_centre(std::size_t zone) { return -8.0f + static_cast<float>(zone); }

// The exponent of a band's bell at `d` EV from its centre: −d² / 2σ², σ = √2.
float basis_exponent(float d) { return -(d * d) / 3.9999998f; }

// Lower triangle L of A = LLᵀ; false when a pivot is not positive.
bool cholesky_lower(const BandMatrix& a, BandMatrix& l) {
  l = {};
  for (std::size_t i = 0; i < kToneEqualizerBands; ++i) {
    for (std::size_t j = 0; j <= i; ++j) {
      float sum = a[i][j];
      for (std::size_t k = 0; k < j; ++k) sum -= l[i][k] * l[j][k];
      if (i == j) {
        if (!(sum > 0.0f)) return false;
        l[i][i] = std::sqrt(sum);
        if (l[i][i] == 0.0f) return false;
      } else {
        l[i][j] = sum / l[j][j];
      }
    }
  }
  return true;
}

BandVector cholesky_solve(const BandMatrix& l, const BandVector& r) {
  BandVector z{};
  for (std::size_t i = 0; i < kToneEqualizerBands; ++i) {
    float sum = r[i];
    for (std::size_t k = 0; k < i; ++k) sum -= l[i][k] * z[k];
    z[i] = sum / l[i][i];
  }
  BandVector w{};
  for (std::size_t i = kToneEqualizerBands; i-- > 0;) {
    float sum = z[i];
    for (std::size_t k = i + 1; k < kToneEqualizerBands; ++k) sum -= l[k][i] * w[k];
    w[i] = sum / l[i][i];
  }
  return w;
}

// He's guided filter with the plane as its own guide, the plane's value at i given by plane_at(i): two passes of
// banded window means, the first taking the means of I and I² and leaving the coefficients a and b, the second
// taking their means and leaving the output. Squares, coefficients and output are formed as the means are,
// with the same floats as the filter plane by plane on the summed-area table.
template <class PlaneAt>
std::vector<float> guided_filter_self_of(const PlaneAt& plane_at, uint32_t width, uint32_t height, uint32_t radius,
                                         float eps) {
  const std::size_t count = std::size_t{width} * height;
  std::vector<float> out = zeroed_vector<float>(count);
  const auto a = advised_scratch<float>(count);
  const auto b = advised_scratch<float>(count);
  banded_box_means<2>(
      width, height, radius,
      [&](std::size_t i) {
        const float v = plane_at(i);
        return std::array<float, 2>{v, v * v};
      },
      [&](std::size_t i, const std::array<float, 2>& means) {
        const GuidedCoefficient coefficient = guided_coefficient_at(means[0], means[1], eps);
        a[i] = coefficient.a;
        b[i] = coefficient.b;
      });
  banded_box_means<2>(
      width, height, radius, [&](std::size_t i) { return std::array<float, 2>{a[i], b[i]}; },
      [&](std::size_t i, const std::array<float, 2>& means) { out[i] = means[0] * plane_at(i) + means[1]; });
  return out;
}

}  // namespace

float tone_equalizer_zone_target(std::size_t zone, float shadows, float highlights) {
  const float c = tone_zone_centre(zone);
  const float s = std::exp(-(c + 6.0f) * (c + 6.0f) / 8.0f);
  const float h = std::exp(-(c + 1.5f) * (c + 1.5f) / 8.0f);
  return std::exp2(2.0f * shadows * s + 2.0f * highlights * h);
}

float tone_equalizer_band_centre(std::size_t band) {
  return -8.0f + 8.0f * static_cast<float>(band) / 7.0f;
}

float tone_equalizer_basis(float ev, float centre) { return std::exp(basis_exponent(ev - centre)); }

ToneEqualizerCurve tone_equalizer_curve(float shadows, float highlights) {
  BandMatrix a{};
  BandVector r{};
  for (std::size_t k = 0; k < kZones; ++k) {
    const float y = tone_equalizer_zone_target(k, shadows, highlights);
    std::array<float, kToneEqualizerBands> phi{};
    for (std::size_t j = 0; j < kToneEqualizerBands; ++j) {
      phi[j] = tone_equalizer_basis(tone_zone_centre(k), tone_equalizer_band_centre(j));
    }
    for (std::size_t i = 0; i < kToneEqualizerBands; ++i) {
      for (std::size_t j = 0; j < kToneEqualizerBands; ++j) a[i][j] += phi[i] * phi[j];
      r[i] += phi[i] * y;
    }
  }
  ToneEqualizerCurve curve;
  if (!std::all_of(r.begin(), r.end(), [](float v) { return std::isfinite(v); })) return curve;
  BandMatrix l{};
  if (!cholesky_lower(a, l)) return curve;
  curve.weights = cholesky_solve(l, r);
  curve.solved = true;
  return curve;
}

float tone_equalizer_gain(const ToneEqualizerCurve& curve, float smoothed_luminance) {
  float gain = 1.0f;
  tone_equalizer_gain_row(curve, &smoothed_luminance, &gain, 1);
  return gain;
}

void tone_equalizer_gain_row(const ToneEqualizerCurve& curve, const float* smoothed, float* gains,
                             std::size_t count) {
  if (!curve.solved) {
    std::fill_n(gains, count, 1.0f);
    return;
  }
  std::array<float, kToneEqualizerBands> centres{};
  for (std::size_t j = 0; j < kToneEqualizerBands; ++j) centres[j] = tone_equalizer_band_centre(j);
  constexpr std::size_t kRun = 64;
  for (std::size_t first = 0; first < count; first += kRun) {
    const std::size_t n = std::min(kRun, count - first);
    std::array<float, kRun> ev;
    std::array<float, kRun> basis;
    float* gain = gains + first;
    for (std::size_t i = 0; i < n; ++i) {
      ev[i] = std::clamp(std::log2(std::max(smoothed[first + i], 1e-10f)), -8.0f, 0.0f);
      gain[i] = 0.0f;
    }
    // Each pixel's sum takes the bands in order, as the basis function forms each term.
    for (std::size_t j = 0; j < kToneEqualizerBands; ++j) {
      for (std::size_t i = 0; i < n; ++i) basis[i] = basis_exponent(ev[i] - centres[j]);
      for (std::size_t i = 0; i < n; ++i) basis[i] = std::exp(basis[i]);
      for (std::size_t i = 0; i < n; ++i) gain[i] += curve.weights[j] * basis[i];
    }
    for (std::size_t i = 0; i < n; ++i) gain[i] = std::clamp(gain[i], 0.25f, 4.0f);
  }
}

std::vector<float> sample_luminance_levels(std::span<const float> luminance, std::size_t count, uint32_t width,
                                           uint32_t height) {
  if (width == 0 || height == 0 || count != std::size_t{width} * height || luminance.size() < count) return {};
  const std::size_t stride = std::max<std::size_t>(1, count / 20000);
  std::vector<float> samples;
  samples.reserve(count / stride + 1);
  for (std::size_t i = 0; i < count; i += stride) samples.push_back(luminance[i]);
  // The element a full sort would put in the middle: only it is needed.
  const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
  std::nth_element(samples.begin(), middle, samples.end());
  const float median = *middle + 1e-10f;
  const float scale = 0.0625f / median;
  // The normalised map is formed wherever the filter reads it, not kept as a plane of its own.
  return guided_filter_self_of([&](std::size_t i) { return std::max(luminance[i] * scale, 1e-10f); }, width, height,
                               luminance_smoothing_radius(width, height), 1e-4f);
}

uint32_t luminance_smoothing_radius(uint32_t width, uint32_t height) {
  return std::max<uint32_t>(8, std::min(width, height) / 20);
}

namespace {

// Window means of `plane` written to `out` on a table kept across calls; zeros when the sizes disagree.
void box_mean_integral_into(std::span<const float> plane, std::size_t count, uint32_t width, uint32_t height,
                            uint32_t radius, IntegralTable& table, float* out) {
  if (count == 0 || count != std::size_t{width} * height) {
    std::fill_n(out, count, 0.0f);
    return;
  }
  integral_row_pass_into(plane, width, height, table);
  integral_column_accumulate(table);
  grid_for_each_row(height, [&](std::size_t y) {
    box_mean_row(table, static_cast<uint32_t>(y), radius, std::span<float>(out + y * width, width));
  });
}

}  // namespace

std::vector<float> box_mean_integral(std::span<const float> plane, std::size_t count, uint32_t width,
                                     uint32_t height, uint32_t radius) {
  std::vector<float> means = zeroed_vector<float>(count);
  IntegralTable table;
  box_mean_integral_into(plane, count, width, height, radius, table, means.data());
  return means;
}

std::vector<float> guided_filter_self(std::span<const float> plane, std::size_t count, uint32_t width,
                                      uint32_t height, uint32_t radius, float eps) {
  if (count == 0 || count != std::size_t{width} * height) return zeroed_vector<float>(count);
  return guided_filter_self_of([&](std::size_t i) { return plane[i]; }, width, height, radius, eps);
}

}  // namespace engine
