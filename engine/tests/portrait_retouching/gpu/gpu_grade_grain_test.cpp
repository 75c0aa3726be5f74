// The grain pass on the GPU against a host port of its shader: the noise of the pixel position, weighted
// most in the midtones and not at all at black, at luminance 1 and above.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "gpu/gpu_test_context.h"
#include "portrait_retouching/gpu/gpu_grade_harness.h"
#include "portrait_retouching/gpu/shader_colour_port.h"

namespace engine::testing {
namespace {

using GpuGradeGrain = GpuTest;
using shader_port::pp_luminance;
using shader_port::Vec3;

// The pass's arithmetic on the host, in single precision, from its GLSL.
namespace port {

float grain_hash(uint32_t x, uint32_t y) {
  uint32_t h = x * 374761393u + y * 668265263u + 0x5BD1E995u;
  h = (h ^ (h >> 13u)) * 0x5BD1E995u;
  h = h ^ (h >> 15u);
  return static_cast<float>(h) / 4294967295.0f * 2.0f - 1.0f;
}

Vec3 grain(Vec3 c, uint32_t x, uint32_t y, float amount) {
  if (amount > 1e-5f) {
    const float lum = pp_luminance(c);
    const float weight = 4.0f * lum * std::max(1.0f - lum, 0.0f);
    const float add = grain_hash(x, y) * amount * 0.15f * weight;
    for (float& v : c) v += add;
  }
  return shader_port::max0(c);
}

}  // namespace port

WorkingRgb grain_on_gpu(const WorkingRgb& image, float amount) {
  const auto words = grade_uniform_words(image.width, image.height, std::bit_cast<uint32_t>(amount), 0);
  return run_grade_passes(image, [&](GradeRecorder& r) {
    r.recording().dispatch(r.pipeline("color_grade_grain"), {r.current(), r.spare(), r.uniform(words, "grain_u")},
                           r.pixels());
    r.swap();
  });
}

struct GrainCase {
  const char* name;
  std::vector<Vec3> pixels;
  float amount;
  float least_move;  // the largest change of any value is at least this; 0: nothing changes
};

TEST_F(GpuGradeGrain, TheNoiseMatchesItsPortByWeight) {
  const std::vector<Vec3> midtones = {{0.5f, 0.5f, 0.5f}, {0.3f, 0.6f, 0.2f}, {0.45f, 0.5f, 0.9f}, {0.2f, 0.2f, 0.2f},
                                      {0.7f, 0.4f, 0.5f}, {0.55f, 0.5f, 0.45f}, {0.5f, 0.52f, 0.4f}, {0.6f, 0.6f, 0.1f}};
  const GrainCase cases[] = {
      {"amount at the threshold adds nothing", midtones, 1e-5f, 0.0f},
      {"midtones take the most", midtones, 1.0f, 0.05f},
      {"black, luminance 1 and above take none", {{0, 0, 0}, {1, 1, 1}, {1.3f, 1.2f, 1.1f}}, 1.0f, 0.0f},
      {"near black is floored at 0", {{0.01f, 0.0f, 0.0f}, {0.0f, 0.02f, 0.0f}, {0.03f, 0.0f, 0.01f}, {0.0f, 0.005f, 0.02f}},
       1.0f, 1e-4f},
  };
  for (const GrainCase& c : cases) {
    // Two rows, so the hash sees both coordinates.
    std::vector<Vec3> both_rows = c.pixels;
    both_rows.insert(both_rows.end(), c.pixels.begin(), c.pixels.end());
    WorkingRgb image = pixel_row(both_rows);
    image.width = static_cast<uint32_t>(c.pixels.size());
    image.height = 2;
    const WorkingRgb gpu = grain_on_gpu(image, c.amount);
    expect_pass_matches_port(
        c.name, image, gpu,
        [&](uint32_t i) { return port::grain(both_rows[i], i % image.width, i / image.width, c.amount); }, c.least_move,
        0.0f);
  }
}

}  // namespace
}  // namespace engine::testing
