// The working-colour conversion on the GPU, and the sRGB read-back route the chains take without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "gpu/gpu_recording.h"
#include "gpu/gpu_test_context.h"
#include "image/working_rgb.h"
#include "portrait_retouching/gpu/gpu_resident.h"

namespace engine::testing {
namespace {

using GpuWorkingColour = GpuTest;

// sRGB01 values through the conversion pass and read back, pixels of one row.
std::vector<float> convert_on_gpu(const std::vector<float>& srgb01) {
  auto guard = lock_gpu_context("srgb01_pp");
  EXPECT_TRUE(guard);
  if (!guard) return {};
  const GpuComputeContext& gpu = ***guard;
  const auto pixels = static_cast<uint32_t>(srgb01.size() / 3);
  const SharedGpuBuffer input = GpuBuffer::create(*gpu.device, srgb01.size() * 4, GpuBufferKind::resident_pixels);
  GpuRecording upload(*gpu.device);
  upload.upload(input, std::as_bytes(std::span(srgb01)));
  upload.submit();
  auto resident = gpu_srgb01_to_prophoto(gpu, input, pixels, 1);
  EXPECT_TRUE(resident);
  if (!resident) return {};
  auto image = gpu_read_resident(gpu, resident->current, uint64_t{pixels} * 12, pixels, 1);
  EXPECT_TRUE(image);
  return image ? image->data : std::vector<float>{};
}

TEST_F(GpuWorkingColour, BlackStaysBlackAndWhiteGivesTheMatrixRowSums) {
  const auto out = convert_on_gpu({0, 0, 0, 1, 1, 1});
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(out[1], 0.0f);
  EXPECT_EQ(out[2], 0.0f);
  EXPECT_NEAR(out[3], 1.0001501f, 1e-6f);
  EXPECT_NEAR(out[4], 0.9999453f, 1e-6f);
  EXPECT_NEAR(out[5], 0.9996647f, 1e-6f);
}

TEST_F(GpuWorkingColour, DecodesLinearlyUpToTheSwitchPoint) {
  // Grey pixels: the ProPhoto green channel is the decoded value times the green row sum.
  const std::array<float, 3> greys{0.04045f, std::nextafter(0.04045f, 1.0f), 0.5f};
  std::vector<float> input;
  for (float g : greys) input.insert(input.end(), {g, g, g});
  const auto out = convert_on_gpu(input);
  ASSERT_EQ(out.size(), 9u);
  constexpr float kGreenRowSum = 0.0983776f + 0.8734059f + 0.0281618f;
  EXPECT_NEAR(out[1], 0.04045f / 12.92f * kGreenRowSum, 1e-7f);
  EXPECT_NEAR(out[4], std::pow((greys[1] + 0.055f) / 1.055f, 2.4f) * kGreenRowSum, 1e-7f);
  EXPECT_NEAR(out[7], std::pow((0.5f + 0.055f) / 1.055f, 2.4f) * kGreenRowSum, 1e-6f);
}

// The shader's seven-decimal matrix, fixed by its row sums (white gives (1.0001501, 0.9999453, 0.9996647)).
constexpr float kTableRows[3][3] = {{0.5294214f, 0.3301808f, 0.1405479f},
                                    {0.0983776f, 0.8734059f, 0.0281618f},
                                    {0.0168759f, 0.1176417f, 0.8651471f}};

// The shader's constants: the sRGB curve and the table.
Rgb3f table_conversion(Rgb3f srgb) {
  Rgb3f linear;
  for (std::size_t c = 0; c < 3; ++c)
    linear[c] = srgb[c] <= 0.04045f ? srgb[c] / 12.92f : std::pow((srgb[c] + 0.055f) / 1.055f, 2.4f);
  Rgb3f out;
  for (std::size_t r = 0; r < 3; ++r)
    out[r] = kTableRows[r][0] * linear[0] + kTableRows[r][1] * linear[1] + kTableRows[r][2] * linear[2];
  return out;
}

constexpr float kShaderTolerance = 1e-5f;

// The engine's CPU matrix is computed at run time from the colour-space constants and maps white to white, so
// it cannot equal the table. For linear values in 0..1 a channel differs by at most the larger of the sums of
// the positive and of the negative entries of its row of (table − CPU matrix): the GPU must stay within that
// (about 1.8e-4, 5.8e-5 and 3.4e-4) plus the shader's own tolerance.
Rgb3f cpu_matrix_tolerance() {
  const Matrix3f& cpu = srgb_to_prophoto_matrix();
  Rgb3f tolerance;
  for (std::size_t r = 0; r < 3; ++r) {
    float above = 0, below = 0;
    for (std::size_t c = 0; c < 3; ++c) {
      const float difference = kTableRows[r][c] - cpu[r][c];
      (difference > 0 ? above : below) += std::abs(difference);
    }
    tolerance[r] = std::max(above, below) + kShaderTolerance;
  }
  return tolerance;
}

TEST_F(GpuWorkingColour, MatchesTheTableAndTheCpuConversion) {
  std::vector<float> input;
  for (int i = 0; i < 300; ++i) {
    const float v = static_cast<float>(i) / 299.0f;
    input.insert(input.end(), {v, 1.0f - v, static_cast<float>((i * 37) % 101) / 100.0f});
  }
  const auto out = convert_on_gpu(input);
  ASSERT_EQ(out.size(), input.size());
  const Rgb3f cpu_tolerance = cpu_matrix_tolerance();
  float cpu_deviation = 0;
  for (std::size_t p = 0; p < input.size() / 3; ++p) {
    const Rgb3f pixel{input[p * 3], input[p * 3 + 1], input[p * 3 + 2]};
    const Rgb3f table = table_conversion(pixel);
    const Rgb3f cpu = srgb_pixel_to_working(pixel);
    for (std::size_t c = 0; c < 3; ++c) {
      ASSERT_NEAR(out[p * 3 + c], table[c], kShaderTolerance) << p << " " << c;
      ASSERT_NEAR(out[p * 3 + c], cpu[c], cpu_tolerance[c]) << p << " " << c;
      cpu_deviation = std::max(cpu_deviation, std::abs(out[p * 3 + c] - cpu[c]));
    }
  }
  RecordProperty("cpu_conversion_max_deviation", std::to_string(cpu_deviation));
}

WorkingRgb colour_ramp(uint32_t width, uint32_t height) {
  WorkingRgb image{std::vector<float>(std::size_t{width} * height * 3), width, height};
  for (std::size_t i = 0; i < image.data.size(); ++i) image.data[i] = static_cast<float>((i * 29) % 113) / 112.0f;
  return image;
}

// Without the conversion pipeline the chain reads the sRGB form back and decodes it on the CPU.
TEST_F(GpuWorkingColour, TheSrgbRouteGivesTheSameImage) {
  const WorkingRgb image = colour_ramp(19, 17);
  buffer_pool_clear();
  auto converted = create_ping_pong_image(image);
  ASSERT_TRUE(converted);
  const auto with_pipeline = finish_ping_pong_image(std::move(*converted));
  ASSERT_TRUE(with_pipeline);
  fail_pipeline_build("srgb01_to_prophoto");
  auto without = build_gpu_context();
  ASSERT_TRUE(without);
  EXPECT_FALSE(without->has_slot("srgb01_pp"));
  EXPECT_TRUE(without->has_slot("flow_warp"));
  set_gpu_test_seams({});
  const SwappedGpuContext swapped(std::move(*without));
  auto decoded = create_ping_pong_image(image);
  ASSERT_TRUE(decoded);
  const auto through_srgb = finish_ping_pong_image(std::move(*decoded));
  ASSERT_TRUE(through_srgb);
  buffer_pool_clear();
  // The sRGB route decodes exactly what was uploaded on the CPU; the GPU route differs by the matrices.
  const auto expected = gpu_srgb01_to_working_rgb(working_rgb_to_gpu_srgb01(image.data), image.width, image.height);
  ASSERT_TRUE(expected);
  EXPECT_EQ(through_srgb->data, expected->data);
  ASSERT_EQ(with_pipeline->data.size(), expected->data.size());
  const Rgb3f cpu_tolerance = cpu_matrix_tolerance();
  for (std::size_t i = 0; i < expected->data.size(); ++i)
    ASSERT_NEAR(with_pipeline->data[i], expected->data[i], cpu_tolerance[i % 3]) << i;
}

}  // namespace
}  // namespace engine::testing
