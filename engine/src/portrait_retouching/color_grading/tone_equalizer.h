// The shadows and highlights sliders as a smooth exposure correction over the local brightness: eight
// Gaussian band weights over −8..0 EV solved from the two sliders, and a smoothed luminance map whose
// median sits at −4 EV. Also the self-guided filter and the box mean it is built on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

inline constexpr std::size_t kToneEqualizerBands = 8;

struct ToneEqualizerCurve {
  bool solved = false;
  std::array<float, kToneEqualizerBands> weights{};
};

// Band centre j: −8 + 8j/7 EV.
float tone_equalizer_band_centre(std::size_t band);
// exp(−(ev − centre)² / (2σ²)), σ = √2.
float tone_equalizer_basis(float ev, float centre);

// The gain asked for at zone k (−8 + k EV, k = 0..8): 2^(2·shadows·s_k + 2·highlights·h_k), with σ = 2 EV
// bells at −6 EV (shadows) and −1.5 EV (highlights).
float tone_equalizer_zone_target(std::size_t zone, float shadows, float highlights);

// Least-squares weights for the nine zone targets of (shadows, highlights), solved by a single-precision
// Cholesky factorisation. Unsolved when the band system is not positive definite or the targets are not
// finite (a NaN slider); the values are used as given.
ToneEqualizerCurve tone_equalizer_curve(float shadows, float highlights);

// The gain at a smoothed luminance: the curve at clamp(log2 L, −8, 0) EV, clamped to 0.25..4; 1 unsolved.
float tone_equalizer_gain(const ToneEqualizerCurve& curve, float smoothed_luminance);
// gains[i] = tone_equalizer_gain(curve, smoothed[i]) for i < count, bit for bit: a band at a time over a run of
// pixels, so that the arithmetic between the library calls runs a vector at a time.
void tone_equalizer_gain_row(const ToneEqualizerCurve& curve, const float* smoothed, float* gains,
                             std::size_t count);

// The smoothing radius of the luminance map: max(8, ⌊min(width, height) / 20⌋).
uint32_t luminance_smoothing_radius(uint32_t width, uint32_t height);

// The luminance map normalised to a median of 2⁻⁴ and smoothed by the self-guided filter. Empty when
// width or height is 0 or count is not width × height.
std::vector<float> sample_luminance_levels(std::span<const float> luminance, std::size_t count, uint32_t width,
                                           uint32_t height);

// Means over windows of ± radius clipped to the plane, from a summed-area table.
std::vector<float> box_mean_integral(std::span<const float> plane, std::size_t count, uint32_t width,
                                     uint32_t height, uint32_t radius);

// He's guided filter with the plane as its own guide.
std::vector<float> guided_filter_self(std::span<const float> plane, std::size_t count, uint32_t width,
                                      uint32_t height, uint32_t radius, float eps);

}  // namespace engine
