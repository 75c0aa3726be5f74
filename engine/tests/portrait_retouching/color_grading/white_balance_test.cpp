/*
 * Checks the table-based white balance against the double-precision model, against the lattice
 * table itself, and by properties such as monotonic sliders, fixed black and white and clamped
 * ranges. The pixel function works on linear ProPhoto values, so inputs go through
 * srgb_pixel_to_working, and encoded_of brings results back before they are compared with the
 * model. The large sweep crosses slider pairs with colours, preparing the matrix once for a pair
 * and using it for the whole colour list.
 */
#include "portrait_retouching/color_grading/white_balance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "portrait_retouching/color_grading/color_pass_test_images.h"
#include "portrait_retouching/color_grading/white_balance_model.h"

namespace engine {
namespace {

using testing::Rgb3d;

// A mid grey in linear sRGB after white balance.
Rgb3f balanced_grey_srgb(float t, float s) {
  // The result is left linear, so a ratio between channels is a ratio of light and needs no
  // decoding.
  const Rgb3f grey = srgb_pixel_to_working({0.5f, 0.5f, 0.5f});
  const Rgb3f out = white_balance_pixel(grey, t, s);
  const Matrix3f& m = prophoto_to_srgb_matrix();
  Rgb3f srgb{};
  for (size_t r = 0; r < 3; ++r) srgb[r] = m[r][0] * out[0] + m[r][1] * out[1] + m[r][2] * out[2];
  return srgb;
}

// A linear ProPhoto pixel back to the sRGB-encoded colour that white balance reads and writes.
Rgb3f encoded_of(Rgb3f working) {
  const Matrix3f& m = prophoto_to_srgb_matrix();
  Rgb3f out{};
  for (size_t r = 0; r < 3; ++r) out[r] = srgb_encode(m[r][0] * working[0] + m[r][1] * working[1] + m[r][2] * working[2]);
  return out;
}

// Slider values that hit every lattice node and the midpoints between them, where the interpolation is
// furthest from its nodes, ends included.
std::vector<float> slider_sweep() {
  std::vector<float> out;
  // Even i falls on a node and odd i halfway to the next one; i = 0 gives -1 and i = kSteps gives
  // 1.
  constexpr int kSteps = 2 * (kWhiteBalanceGrid - 1);
  for (int i = 0; i <= kSteps; ++i) out.push_back(-1.0f + 2.0f * static_cast<float>(i) / kSteps);
  out.push_back(0.3141f);
  out.push_back(-0.0271f);
  return out;
}

// Every colour of a 9-level cube plus the saturated primaries and their mixes, where the encoding is
// steepest and the clamp bites.
std::vector<Rgb3f> colour_sweep() {
  // 9 * 9 * 9 = 729 cube colours and 3 * 2 * 4 = 24 near-primaries and mixes, 753 in total.
  std::vector<Rgb3f> out;
  for (int r = 0; r <= 8; ++r)
    for (int g = 0; g <= 8; ++g)
      for (int b = 0; b <= 8; ++b) out.push_back({r / 8.0f, g / 8.0f, b / 8.0f});
  for (float low : {0.0f, 0.004f, 0.02f})
    for (float high : {0.35f, 1.0f}) {
      out.push_back({high, low, low});
      out.push_back({low, high, low});
      out.push_back({low, low, high});
      out.push_back({high, high, low});
    }
  return out;
}

TEST(WhiteBalance, StaysWithinOneStepOfTheExactAdaptationOverTheWholeRange) {
  const std::vector<Rgb3f> colours = colour_sweep();
  std::vector<Rgb3f> working;
  for (const Rgb3f& c : colours) working.push_back(srgb_pixel_to_working(c));
  double worst = 0.0;
  std::string where;
  for (float t : slider_sweep()) {
    for (float s : slider_sweep()) {
      const PreparedWhiteBalance prepared = prepare_white_balance(t, s);
      const testing::ExactAdaptation adaptation = testing::exact_white_balance_adaptation(t, s);
      for (size_t i = 0; i < colours.size(); ++i) {
        const Rgb3f got = encoded_of(white_balance_pixel(prepared, working[i]));
        // The model takes the encoded colour itself, while the engine was given the same colour in
        // working space. Since got has been encoded again, both sides are sRGB code values and can
        // be subtracted.
        const Rgb3d exact = testing::exact_white_balance_faded({colours[i][0], colours[i][1], colours[i][2]}, adaptation);
        for (size_t c = 0; c < 3; ++c) {
          const double off = std::abs(got[c] - exact[c]) * 255.0;
          // Keeping just the largest difference and its place gives one message for the whole
          // sweep instead of one for each miss.
          if (off > worst) {
            worst = off;
            where = ::testing::PrintToString(colours[i]) + " t " + std::to_string(t) + " s " + std::to_string(s);
          }
        }
      }
    }
  }
  EXPECT_LE(worst, 1.0) << "largest difference in 1/255 steps at " << where;
}

TEST(WhiteBalance, ZeroSlidersChangeNothing) {
  const PreparedWhiteBalance neutral = prepare_white_balance(0.0f, 0.0f);
  // The matrix must be the identity exactly; the tolerances further down allow for float
  // arithmetic in the pixel path.
  for (size_t r = 0; r < 3; ++r)
    for (size_t c = 0; c < 3; ++c) EXPECT_EQ(neutral.adaptation[r][c], r == c ? 1.0f : 0.0f) << r << "," << c;
  // Steps of 0.125 and 0.25 are exact in binary, so the loops do reach 1.0 and cover 9 * 5 * 5 =
  // 225 colours.
  for (float r = 0.0f; r <= 1.0f; r += 0.125f) {
    for (float g = 0.0f; g <= 1.0f; g += 0.25f) {
      for (float b = 0.0f; b <= 1.0f; b += 0.25f) {
        const Rgb3f out = white_balance_adapted(neutral, {r, g, b});
        for (size_t c = 0; c < 3; ++c) EXPECT_NEAR(out[c], (Rgb3f{r, g, b})[c], 2e-6f);
        const Rgb3f pro = srgb_pixel_to_working({r, g, b});
        const Rgb3f back = white_balance_pixel(pro, 0.0f, 0.0f);
        for (size_t c = 0; c < 3; ++c) EXPECT_NEAR(back[c], pro[c], 1e-5f);
      }
    }
  }
}

// The matrix of a node, read from the table by its documented layout.
Matrix3f lattice_node(int t_index, int s_index) {
  Matrix3f out{};
  // Temperature is the outer index, tint the inner one, and the nine coefficients follow row by
  // row: node (3, 17) starts at (3 * kWhiteBalanceGrid + 17) * 9.
  const size_t at = static_cast<size_t>((t_index * kWhiteBalanceGrid + s_index) * 9);
  for (size_t e = 0; e < 9; ++e) out[e / 3][e % 3] = white_balance_table()[at + e];
  return out;
}

float node_value(int index) { return -1.0f + 2.0f * static_cast<float>(index) / (kWhiteBalanceGrid - 1); }

TEST(WhiteBalance, SlidersOnANodeTakeItsMatrixAndBetweenNodesTheirBlend) {
  struct Case {
    int t_index;
    int s_index;
  };
  // Unequal pairs such as (3, 17) and (20, 1) would show swapped axes, and the last node has no
  // neighbour above it to blend with.
  for (const Case& c : {Case{0, 0}, Case{3, 17}, Case{kWhiteBalanceGrid - 1, kWhiteBalanceGrid - 1}, Case{20, 1}}) {
    const Matrix3f got = prepare_white_balance(node_value(c.t_index), node_value(c.s_index)).adaptation;
    const Matrix3f node = lattice_node(c.t_index, c.s_index);
    for (size_t e = 0; e < 9; ++e) EXPECT_NEAR(got[e / 3][e % 3], node[e / 3][e % 3], 1e-6f) << c.t_index << "," << c.s_index;
  }
  // Halfway between four nodes: their mean.
  const float t = 0.5f * (node_value(5) + node_value(6));
  const float s = 0.5f * (node_value(9) + node_value(10));
  const Matrix3f got = prepare_white_balance(t, s).adaptation;
  for (size_t e = 0; e < 9; ++e) {
    // Both fractions are one half, so each of the four nodes weighs 0.5 * 0.5 = 0.25.
    const float mean = 0.25f * (lattice_node(5, 9)[e / 3][e % 3] + lattice_node(6, 9)[e / 3][e % 3] +
                                lattice_node(5, 10)[e / 3][e % 3] + lattice_node(6, 10)[e / 3][e % 3]);
    EXPECT_NEAR(got[e / 3][e % 3], mean, 1e-6f) << e;
  }
}

TEST(WhiteBalance, BlackAndWhitePassUnchanged) {
  const Rgb3f white = srgb_pixel_to_working({1.0f, 1.0f, 1.0f});
  for (float t : {-1.0f, 1.0f}) {
    for (float s : {-1.0f, 1.0f}) {
      // Luma 0 and 1 are where the fade removes the shift, even at the slider ends. Black is
      // compared exactly; white goes through colour conversions and gets a small tolerance.
      EXPECT_EQ(white_balance_pixel({0.0f, 0.0f, 0.0f}, t, s), (Rgb3f{0.0f, 0.0f, 0.0f}));
      const Rgb3f out = white_balance_pixel(white, t, s);
      for (size_t c = 0; c < 3; ++c) EXPECT_NEAR(out[c], white[c], 1e-5f) << t << " " << s;
    }
  }
}

TEST(WhiteBalance, TemperatureMovesRedOverBlueMonotonically) {
  const Rgb3f neutral = balanced_grey_srgb(0.0f, 0.0f);
  float warmer = neutral[0] / neutral[2];
  float cooler = warmer;
  for (float t : {0.25f, 0.5f, 0.75f, 1.0f}) {
    const Rgb3f warm = balanced_grey_srgb(t, 0.0f);
    const Rgb3f cool = balanced_grey_srgb(-t, 0.0f);
    EXPECT_GT(warm[0] / warm[2], warmer) << t;
    EXPECT_LT(cool[0] / cool[2], cooler) << t;
    // Each step is compared with the one before it, not with neutral, so a slider that flattens
    // out or turns back fails.
    warmer = warm[0] / warm[2];
    cooler = cool[0] / cool[2];
  }
}

TEST(WhiteBalance, TintMovesGreenMonotonically) {
  float magenta = balanced_grey_srgb(0.0f, 0.0f)[1];
  float green = magenta;
  for (float s : {0.25f, 0.5f, 0.75f, 1.0f}) {
    // Positive tint takes green away and negative tint adds it, the same direction as in the
    // model.
    const float down = balanced_grey_srgb(0.0f, s)[1];
    const float up = balanced_grey_srgb(0.0f, -s)[1];
    EXPECT_LT(down, magenta) << s;
    EXPECT_GT(up, green) << s;
    magenta = down;
    green = up;
  }
}

TEST(WhiteBalance, SlidersBeyondOneActAsOne) {
  const Rgb3f pixel = srgb_pixel_to_working({0.6f, 0.4f, 0.3f});
  // Equality is exact here, so a value of 3 has to end up as precisely the same slider position as
  // 1.
  EXPECT_EQ(white_balance_pixel(pixel, 3.0f, 0.0f), white_balance_pixel(pixel, 1.0f, 0.0f));
  EXPECT_EQ(white_balance_pixel(pixel, 0.0f, -3.0f), white_balance_pixel(pixel, 0.0f, -1.0f));
}

TEST(WhiteBalance, EmptyAndThreads) {
  // Both sliders are off zero, so the pass has a real shift to apply.
  testing::expect_empty_and_thread_count_free(
      [](const WorkingRgb& in) { return apply_white_balance(in, 0.7f, -0.4f); }, testing::varied_working(67, 41));
}

}  // namespace
}  // namespace engine
