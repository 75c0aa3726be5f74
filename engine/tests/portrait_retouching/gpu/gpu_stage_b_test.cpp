// The skin colour pass on the GPU: each step's conditions per pixel, the whole pass against a scalar port
// of its formula, both read-back routes, its refusals, and the measured difference from the CPU skin steps.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "gpu/gpu_recording.h"
#include "gpu/gpu_test_context.h"
#include "portrait_retouching/color_grading/white_balance_model.h"
#include "portrait_retouching/gpu/gpu_resident.h"
#include "portrait_retouching/gpu/shader_colour_port.h"
#include "portrait_retouching/shared/white_balance_adaptation.h"
#include "portrait_retouching/skin_adjustment/skin_brightness.h"
#include "portrait_retouching/skin_adjustment/skin_color_maps.h"
#include "portrait_retouching/skin_adjustment/skin_tone_unify_body.h"
#include "portrait_retouching/skin_adjustment/skin_whitening.h"

namespace engine::testing {
namespace {

using GpuStageB = GpuTest;
using Rgb = std::array<float, 3>;

// The shader's arithmetic on the host, in single precision.
namespace port {

// The input is clamped first, so a mask outside 0..1 cannot leave the curve: 0.25 gives 0.0625 ×
// 2.5 = 0.156, 0.5 stays 0.5.
float smooth_unit(float x) {
  const float t = std::min(std::max(x, 0.0f), 1.0f);
  return t * t * (3.0f - 2.0f * t);
}
// The remainder keeps the sign of x: trunc_mod(-0.5, 6) is -0.5, not 5.5, so rgb_to_hsv still has
// to bring a negative hue back by 360.
float trunc_mod(float x, float y) { return x - y * std::trunc(x / y); }
float luma(const Rgb& c) { return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]; }

// Gives the hue in degrees, then saturation and value. {0.8, 0.6, 0.5} has d = 0.3, so the hue is
// 60 × 0.1 / 0.3 = 20, the saturation 0.375 and the value 0.8. A grey, with d at most 1e-5, keeps
// hue 0.
Rgb rgb_to_hsv(const Rgb& c) {
  const float mx = std::max(c[0], std::max(c[1], c[2]));
  const float mn = std::min(c[0], std::min(c[1], c[2]));
  const float d = mx - mn;
  float h = 0.0f;
  if (d > 1e-5f) {
    // The channels are tested in order, so a tie goes to the earlier one: in {1, 0, 1} red wins
    // over blue and the hue is 60 × -1, which becomes 300 after the branches.
    if (std::abs(mx - c[0]) < 1e-5f) {
      h = 60.0f * trunc_mod((c[1] - c[2]) / d, 6.0f);
    } else if (std::abs(mx - c[1]) < 1e-5f) {
      h = 60.0f * ((c[2] - c[0]) / d + 2.0f);
    } else {
      h = 60.0f * ((c[0] - c[1]) / d + 4.0f);
    }
  }
  if (h < 0.0f) h += 360.0f;
  // Black has no value to divide by and takes saturation 0.
  return {h, mx > 1e-5f ? d / mx : 0.0f, mx};
}

// The inverse of rgb_to_hsv for hues in 0..360: {20, 0.375, 0.8} gives c = 0.3, x = 0.1 and m =
// 0.5, so {0.8, 0.6, 0.5}. The hue must be wrapped beforehand, because a negative one falls into
// the first sector with a negative x.
Rgb hsv_to_rgb(const Rgb& hsv) {
  const float c = hsv[2] * hsv[1];
  const float x = c * (1.0f - std::abs(trunc_mod(hsv[0] / 60.0f, 2.0f) - 1.0f));
  const float m = hsv[2] - c;
  Rgb rgb = hsv[0] < 60.0f    ? Rgb{c, x, 0}
            : hsv[0] < 120.0f ? Rgb{x, c, 0}
            : hsv[0] < 180.0f ? Rgb{0, c, x}
            : hsv[0] < 240.0f ? Rgb{0, x, c}
            : hsv[0] < 300.0f ? Rgb{x, 0, c}
                              : Rgb{c, 0, x};
  for (float& v : rgb) v += m;
  return rgb;
}

using shader_port::wb_adapt;

// Four steps in a fixed order, each working on the colour the one before left: brightening,
// whitening, unification towards the reference, then temperature and tint. The skin mask sm_raw
// drives the first two and the last, the body mask bm only unification. Only brightening uses the
// smoothed mask; whitening and white balance take the raw one.
Rgb stage_b(Rgb c, float sm_raw, float bm, const StageBValues& v, const std::optional<SkinUnifyParams>& u) {
  const float sm = smooth_unit(sm_raw);
  if (v.brightness_degree > 0 && sm > 0) {
    Rgb hsv = rgb_to_hsv(c);
    // The weight keeps shadows out: it is 0 up to V 0.2 and reaches 1 at V 1. V 0.8 gives 0.75 to
    // the power 1.5, about 0.65.
    const float bw = hsv[2] < 0.2f ? 0.0f : std::pow(std::min(std::max((hsv[2] - 0.2f) / 0.8f, 0.0f), 1.0f), 1.5f);
    // The lift takes a share of the distance to 1. With degree and mask at 1, V 0.8 rises by 0.2 ×
    // 0.65 × 1.2 to about 0.956. The factor 1.2 can carry a V close to 1 slightly past it, and
    // nothing clamps that here.
    hsv[2] += (1.0f - hsv[2]) * (v.brightness_degree * sm * bw * 1.2f);
    c = hsv_to_rgb(hsv);
  }
  if (v.whitening_degree > 0 && sm_raw > 0) {
    const float lum = luma(c);
    // The pieces meet at their ends, so neighbouring tones get no visible step: the weight is 0.4
    // at luma 0.2, 0.7 at 0.4, 0.9 at 0.6 and 1 at 1. Luma 0.5 gives 0.7 + 0.5 × 0.2 = 0.8.
    const float lw = lum < 0.2f   ? 0.2f + lum / 0.2f * 0.2f
                     : lum < 0.4f ? 0.4f + (lum - 0.2f) / 0.2f * 0.3f
                     : lum < 0.6f ? 0.7f + smooth_unit((lum - 0.4f) / 0.2f) * 0.2f
                                  : 0.9f + (lum - 0.6f) / 0.4f * 0.1f;
    // All channels close the same share of their distance to 1, so the colour also loses
    // saturation as it lightens.
    for (float& ch : c) ch += (1.0f - ch) * (sm_raw * lw * v.whitening_degree);
  }
  // The bound is inclusive here, while the white balance step below needs a mask strictly above
  // the same number.
  if (u && bm >= 0.0196f) {
    // The luma is scaled to 0..255 because the reference and median lumas are on that scale.
    const float y = luma(c) * 255.0f;
    if (y < u->reference_luma) {
      // The shortfall relative to the reference: y 75 against a reference of 150 gives 0.5. The
      // small addend keeps the division defined.
      const float norm = std::min(std::max(1.0f - y / (u->reference_luma + 1e-5f), 0.0f), 1.0f);
      const float lift = u->strength * std::pow(norm, u->gamma);
      // With a face reference the lift is a share of the remaining distance and cannot pass the
      // reference; without one it is a share of the reference itself and can. For y 75, reference
      // 150 and lift 0.4 the results are 75 + 0.4 × 75 = 105 and 75 + 0.4 × 150 = 135.
      float lifted = u->face_reference ? y + std::min(lift, 1.0f) * (u->reference_luma - y) : y + lift * u->reference_luma;
      lifted = std::min(std::max(lifted, 0.0f), 255.0f);
      // The green channel is read before the loop overwrites it; computed inside the loop, the
      // blend would change between channels.
      const float blend = c[1] * bm;
      // One ratio scales the three channels, which keeps hue and saturation unless a channel meets
      // the clamp at 1.
      for (float& ch : c) ch = std::min(std::max(ch * (lifted / (y + 1e-5f)), 0.0f), 1.0f) * blend + ch * (1.0f - blend);
    }
    // The luma is taken again after the lift, so a pixel that was too dark for the hue pull can
    // qualify once lifted.
    if (luma(c) * 255.0f >= 0.5f * u->median_luma) {
      Rgb hsv = rgb_to_hsv(c);
      // The difference is folded to the shorter way round the circle: from hue 10 to reference 350
      // it is 340, which becomes -20. Without the folding, close hues on either side of red would
      // fail the 30 degree limit.
      float delta = u->reference_hue - hsv[0];
      if (delta > 180.0f) {
        delta -= 360.0f;
      } else if (delta < -180.0f) {
        delta += 360.0f;
      }
      if (std::abs(delta) <= 30.0f) {
        // The share is held to 0..1, so the hue stops at the reference at the latest.
        float hue = hsv[0] + delta * std::min(std::max(u->degree * bm, 0.0f), 1.0f);
        if (hue < 0.0f) hue += 360.0f;
        if (hue >= 360.0f) hue -= 360.0f;
        hsv[0] = hue;
        c = hsv_to_rgb(hsv);
      }
    }
  }
  // Either slider is enough to run the step, and a magnitude of exactly 1e-5 counts as zero.
  if ((std::abs(v.temperature) > 1e-5f || std::abs(v.tint) > 1e-5f) && sm_raw > 0.0196f) {
    const Rgb w = wb_adapt(c, white_balance_adaptation_rows(v.temperature, v.tint));
    const float tm = std::min(std::max(sm_raw, 0.0f), 1.0f);
    for (std::size_t i = 0; i < 3; ++i) c[i] += (w[i] - c[i]) * tm;
  }
  // The only clamp that every pixel passes; the steps above may hand on values a little outside
  // 0..1.
  for (float& ch : c) ch = std::min(std::max(ch, 0.0f), 1.0f);
  return c;
}

}  // namespace port

// Encoded colours made into a working image; the pass sees them again after the working form's conversion.
WorkingRgb working_from_encoded(const std::vector<float>& encoded, uint32_t w, uint32_t h) {
  return *gpu_srgb01_to_working_rgb(encoded, w, h);
}

// The pass's encoded output, read back without the working-form conversion.
std::vector<float> run_encoded(const WorkingRgb& image, const FloatGrid& skin, const FloatGrid& body,
                               const StageBValues& values, const std::optional<SkinUnifyParams>& unify) {
  auto guard = lock_gpu_context("");
  EXPECT_TRUE(guard);
  const GpuComputeContext& context = ***guard;
  auto out = gpu_stage_b(context, image, skin, body, values, unify);
  EXPECT_TRUE(out) << (out ? "" : out.error());
  // An empty vector stands for a failed pass or read, so callers assert the size before they
  // index.
  if (!out) return {};
  auto values_back = gpu_read_back_f32(*context.device, out->buffer, out->byte_size, "test_read");
  EXPECT_TRUE(values_back);
  return values_back ? *values_back : std::vector<float>{};
}

// The grid's constructor takes the height first, this helper the width.
FloatGrid filled_mask(uint32_t w, uint32_t h, float value) {
  FloatGrid mask(h, w);
  std::fill(mask.values.begin(), mask.values.end(), value);
  return mask;
}

// The base record: tests copy it and change single fields by name, so a new value here shifts many
// of them.
constexpr SkinUnifyParams kBodyReference{150.0f, 0.8f, 1.4f, 20.0f, 150.0f, 0.7f, 0};

// The changes flag says whether the pixel has to move. Each case is also compared with the port,
// so the flag catches a condition that shader and port would both get wrong.
struct PixelCase {
  const char* name;
  Rgb colour;
  float skin;
  float body;
  StageBValues values;
  std::optional<SkinUnifyParams> unify;
  bool changes;
};

TEST_F(GpuStageB, EachStepRunsOnlyUnderItsConditions) {
  const Rgb skin_tone{0.8f, 0.6f, 0.5f};
  const Rgb dark{0.15f, 0.1f, 0.08f};
  SkinUnifyParams face_ref = kBodyReference;
  face_ref.face_reference = 1;
  // The skin tone has hue 20, which is 40 degrees from 60 and beyond the limit. Its luma of about
  // 165 is far above the reference of 10, so the lift stays off too and the pixel must not move.
  SkinUnifyParams far_hue = kBodyReference;
  far_hue.reference_hue = 60.0f;
  far_hue.reference_luma = 10.0f;
  // Half of the median 400 is 200, above the skin tone's luma of about 165, so the hue step is
  // skipped; the low reference again rules out the lift.
  SkinUnifyParams bright_median = kBodyReference;
  bright_median.reference_luma = 10.0f;
  bright_median.median_luma = 400.0f;
  const std::vector<PixelCase> cases = {
      {"a negative brightness never darkens", skin_tone, 1, 0, {-0.5f, 0, 0, 0}, std::nullopt, false},
      {"brightening skips V below 0.2", dark, 1, 0, {1, 0, 0, 0}, std::nullopt, false},
      {"brightening lifts skin", skin_tone, 1, 0, {1, 0, 0, 0}, std::nullopt, true},
      {"a skin mask of 0 skips brightening", skin_tone, 0, 0, {1, 0, 0, 0}, std::nullopt, false},
      {"a skin mask of 0 skips whitening", skin_tone, 0, 0, {0, 1, 0, 0}, std::nullopt, false},
      {"a skin mask of 0 skips temperature", skin_tone, 0, 0, {0, 0, 0.5f, 0}, std::nullopt, false},
      {"a skin mask of 0.0196 skips temperature", skin_tone, 0.0196f, 0, {0, 0, 0.5f, 0.3f}, std::nullopt, false},
      {"a skin mask of 0.0196 still whitens", skin_tone, 0.0196f, 0, {0, 1, 0, 0}, std::nullopt, true},
      {"tiny temperature and tint are skipped", skin_tone, 1, 0, {0, 0, 1e-5f, -1e-5f}, std::nullopt, false},
      {"temperature moves skin", skin_tone, 1, 0, {0, 0, 0.5f, 0}, std::nullopt, true},
      {"without a unify record the body mask is not used", skin_tone, 0, 1, {}, std::nullopt, false},
      {"a body mask below 0.0196 skips unification", dark, 0, 0.0195f, {}, kBodyReference, false},
      {"unification lifts a dark body pixel", dark, 0, 1, {}, kBodyReference, true},
      {"a hue 30 degrees or more away is not pulled", skin_tone, 0, 1, {}, far_hue, false},
      {"a pixel darker than half the median is not pulled", skin_tone, 0, 1, {}, bright_median, false},
      {"a face reference lifts too", dark, 0, 1, {}, face_ref, true},
  };
  for (const PixelCase& c : cases) {
    const WorkingRgb image = working_from_encoded({c.colour[0], c.colour[1], c.colour[2]}, 1, 1);
    // The input is taken back from the working image rather than from the case's colour, so the
    // rounding of that conversion does not count as movement.
    const std::vector<float> input = working_rgb_to_gpu_srgb01(image.data);
    const std::vector<float> out =
        run_encoded(image, filled_mask(1, 1, c.skin), filled_mask(1, 1, c.body), c.values, c.unify);
    ASSERT_EQ(out.size(), 3u) << c.name;
    float moved = 0.0f;
    for (std::size_t i = 0; i < 3; ++i) moved = std::max(moved, std::abs(out[i] - input[i]));
    if (c.changes) {
      // The weakest mask here still clears this bound: whitening at 0.0196 moves blue by 0.5 ×
      // 0.0196 × 0.91, about 0.009.
      EXPECT_GT(moved, 1e-3f) << c.name;
    } else {
      // Not an exact zero, because brightening a V below 0.2 adds nothing but still goes through
      // HSV and back.
      EXPECT_LE(moved, 1e-6f) << c.name;
    }
    const Rgb expected = port::stage_b({input[0], input[1], input[2]}, c.skin, c.body, c.values, c.unify);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(out[i], expected[i], 1e-4f) << c.name;
  }
}

// The skin mask is 0, so unification alone acts. The input luma is about 41 and the blend is its
// green, 0.15, so little of the lift gets through: a full lift to 90 would end near 41 + 0.15 ×
// 49, about 48.
TEST_F(GpuStageB, TheLightnessLiftStopsAtAFaceReferenceAndOvershootsWithoutOne) {
  const Rgb dark{0.2f, 0.15f, 0.12f};
  SkinUnifyParams strong = kBodyReference;
  strong.strength = 3.0f;
  strong.reference_luma = 90.0f;
  // Half of 1000 is above the largest luma, 255.
  strong.median_luma = 1000.0f;  // no hue pull
  for (uint8_t face_reference : {uint8_t{1}, uint8_t{0}}) {
    strong.face_reference = face_reference;
    const WorkingRgb image = working_from_encoded({dark[0], dark[1], dark[2]}, 1, 1);
    const std::vector<float> out = run_encoded(image, filled_mask(1, 1, 0), filled_mask(1, 1, 1), {}, strong);
    ASSERT_EQ(out.size(), 3u);
    // With the full blend (green × mask is below 1) the lifted luma is bounded by the target itself.
    const float y = port::luma({out[0], out[1], out[2]}) * 255.0f;
    if (face_reference) {
      EXPECT_LE(y, 90.0f + 1e-3f);
    } else {
      const std::vector<float> in = working_rgb_to_gpu_srgb01(image.data);
      // This holds the luma of the input, before any lift; the output has to exceed it by more
      // than 5 of 255.
      const float lifted = port::luma({in[0], in[1], in[2]}) * 255.0f;
      EXPECT_GT(y, lifted + 5.0f);
    }
  }
}

TEST_F(GpuStageB, AHuePullPastZeroIsWrappedIntoTheCircle) {
  // Hue 5° pulled in full towards 340°: the new hue is -20°, which must come back as 340°.
  const Rgb reddish = port::hsv_to_rgb({5.0f, 0.5f, 0.8f});
  SkinUnifyParams pull = kBodyReference;
  // A reference luma of 1 is below the pixel's, so there is no lift, and a median of 0 lets every
  // luma through to the hue pull.
  pull.reference_luma = 1.0f;
  pull.median_luma = 0.0f;
  pull.reference_hue = 340.0f;
  pull.degree = 1.0f;
  const WorkingRgb image = working_from_encoded({reddish[0], reddish[1], reddish[2]}, 1, 1);
  const std::vector<float> out = run_encoded(image, filled_mask(1, 1, 0), filled_mask(1, 1, 1), {}, pull);
  ASSERT_EQ(out.size(), 3u);
  const Rgb hsv = port::rgb_to_hsv({out[0], out[1], out[2]});
  // Left unwrapped, -20 would go through hsv_to_rgb as {0.8, 0.267, 0.4}, which reads back as hue
  // 345 and saturation 0.67, outside both tolerances.
  EXPECT_NEAR(hsv[0], 340.0f, 0.5f);
  EXPECT_NEAR(hsv[1], 0.5f, 0.01f);
  for (float v : out) EXPECT_GE(v, 0.0f);
}

// A face-like fixture: a warm oval of skin on a cool background, with soft skin and body masks.
struct SkinFixture {
  WorkingRgb image;
  FloatGrid skin;
  FloatGrid body;
};

SkinFixture skin_fixture(uint32_t w, uint32_t h) {
  // The fixed seed makes the fixture the same for every call with the same size.
  std::mt19937 rng(29);
  std::uniform_real_distribution<float> jitter(-0.08f, 0.08f);
  std::vector<float> encoded(std::size_t{w} * h * 3);
  SkinFixture f{{}, FloatGrid(h, w), FloatGrid(h, w)};
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      // The distance is 0 at the oval's centre and 1 on an ellipse with radii 0.3 of the width and
      // 0.4 of the height. The mask is full up to 0.5 and fades to 0 at 1.5.
      const float d = std::hypot((float(x) - w * 0.5f) / (w * 0.3f), (float(y) - h * 0.45f) / (h * 0.4f));
      const float inside = std::min(std::max(1.5f - d, 0.0f), 1.0f);
      const std::size_t i = std::size_t{y} * w + x;
      // Braced initialisers are evaluated left to right, so the draws reach the channels in a
      // fixed order.
      const Rgb skin{0.78f + jitter(rng), 0.56f + jitter(rng), 0.45f + jitter(rng)};
      const Rgb back{0.2f + 0.6f * float(x) / float(w), 0.35f + jitter(rng), 0.6f - 0.4f * float(y) / float(h)};
      for (std::size_t c = 0; c < 3; ++c)
        encoded[i * 3 + c] = std::min(std::max(inside * skin[c] + (1 - inside) * back[c], 0.0f), 1.0f);
      f.skin.values[i] = inside;
      // The body mask covers only the lower part and equals the skin mask there, so those pixels
      // take all four steps and the rest of the oval skips unification.
      f.body.values[i] = float(y) > h * 0.6f ? inside : 0.0f;
    }
  f.image = working_from_encoded(encoded, w, h);
  return f;
}

TEST_F(GpuStageB, TheWholePassMatchesItsPortOnTheFixture) {
  const SkinFixture f = skin_fixture(96, 80);
  const StageBValues values{0.6f, 0.15f, 0.4f, -0.3f};
  // The first round has no record, so the body mask plays no part; the second adds unification to
  // the same values.
  for (const std::optional<SkinUnifyParams>& unify : {std::optional<SkinUnifyParams>{}, std::optional(kBodyReference)}) {
    const std::vector<float> out = run_encoded(f.image, f.skin, f.body, values, unify);
    const std::vector<float> in = working_rgb_to_gpu_srgb01(f.image.data);
    ASSERT_EQ(out.size(), in.size());
    float worst = 0.0f;
    for (std::size_t i = 0; i < f.skin.values.size(); ++i) {
      const Rgb expected =
          port::stage_b({in[3 * i], in[3 * i + 1], in[3 * i + 2]}, f.skin.values[i], f.body.values[i], values, unify);
      for (std::size_t c = 0; c < 3; ++c) {
        worst = std::max(worst, std::abs(out[3 * i + c] - expected[c]));
        EXPECT_GE(out[3 * i + c], 0.0f);
        EXPECT_LE(out[3 * i + c], 1.0f);
      }
    }
    EXPECT_LE(worst, 1e-4f);
    std::cout << "[ deviation ] stage_b against its port" << (unify ? " with unification" : "") << ": " << worst << "\n";
  }
}

// A colour cube with the saturated primaries and mixes, where the encoding is steepest and the clamp bites.
std::vector<float> white_balance_colours() {
  // The cube gives 9 × 9 × 9 = 729 colours and the second group 3 × 2 × 4 = 24, together 753
  // pixels, which the test lays out as one row.
  std::vector<float> out;
  for (int r = 0; r <= 8; ++r)
    for (int g = 0; g <= 8; ++g)
      for (int b = 0; b <= 8; ++b)
        for (int v : {r, g, b}) out.push_back(static_cast<float>(v) / 8.0f);
  for (float low : {0.0f, 0.004f, 0.02f})
    for (float high : {0.35f, 1.0f})
      for (const Rgb& c : {Rgb{high, low, low}, Rgb{low, high, low}, Rgb{low, low, high}, Rgb{high, high, low}})
        out.insert(out.end(), c.begin(), c.end());
  return out;
}

TEST_F(GpuStageB, WhiteBalanceStaysWithinOneStepOfTheExactAdaptation) {
  const std::vector<float> colours = white_balance_colours();
  const uint32_t pixels = static_cast<uint32_t>(colours.size() / 3);
  const WorkingRgb image = working_from_encoded(colours, pixels, 1);
  const std::vector<float> in = working_rgb_to_gpu_srgb01(image.data);
  // The ends, nodes and points between nodes of the adaptation lattice.
  const float sliders[] = {-1.0f, -0.77f, -0.5f, -0.2083f, -0.01f, 0.0417f, 0.33f, 0.71f, 1.0f};
  double worst = 0.0;
  for (float t : sliders) {
    for (float s : sliders) {
      // A skin mask of 1 applies the adaptation in full, and zero degrees with no unify record
      // keep the other steps out.
      const std::vector<float> out = run_encoded(image, filled_mask(pixels, 1, 1.0f), filled_mask(pixels, 1, 0.0f),
                                                 {0.0f, 0.0f, t, s}, std::nullopt);
      ASSERT_EQ(out.size(), in.size());
      const ExactAdaptation adaptation = exact_white_balance_adaptation(t, s);
      for (uint32_t i = 0; i < pixels; ++i) {
        const Rgb3d exact = exact_white_balance_faded({in[3 * i], in[3 * i + 1], in[3 * i + 2]}, adaptation);
        for (std::size_t c = 0; c < 3; ++c)
          worst = std::max(worst, std::abs(double{out[3 * i + c]} - exact[c]) * 255.0);
      }
    }
  }
  EXPECT_LE(worst, 1.0) << "largest difference in 1/255 steps";
}

TEST_F(GpuStageB, BothReadBackRoutesGiveTheSameImage) {
  const SkinFixture f = skin_fixture(40, 30);
  const StageBValues values{0.5f, 0.1f, 0.2f, 0.1f};
  auto converted = gpu_stage_b_read_back(f.image, f.skin, f.body, values, kBodyReference);
  ASSERT_TRUE(converted) << converted.error();
  // Declared outside the block so that the result outlives the swapped context, which ends with
  // the block.
  std::expected<WorkingRgb, std::string> encoded_route;
  {
    SwappedGpuContext swapped(context_lacking(context(), "srgb01_to_prophoto"));
    encoded_route = gpu_stage_b_read_back(f.image, f.skin, f.body, values, kBodyReference);
  }
  ASSERT_TRUE(encoded_route) << encoded_route.error();
  float worst = 0.0f;
  for (std::size_t i = 0; i < converted->data.size(); ++i)
    worst = std::max(worst, std::abs(converted->data[i] - encoded_route->data[i]));
  // The conversion's sRGB decode runs on the GPU in one route and on the CPU in the other.
  EXPECT_LE(worst, 2e-4f);
  std::cout << "[ deviation ] stage_b read-back routes: " << worst << "\n";
}

TEST_F(GpuStageB, RefusesWhatItCannotBindOrRead) {
  const SkinFixture f = skin_fixture(20, 10);
  // Ten rows of 19 against an image 20 wide: one column short.
  const FloatGrid short_mask(10, 19);
  EXPECT_EQ(gpu_stage_b_read_back(f.image, short_mask, f.body, {0.5f, 0, 0, 0}, std::nullopt).error(),
            "stage_b 图像或遮罩尺寸不符");
  EXPECT_EQ(gpu_stage_b_read_back(f.image, f.skin, short_mask, {0.5f, 0, 0, 0}, kBodyReference).error(),
            "stage_b 图像或遮罩尺寸不符");
  // The same short body mask is accepted when there is no unify record, since it is then not
  // needed.
  EXPECT_TRUE(gpu_stage_b_read_back(f.image, f.skin, short_mask, {0.5f, 0, 0, 0}, std::nullopt));
  // The image takes 20 × 10 pixels of three 4-byte floats, 2400 bytes, and the limit is set one
  // byte lower.
  lower_storage_limit(20 * 10 * 12 - 1);
  EXPECT_EQ(gpu_stage_b_read_back(f.image, f.skin, f.body, {0.5f, 0, 0, 0}, std::nullopt).error(),
            "缓冲 2400 字节超过 GPU 上限 2399 字节");
  // The lowered limit is cleared first, so that the last refusal comes from the pipelines and not
  // from the size.
  set_gpu_test_seams({});
  SwappedGpuContext swapped(context_without_pipelines(context()));
  EXPECT_EQ(gpu_stage_b_read_back(f.image, f.skin, f.body, {0.5f, 0, 0, 0}, std::nullopt).error(), "stage_b 不可用");
}

TEST_F(GpuStageB, TheDifferenceFromTheCpuSkinStepsIsMeasured) {
  const SkinFixture f = skin_fixture(96, 80);
  const StageBValues values{0.6f, 0.15f, 0.4f, -0.3f};
  auto gpu = gpu_stage_b_read_back(f.image, f.skin, f.body, values, kBodyReference);
  ASSERT_TRUE(gpu) << gpu.error();
  // The CPU steps must run in the order of stage_b, as each works on the previous result.
  WorkingRgb cpu = brighten_skin(f.image, f.skin, values.brightness_degree);
  cpu = whiten_skin(cpu, f.skin, values.whitening_degree);
  cpu = apply_body_skin_tone(cpu, f.body, kBodyReference);
  cpu = par_map_working_rgb(cpu, f.skin, values.temperature, values.tint);
  float worst = 0.0f;
  double sum = 0.0;
  for (std::size_t i = 0; i < cpu.data.size(); ++i) {
    const float d = std::abs(gpu->data[i] - cpu.data[i]);
    worst = std::max(worst, d);
    sum += d;
  }
  std::cout << "[ deviation ] stage_b against the CPU skin steps (working values): largest " << worst << ", mean "
            << sum / double(cpu.data.size()) << "\n";
  // Only the mean is bounded; the largest difference is printed and not checked.
  EXPECT_LT(sum / double(cpu.data.size()), 0.05) << "the two paths do the same steps on the same masks";
}

}  // namespace
}  // namespace engine::testing
