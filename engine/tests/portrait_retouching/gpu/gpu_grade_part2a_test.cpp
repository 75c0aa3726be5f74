// The tone-curve, vibrance and saturation pass on the GPU against a host port of its shader: the curve
// tables' interpolation and ends, saturation -1, vibrance at both ends and values past 1.
#include <gtest/gtest.h>

#include <vector>

#include "gpu/gpu_test_context.h"
#include "portrait_retouching/gpu/gpu_grade_harness.h"
#include "portrait_retouching/gpu/shader_colour_port.h"

namespace engine::testing {
namespace {

using GpuGradePart2a = GpuTest;
using shader_port::clampf;
using shader_port::from_gamma;
using shader_port::pp_luminance;
using shader_port::to_gamma;
using shader_port::Vec3;

// The pass's arithmetic on the host, in single precision, from its GLSL.
namespace port {

// Reads one of the 256-entry tables stored back to back. Capping lo at 254 keeps lut[i + 1] inside
// the same table: x = 1 gives lo 254 and f 1, which is the last entry. x = 0.5 falls at 127.5 and
// averages entries 127 and 128.
float lookup(const std::vector<float>& lut, std::size_t table, float x) {
  const float xc = clampf(x, 0.0f, 1.0f) * 255.0f;
  const float lo = std::min(std::floor(xc), 254.0f);
  const float f = xc - lo;
  const std::size_t i = table * 256 + static_cast<std::size_t>(lo);
  return lut[i] * (1.0f - f) + lut[i + 1] * f;
}

// Everything between the first and last conversion works on gamma-encoded values, the luminance
// included. No neighbours are read, so one pixel is enough input.
Vec3 part2a(const Vec3& in, const ColorGradeParams& p) {
  const ColorGradeScalars& s = p.scalars;
  Vec3 c = {to_gamma(in[0]), to_gamma(in[1]), to_gamma(in[2])};
  // The inner lookup, table 0, runs first and the order matters. With the test's x * x and 1.25 *
  // x, an input of 0.8 gives 0.64 and then 0.8; the other way round it would give 1.
  for (float& v : c) v = lookup(p.curves, 1, lookup(p.curves, 0, v));
  for (std::size_t k = 0; k < 3; ++k) c[k] = lookup(p.curves, 2 + k, c[k]);
  const float old = pp_luminance(c);
  // The luminance curve acts as a common gain, so channel ratios survive. A luminance of 0.5
  // mapped to 0.6 multiplies each channel by 1.2, which may pass 1. Near black the division is
  // skipped.
  if (old > 1e-6f) {
    const float gain = lookup(p.curves, 5, old) / old;
    for (float& v : c) v *= gain;
  }
  if (std::abs(s.vibrance) > 1e-5f || std::abs(s.saturation) > 1e-5f) {
    const float avg = (c[0] + c[1] + c[2]) / 3.0f;
    float vib = 0.0f;
    if (std::abs(s.vibrance) > 1e-5f) {
      const float distance = std::sqrt((avg - c[0]) * (avg - c[0]) + (avg - c[1]) * (avg - c[1]) + (avg - c[2]) * (avg - c[2]));
      // The closer a colour is to grey, the stronger the effect: at vibrance 1 a distance of 0.3
      // gives 0.7, and a grey gives the full 1. The check above keeps the exponent away from 0.
      vib = s.vibrance * (1.0f - std::pow(distance, std::abs(s.vibrance)));
    }
    // Scales each channel's distance from the mean. Saturation -1 without vibrance makes the
    // factor 0, so all three channels become the mean.
    for (float& v : c) v = std::max(avg + (s.saturation + 1.0f + vib) * (v - avg), 0.0f);
  }
  return {from_gamma(c[0]), from_gamma(c[1]), from_gamma(c[2])};
}

}  // namespace port

// Table `k` replaced by the values of f at i / 255.
void set_table(ColorGradeParams& p, std::size_t k, float (*f)(float)) {
  // Sampling at i / 255 matches the scale in port::lookup, and the offset k * kCurveTableEntries
  // has to agree with its table * 256.
  for (std::size_t i = 0; i < kCurveTableEntries; ++i)
    p.curves[k * kCurveTableEntries + i] = f(static_cast<float>(i) / 255.0f);
}

TEST_F(GpuGradePart2a, EachStepMatchesItsPortAtItsEdges) {
  // The first and last colours contain exact 0 and 1, which reach both ends of the tables.
  const std::vector<Vec3> mixed = {{0.0f, 0.001f, 0.02f}, {0.3f, 0.2f, 0.1f}, {0.6f, 0.65f, 0.7f}, {0.9f, 0.4f, 0.95f},
                                   {1.0f, 1.0f, 1.0f}};
  // The setters take the whole parameter block, not just the scalars, because the curves lie
  // outside the scalars.
  const PassCase<ColorGradeParams> cases[] = {
      {"identity tables change nothing", mixed, [](ColorGradeParams&) {}, 0.0f},
      {"values past 1 come back at 1 through the tables", {{1.4f, 0.8f, 0.2f}, {2.0f, 2.0f, 2.0f}}, [](ColorGradeParams&) {},
       0.1f},
      {"saturation -1 leaves the channel mean", mixed, [](ColorGradeParams& p) { p.scalars.saturation = -1.0f; }, 1e-3f},
      {"saturation 1", mixed, [](ColorGradeParams& p) { p.scalars.saturation = 1.0f; }, 1e-3f},
      {"vibrance 1", mixed, [](ColorGradeParams& p) { p.scalars.vibrance = 1.0f; }, 1e-3f},
      {"vibrance -1 with saturation -0.5", mixed,
       [](ColorGradeParams& p) { p.scalars.vibrance = -1.0f, p.scalars.saturation = -0.5f; }, 1e-3f},
      {"region curve then RGB curve", mixed,
       [](ColorGradeParams& p) {
         set_table(p, 0, [](float x) { return x * x; });
         set_table(p, 1, [](float x) { return std::min(1.25f * x, 1.0f); });
       },
       1e-3f},
      {"channel curves", mixed,
       [](ColorGradeParams& p) {
         // Three different curves, one per channel, so a table applied to the wrong channel
         // changes the result.
         set_table(p, 2, [](float x) { return 0.1f + 0.8f * x; });
         set_table(p, 3, [](float x) { return 1.0f - x; });
         set_table(p, 4, [](float x) { return x * x * x; });
       },
       1e-3f},
      {"luminance curve", mixed, [](ColorGradeParams& p) { set_table(p, 5, [](float x) { return std::min(1.2f * x, 1.0f); }); },
       1e-3f},
  };
  for (const PassCase<ColorGradeParams>& c : cases) {
    const WorkingRgb image = pixel_row(c.pixels);
    ColorGradeParams params = neutral_grade_params(image.width, 1);
    c.set(params);
    const WorkingRgb gpu = run_block_pass(image, "color_grade_part2a", params, true);
    // The pass's gamma round trip moves an untouched value by float noise.
    expect_pass_matches_port(
        c.name, image, gpu, [&](uint32_t x) { return port::part2a(c.pixels[x], params); }, c.least_move, 1e-5f);
  }
}

}  // namespace
}  // namespace engine::testing
