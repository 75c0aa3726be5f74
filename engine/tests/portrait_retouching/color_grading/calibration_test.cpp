#include "portrait_retouching/color_grading/calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "portrait_retouching/color_grading/color_pass_test_images.h"

namespace engine {
namespace {

using testing::uniform_working;

constexpr double kD65X = 0.31272662;
constexpr double kD65Y = 0.32902312;

// The xy chromaticity of the red primary after calibration: linear sRGB red carried through the matrix
// (moved back into linear sRGB) and into XYZ.
std::array<double, 2> calibrated_red_xy(const CalibrationValues& values) {
  const CalibrationMatrix m = calibration_matrix(values);
  const Matrix3f& to_prophoto = srgb_to_prophoto_matrix();
  const Matrix3f& to_srgb = prophoto_to_srgb_matrix();
  std::array<double, 3> pro{};
  for (size_t r = 0; r < 3; ++r) pro[r] = to_prophoto[r][0];
  std::array<double, 3> moved{};
  for (size_t r = 0; r < 3; ++r) moved[r] = m.matrix[r][0] * pro[0] + m.matrix[r][1] * pro[1] + m.matrix[r][2] * pro[2];
  std::array<double, 3> srgb{};
  for (size_t r = 0; r < 3; ++r) srgb[r] = to_srgb[r][0] * moved[0] + to_srgb[r][1] * moved[1] + to_srgb[r][2] * moved[2];
  // Standard linear sRGB to XYZ (D65).
  const double x = 0.4124564 * srgb[0] + 0.3575761 * srgb[1] + 0.1804375 * srgb[2];
  const double y = 0.2126729 * srgb[0] + 0.7151522 * srgb[1] + 0.0721750 * srgb[2];
  const double z = 0.0193339 * srgb[0] + 0.1191920 * srgb[1] + 0.9503041 * srgb[2];
  return {x / (x + y + z), y / (x + y + z)};
}

double polar_angle(const std::array<double, 2>& xy) { return std::atan2(xy[1] - kD65Y, xy[0] - kD65X); }
double polar_radius(const std::array<double, 2>& xy) { return std::hypot(xy[0] - kD65X, xy[1] - kD65Y); }

TEST(CalibrationMatrix, AllZeroIsTheIdentity) {
  const CalibrationMatrix m = calibration_matrix({});
  ASSERT_TRUE(m.present);
  for (size_t r = 0; r < 3; ++r) {
    for (size_t c = 0; c < 3; ++c) EXPECT_NEAR(m.matrix[r][c], r == c ? 1.0f : 0.0f, 1e-5f) << r << "," << c;
  }
}

TEST(CalibrationMatrix, RedHueTurnsThePrimaryAnEighthOfPi) {
  const std::array<double, 2> base = calibrated_red_xy({});
  const std::array<double, 2> turned = calibrated_red_xy({.red_hue = 1.0f});
  EXPECT_NEAR(polar_angle(turned) - polar_angle(base), std::numbers::pi / 8.0, 1e-4);
  EXPECT_NEAR(polar_radius(turned), polar_radius(base), 1e-5);
}

TEST(CalibrationMatrix, RedSaturationMinusOneHalvesTheDistance) {
  const std::array<double, 2> base = calibrated_red_xy({});
  const std::array<double, 2> faded = calibrated_red_xy({.red_sat = -1.0f});
  EXPECT_NEAR(polar_radius(faded), polar_radius(base) * 0.5, 1e-5);
  EXPECT_NEAR(polar_angle(faded), polar_angle(base), 1e-4);
}

TEST(CalibrationMatrix, CollapsedPrimariesGiveNoMatrixAndNoChange) {
  // Saturation -2 (outside the clamped range) shrinks every primary onto the white point.
  const CalibrationValues collapsed{.red_sat = -2.0f, .green_sat = -2.0f, .blue_sat = -2.0f};
  EXPECT_FALSE(calibration_matrix(collapsed).present);
  const WorkingRgb image = uniform_working(2, 2, {0.3f, 0.6f, 0.9f});
  EXPECT_EQ(apply_calibration(image, collapsed).data, image.data);
}

struct ShadowTintCase {
  const char* name;
  Rgb3f pixel;
  Rgb3f expected;
};

TEST(ApplyCalibration, ShadowTint) {
  const ShadowTintCase cases[] = {
      {"black gains magenta, green stays at 0", {0.0f, 0.0f, 0.0f}, {0.04f, 0.0f, 0.04f}},
      {"luminance 0.5 is untouched", {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}},
      {"bright pixels are untouched", {0.9f, 0.8f, 0.7f}, {0.9f, 0.8f, 0.7f}},
  };
  for (const ShadowTintCase& c : cases) {
    const WorkingRgb out = apply_calibration(uniform_working(1, 1, c.pixel), {.shadow_tint = 1.0f});
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(out.data[i], c.expected[i], 1e-5f) << c.name << " channel " << i;
  }
}

// A mid grey in linear sRGB after white balance.
Rgb3f balanced_grey_srgb(float t, float s) {
  const Rgb3f grey = srgb_pixel_to_working({0.5f, 0.5f, 0.5f});
  const Rgb3f out = white_balance_pixel(grey, t, s);
  const Matrix3f& m = prophoto_to_srgb_matrix();
  Rgb3f srgb{};
  for (size_t r = 0; r < 3; ++r) srgb[r] = m[r][0] * out[0] + m[r][1] * out[1] + m[r][2] * out[2];
  return srgb;
}

TEST(WhiteBalance, ZeroSlidersChangeNothing) {
  for (float r = 0.0f; r <= 1.0f; r += 0.125f) {
    for (float g = 0.0f; g <= 1.0f; g += 0.25f) {
      for (float b = 0.0f; b <= 1.0f; b += 0.25f) {
        const Rgb3f out = white_balance_polynomial(prepare_white_balance(0.0f, 0.0f), {r, g, b});
        EXPECT_EQ(out, (Rgb3f{r, g, b}));
        const Rgb3f pro = srgb_pixel_to_working({r, g, b});
        const Rgb3f back = white_balance_pixel(pro, 0.0f, 0.0f);
        for (size_t c = 0; c < 3; ++c) EXPECT_NEAR(back[c], pro[c], 1e-5f);
      }
    }
  }
}

// The polynomial written out as the nested loops of its monomial order: 1, then every product of one to
// five variables of (r, g, b, t, s) with non-decreasing indices.
Rgb3f polynomial_by_nested_loops(const std::array<float, 5>& v) {
  std::vector<float> f = {1.0f};
  for (int i = 0; i < 5; ++i) f.push_back(v[i]);
  for (int i = 0; i < 5; ++i)
    for (int j = i; j < 5; ++j) f.push_back(v[i] * v[j]);
  for (int i = 0; i < 5; ++i)
    for (int j = i; j < 5; ++j)
      for (int k = j; k < 5; ++k) f.push_back(v[i] * v[j] * v[k]);
  for (int i = 0; i < 5; ++i)
    for (int j = i; j < 5; ++j)
      for (int k = j; k < 5; ++k)
        for (int l = k; l < 5; ++l) f.push_back(v[i] * v[j] * v[k] * v[l]);
  for (int i = 0; i < 5; ++i)
    for (int j = i; j < 5; ++j)
      for (int k = j; k < 5; ++k)
        for (int l = k; l < 5; ++l)
          for (int m = l; m < 5; ++m) f.push_back(v[i] * v[j] * v[k] * v[l] * v[m]);
  Rgb3f out{};
  for (size_t c = 0; c < 3; ++c) {
    double sum = 0.0;
    for (size_t n = 0; n < f.size(); ++n) sum += double{white_balance_tables()[c][n]} * f[n];
    out[c] = static_cast<float>(sum);
  }
  return out;
}

TEST(WhiteBalance, PolynomialFollowsTheMonomialOrder) {
  const std::array<std::array<float, 5>, 4> inputs = {{
      {0.3f, 0.6f, 0.2f, 0.7f, -0.4f},
      {0.9f, 0.1f, 0.5f, -0.8f, 0.9f},
      {0.45f, 0.45f, 0.45f, 0.3f, 0.2f},
      {0.1f, 0.8f, 0.7f, -0.2f, -0.6f},
  }};
  for (const auto& v : inputs) {
    const Rgb3f expected = polynomial_by_nested_loops(v);
    const Rgb3f out = white_balance_polynomial(prepare_white_balance(v[3], v[4]), {v[0], v[1], v[2]});
    for (size_t c = 0; c < 3; ++c) EXPECT_NEAR(out[c], expected[c], 1e-5f) << v[3] << " " << v[4] << " channel " << c;
  }
}

TEST(WhiteBalance, BlackAndWhitePassUnchanged) {
  const Rgb3f white = srgb_pixel_to_working({1.0f, 1.0f, 1.0f});
  for (float t : {-1.0f, 1.0f}) {
    for (float s : {-1.0f, 1.0f}) {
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
    warmer = warm[0] / warm[2];
    cooler = cool[0] / cool[2];
  }
}

TEST(WhiteBalance, TintMovesGreenMonotonically) {
  float magenta = balanced_grey_srgb(0.0f, 0.0f)[1];
  float green = magenta;
  for (float s : {0.25f, 0.5f, 0.75f, 1.0f}) {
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
  EXPECT_EQ(white_balance_pixel(pixel, 3.0f, 0.0f), white_balance_pixel(pixel, 1.0f, 0.0f));
  EXPECT_EQ(white_balance_pixel(pixel, 0.0f, -3.0f), white_balance_pixel(pixel, 0.0f, -1.0f));
}

TEST(CalibrationPasses, EmptyAndThreads) {
  const WorkingRgb image = testing::varied_working(67, 41);
  testing::expect_empty_and_thread_count_free(
      [](const WorkingRgb& in) { return apply_white_balance(in, 0.7f, -0.4f); }, image);
  testing::expect_empty_and_thread_count_free(
      [](const WorkingRgb& in) {
        return apply_calibration(in, {.shadow_tint = 0.3f, .red_hue = -0.5f, .green_sat = 0.4f, .blue_hue = 0.2f});
      },
      image);
}

// The numbers of one `const float NAME[252] = float[252](...);` of the generated include.
std::vector<float> glsl_table(const std::string& text, const std::string& name) {
  const size_t at = text.find("const float " + name + "[252]");
  if (at == std::string::npos) return {};
  const size_t open = text.find("float[252](", at) + 11;
  const size_t close = text.find(')', open);
  std::vector<float> values;
  std::stringstream list(text.substr(open, close - open));
  for (std::string item; std::getline(list, item, ',');) values.push_back(std::stof(item));
  return values;
}

TEST(WhiteBalance, GpuIncludeHoldsTheTableNumbers) {
  std::ifstream file(VEXILO_WHITE_BALANCE_GLSL);
  ASSERT_TRUE(file) << VEXILO_WHITE_BALANCE_GLSL;
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const char* names[] = {"WB_R", "WB_G", "WB_B"};
  for (size_t c = 0; c < 3; ++c) {
    const std::vector<float> gpu = glsl_table(text, names[c]);
    const WhiteBalanceTable& cpu = white_balance_tables()[c];
    EXPECT_EQ(gpu, std::vector<float>(cpu.begin(), cpu.end())) << names[c];
  }
}

}  // namespace
}  // namespace engine
