// The flow warp on the GPU, one-shot and resident: the shader's sampling against a float port of it and
// against the CPU's 8-bit warps, the ROI copy, the size checks and the arguments it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>

#include <fmt/format.h>

#include "gpu/buffer_pool.h"
#include "gpu/gpu_recording.h"
#include "gpu/gpu_test_context.h"
#include "portrait_retouching/gpu/gpu_resident.h"
#include "portrait_retouching/gpu/retouch_gpu_operations.h"
#include "portrait_retouching/orchestration/flow_warp.h"

namespace engine::testing {
namespace {

// The origin is signed so that a test can pass a region starting above the image.
struct WarpRoi {
  int32_t x;
  int32_t y;
  uint32_t width;
  uint32_t height;
};

// The shader's arithmetic on the host, in single precision.
std::vector<float> port_flow_warp(const std::vector<float>& in, uint32_t w, uint32_t h, const std::vector<float>& flow,
                                  const WarpRoi& roi) {
  // Starting from a copy leaves the pixels outside the region as they were. The samples are read
  // from the input and not from this copy, so pixels already written cannot feed later ones.
  std::vector<float> out = in;
  for (uint32_t y = uint32_t(roi.y); y < uint32_t(roi.y) + roi.height; ++y) {
    for (uint32_t x = uint32_t(roi.x); x < uint32_t(roi.x) + roi.width; ++x) {
      // The flow is indexed from the region's corner, two floats a pixel. With a region at (5, 3)
      // and 24 wide, pixel (6, 4) reads from (1 * 24 + 1) * 2 = 50.
      const std::size_t f = (std::size_t(y - roi.y) * roi.width + (x - roi.x)) * 2;
      // The sample position is clamped before it is split into cell and fraction, so a large
      // displacement lands on the edge pixel and the conversion to unsigned never sees a negative
      // number.
      const float sx = std::min(std::max(float(x) + flow[f], 0.0f), float(w - 1));
      const float sy = std::min(std::max(float(y) + flow[f + 1], 0.0f), float(h - 1));
      const auto x0 = uint32_t(std::floor(sx));
      const auto y0 = uint32_t(std::floor(sy));
      // On the last column x0 + 1 would leave the row. The fraction is 0 there, so repeating the
      // column does not change the result.
      const uint32_t x1 = std::min(x0 + 1, w - 1);
      const uint32_t y1 = std::min(y0 + 1, h - 1);
      const float fx = sx - float(x0);
      const float fy = sy - float(y0);
      auto tap = [&](uint32_t tx, uint32_t ty, uint32_t c) { return in[(std::size_t(ty) * w + tx) * 3 + c] * 255.0f; };
      for (uint32_t c = 0; c < 3; ++c) {
        // The four weights add up to 1. Fractions of 0.25 across and 0.5 down give 0.375, 0.125,
        // 0.375 and 0.125.
        const float v = tap(x0, y0, c) * (1 - fx) * (1 - fy) + tap(x1, y0, c) * fx * (1 - fy) +
                        tap(x0, y1, c) * (1 - fx) * fy + tap(x1, y1, c) * fx * fy;
        // Pixels inside the region are clamped to 0..1, unlike those copied from outside it.
        out[(std::size_t(y) * w + x) * 3 + c] = std::min(std::max(v, 0.0f), 255.0f) / 255.0f;
      }
    }
  }
  return out;
}

// sRGB01 values (any range) uploaded into a ping-pong pair of fresh buffers, current A.
PingPongImage resident_image(const std::vector<float>& srgb01, uint32_t w, uint32_t h) {
  auto guard = lock_gpu_context("flow_warp");
  EXPECT_TRUE(guard);
  GpuDevice& device = *(**guard)->device;
  PingPongImage image;
  image.width = w;
  image.height = h;
  image.pixel_count = w * h;
  // Twelve bytes a pixel, three floats. B gets no upload, because the first warp reads A and
  // writes B.
  image.buffer_a = GpuBuffer::create(device, uint64_t{w} * h * 12, GpuBufferKind::resident_pixels);
  image.buffer_b = GpuBuffer::create(device, uint64_t{w} * h * 12, GpuBufferKind::resident_pixels);
  GpuRecording upload(device);
  upload.upload(image.buffer_a, std::as_bytes(std::span(srgb01)));
  upload.submit();
  return image;
}

// Reads whichever buffer the last warp made current, so callers need not know how many warps have
// run. A failed read is recorded as a test failure and gives an empty vector.
std::vector<float> read_current(const PingPongImage& image) {
  auto guard = lock_gpu_context("");
  EXPECT_TRUE(guard);
  auto values = gpu_read_back_f32(*(**guard)->device, image.current(), uint64_t{image.pixel_count} * 12, "test_read");
  EXPECT_TRUE(values);
  return values ? *values : std::vector<float>{};
}

// Pixel values k / 255, so that the CPU's 8-bit warps see exactly the GPU's input.
std::vector<float> byte_valued_pixels(uint32_t w, uint32_t h) {
  std::vector<float> values(std::size_t{w} * h * 3);
  // Neighbouring values jump, so a sample taken one pixel off is noticed: index 7 gives (371 + 11)
  // % 256 = 126.
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = float((i * 53 + (i / 7) * 11) % 256) / 255.0f;
  return values;
}

// Rounding recovers the exact byte from k / 255. The values must lie within 0..1, since the
// conversion to a byte does not clamp.
Rgb8Image as_bytes_image(const std::vector<float>& values, uint32_t w, uint32_t h) {
  Rgb8Image image{w, h, std::vector<uint8_t>(values.size())};
  for (std::size_t i = 0; i < values.size(); ++i) image.pixels[i] = uint8_t(std::lround(values[i] * 255.0f));
  return image;
}

// A smooth swirl of up to `strength` pixels over the region, with some displacements leaving the image.
std::vector<float> swirl_flow(uint32_t w, uint32_t h, float strength) {
  std::vector<float> flow(std::size_t{w} * h * 2);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const std::size_t f = (std::size_t(y) * w + x) * 2;
      // The x shift varies by row and the y shift by column. The constant offsets keep the two
      // apart and make the shifts fractional: at the first pixel a strength of 6.5 gives 0.25 and
      // 6.1.
      flow[f] = strength * std::sin(float(y) * 0.37f) + 0.25f;
      flow[f + 1] = strength * std::cos(float(x) * 0.23f) - 0.4f;
    }
  return flow;
}

WorkingRgb working_image(uint32_t w, uint32_t h) {
  WorkingRgb image{std::vector<float>(std::size_t{w} * h * 3), w, h};
  // Values run over the steps of 1/96 from 0 to 1, for example 124 % 97 = 27 at index 4, or
  // 0.28125. A width of 0 gives an empty image, which the refusal test uses.
  for (std::size_t i = 0; i < image.data.size(); ++i) image.data[i] = float((i * 31) % 97) / 96.0f;
  return image;
}

// Compares the common length only, so a test that depends on the sizes has to check them itself.
float max_difference(const std::vector<float>& a, const std::vector<float>& b) {
  float worst = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

using GpuFlowWarp = GpuTest;

// 37 × 29 pixels: 1073 invocations over five workgroups, the last one partly empty.
constexpr uint32_t kW = 37;
constexpr uint32_t kH = 29;

TEST_F(GpuFlowWarp, MatchesTheShadersFloatPort) {
  const std::vector<float> input = byte_valued_pixels(kW, kH);
  // The region sits close enough to the left, top and bottom edges that a swirl of 6.5 pixels
  // takes some samples outside the image.
  const WarpRoi roi{5, 3, 24, 21};
  const std::vector<float> flow = swirl_flow(roi.width, roi.height, 6.5f);
  PingPongImage image = resident_image(input, kW, kH);
  ASSERT_TRUE(gpu_flow_warp_resident(image, flow, roi.x, roi.y, roi.width, roi.height));
  // The whole image is compared, so the pixels around the region must also match the port's copy
  // of the input.
  EXPECT_LE(max_difference(read_current(image), port_flow_warp(input, kW, kH, flow, roi)), 1e-5f);
}

// Device memory the host cannot map, as on a discrete GPU: every upload goes through a copy recorded ahead
// of the pass, and the results stay the same.
TEST_F(GpuFlowWarp, StagedUploadsGiveTheSameResults) {
  const std::vector<float> input = byte_valued_pixels(kW, kH);
  const WarpRoi roi{5, 3, 24, 21};
  const std::vector<float> flow = swirl_flow(roi.width, roi.height, 6.5f);
  const WorkingRgb image = working_image(kW, kH);
  const DenseFlow dense{swirl_flow(kW, kH, 2.0f), kW, kH};
  // The reference results have to be taken before stage_every_upload, which changes how later
  // uploads in this test travel.
  const auto mapped_one_shot = gpu_flow_warp(image, flow, roi.x, roi.y, roi.width, roi.height);
  const auto mapped_chain = gpu_warp_chain(image, nullptr, &dense, &dense);
  stage_every_upload();
  PingPongImage resident = resident_image(input, kW, kH);
  // Confirms that the switch took effect; with buffers the host can map, the rest would repeat the
  // ordinary path.
  ASSERT_FALSE(resident.buffer_a->host_visible());
  ASSERT_TRUE(gpu_flow_warp_resident(resident, flow, roi.x, roi.y, roi.width, roi.height));
  EXPECT_LE(max_difference(read_current(resident), port_flow_warp(input, kW, kH, flow, roi)), 1e-5f);
  const auto staged_one_shot = gpu_flow_warp(image, flow, roi.x, roi.y, roi.width, roi.height);
  ASSERT_TRUE(mapped_one_shot && staged_one_shot);
  // Only the route of the upload differs between the two runs, so the values must be identical and
  // not just close.
  EXPECT_EQ(staged_one_shot->data, mapped_one_shot->data);
  // Emptied before the staged chain so that it cannot pick up buffers pooled by the mapped run,
  // and again afterwards so that staged buffers do not stay behind in the pool.
  buffer_pool_clear();
  const auto staged_chain = gpu_warp_chain(image, nullptr, &dense, &dense);
  buffer_pool_clear();
  ASSERT_TRUE(mapped_chain && staged_chain);
  EXPECT_EQ(staged_chain->data, mapped_chain->data);
}

TEST_F(GpuFlowWarp, ZeroFlowKeepsTheImageAndClampsInsideTheRoi) {
  std::vector<float> input = byte_valued_pixels(kW, kH);
  // One value above 1 and one below 0, in the first and last pixel, show the clamp at both ends
  // while the zero flow leaves the rest unchanged.
  input[0] = 1.5f;
  input[(std::size_t(kH - 1) * kW + kW - 1) * 3 + 2] = -0.25f;
  PingPongImage image = resident_image(input, kW, kH);
  ASSERT_TRUE(gpu_flow_warp_resident(image, std::vector<float>(std::size_t{kW} * kH * 2, 0.0f), 0, 0, kW, kH));
  const auto out = read_current(image);
  std::vector<float> expected = input;
  for (float& v : expected) v = std::min(std::max(v, 0.0f), 1.0f);
  EXPECT_LE(max_difference(out, expected), 1e-6f);
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_EQ(out.back(), 0.0f);
}

TEST_F(GpuFlowWarp, PixelsOutsideTheRoiAreCopiedBitForBit) {
  std::vector<float> input = byte_valued_pixels(kW, kH);
  // Values far outside 0..1 would be changed by the clamp, and 1e30 by nearly any arithmetic, so
  // they survive only a plain copy.
  input[0] = 3.75f;
  input[4] = -1.125f;
  input[input.size() - 1] = 1e30f;
  const WarpRoi roi{10, 8, 9, 7};
  PingPongImage image = resident_image(input, kW, kH);
  ASSERT_TRUE(
      gpu_flow_warp_resident(image, swirl_flow(roi.width, roi.height, 3.0f), roi.x, roi.y, roi.width, roi.height));
  const auto out = read_current(image);
  ASSERT_EQ(out.size(), input.size());
  for (uint32_t y = 0; y < kH; ++y)
    for (uint32_t x = 0; x < kW; ++x) {
      // The region {10, 8, 9, 7} covers columns 10 to 18 and rows 8 to 14.
      const bool inside = x >= 10 && x < 19 && y >= 8 && y < 15;
      for (uint32_t c = 0; !inside && c < 3; ++c) {
        const std::size_t i = (std::size_t(y) * kW + x) * 3 + c;
        // Comparing the bit patterns is stricter than comparing floats, which would accept -0 for
        // 0.
        ASSERT_EQ(std::bit_cast<uint32_t>(out[i]), std::bit_cast<uint32_t>(input[i])) << x << "," << y;
      }
    }
}

TEST_F(GpuFlowWarp, DisplacementsOutsideTheImageSampleTheEdge) {
  const std::vector<float> input = byte_valued_pixels(kW, kH);
  std::vector<float> flow(std::size_t{kW} * kH * 2);
  for (std::size_t i = 0; i < flow.size(); i += 2) {
    // The shifts exceed the image size in opposite directions, so x clamps to 0 and y to the last
    // row for every pixel, and the whole output takes the colour of one corner.
    flow[i] = -1000.0f;
    flow[i + 1] = 2000.0f;
  }
  PingPongImage image = resident_image(input, kW, kH);
  ASSERT_TRUE(gpu_flow_warp_resident(image, flow, 0, 0, kW, kH));
  const auto out = read_current(image);
  const std::size_t corner = std::size_t(kH - 1) * kW * 3;  // bottom-left pixel
  for (std::size_t p = 0; p < std::size_t{kW} * kH; ++p)
    for (std::size_t c = 0; c < 3; ++c) ASSERT_NEAR(out[p * 3 + c], input[corner + c], 1e-6f) << p;
}

TEST_F(GpuFlowWarp, ThreeResidentWarpsEndInBEachReadingThePreviousOne) {
  const std::vector<float> input = byte_valued_pixels(kW, kH);
  std::vector<float> shift(std::size_t{kW} * kH * 2, 0.0f);
  // A positive x displacement reads from the right neighbour, so the picture moves one pixel to
  // the left with each warp.
  for (std::size_t i = 0; i < shift.size(); i += 2) shift[i] = 1.0f;
  PingPongImage image = resident_image(input, kW, kH);
  // The image starts in A and every warp writes the other buffer, so the current one goes B, A, B.
  const std::array<bool, 3> current_after{false, true, false};
  for (bool expected_a : current_after) {
    ASSERT_TRUE(gpu_flow_warp_resident(image, shift, 0, 0, kW, kH));
    EXPECT_EQ(image.current_is_a, expected_a);
  }
  const auto out = read_current(image);
  // Three warps add up to a shift of 3, with columns near the right edge held at the last one. A
  // warp that read a stale buffer would give a smaller shift. Whole-pixel shifts need no blending,
  // hence the tight tolerance.
  for (uint32_t y = 0; y < kH; ++y)
    for (uint32_t x = 0; x < kW; ++x)
      for (uint32_t c = 0; c < 3; ++c)
        ASSERT_NEAR(out[(std::size_t(y) * kW + x) * 3 + c],
                    input[(std::size_t(y) * kW + std::min(x + 3, kW - 1)) * 3 + c], 1e-6f);
}

TEST_F(GpuFlowWarp, AFailedResidentSizeCheckLeavesTheCurrentBuffer) {
  PingPongImage image = resident_image(byte_valued_pixels(kW, kH), kW, kH);
  const std::vector<float> flow(std::size_t{kW} * kH * 2, 0.0f);
  // One byte less than the pixel buffer of 37 * 29 * 12 = 12876 bytes.
  lower_storage_limit(uint64_t{kW} * kH * 12 - 1);
  EXPECT_EQ(gpu_flow_warp_resident(image, flow, 0, 0, kW, kH),
            std::unexpected(std::string("flow_warp 缓冲超过 GPU 限制")));
  // The swap must not happen when the warp is refused, or the current buffer would be one that was
  // never written. The same image then warps normally once the limit admits it.
  EXPECT_TRUE(image.current_is_a);
  lower_storage_limit(uint64_t{kW} * kH * 12);
  EXPECT_TRUE(gpu_flow_warp_resident(image, flow, 0, 0, kW, kH));
  EXPECT_FALSE(image.current_is_a);
}

TEST_F(GpuFlowWarp, TheOneShotSizeCheckPassesAtTheLimitAndFailsOneByteAbove) {
  const WorkingRgb image = working_image(kW, kH);
  const std::vector<float> flow(std::size_t{kW} * kH * 2, 0.0f);
  const uint64_t pixel_bytes = uint64_t{kW} * kH * 12;
  // The pixels need 12 bytes each and the flow 8, so the pixel buffer is the one that meets the
  // limit first.
  lower_storage_limit(pixel_bytes);
  EXPECT_TRUE(gpu_flow_warp(image, flow, 0, 0, kW, kH));
  lower_storage_limit(pixel_bytes - 1);
  // The message gives both sizes and the limit, here 12876, 8584 and 12875 bytes.
  EXPECT_EQ(gpu_flow_warp(image, flow, 0, 0, kW, kH),
            std::unexpected(fmt::format("像素与 flow 超过 GPU 限制 (pixels={}B, flow={}B, limit={}B)", pixel_bytes,
                                        uint64_t{kW} * kH * 8, pixel_bytes - 1)));
}

TEST_F(GpuFlowWarp, TheOneShotFormWithZeroFlowGivesTheImageBack) {
  const WorkingRgb image = working_image(kW, kH);
  const auto out = gpu_flow_warp(image, std::vector<float>(std::size_t{kW} * kH * 2, 0.0f), 0, 0, kW, kH);
  ASSERT_TRUE(out);
  // The one-shot form converts to sRGB and back around the warp. The expected image makes the same
  // round trip, so conversion rounding does not count as a warp error.
  const auto round_trip = gpu_srgb01_to_working_rgb(working_rgb_to_gpu_srgb01(image.data), kW, kH);
  ASSERT_TRUE(round_trip);
  EXPECT_EQ(out->width, kW);
  EXPECT_EQ(out->height, kH);
  EXPECT_LE(max_difference(out->data, round_trip->data), 1e-5f);
}

// flow_values counts floats, two for each region pixel in a valid call. The expected message is
// compared in full, numbers included.
struct RefusedWarp {
  const char* name;
  uint32_t width;
  uint32_t height;
  WarpRoi roi;
  std::size_t flow_values;
  const char* error;
};

TEST_F(GpuFlowWarp, RefusesWhatTheShaderCouldNotReadSafely) {
  // Each row breaks one rule and keeps the others: the two misplaced regions come with a flow of
  // the right length, 4 and 2 values, so the bounds check is what refuses them. The short flow has
  // 94 values where 8x6 needs 96.
  const std::array<RefusedWarp, 5> cases{{
      {"short flow", 8, 6, {0, 0, 8, 6}, 8 * 6 * 2 - 2, "flow_warp flow 长度不符 (flow=94, ROI 8x6)"},
      {"long flow", 8, 6, {1, 1, 2, 2}, 10, "flow_warp flow 长度不符 (flow=10, ROI 2x2)"},
      {"roi past the right edge", 8, 6, {7, 0, 2, 1}, 4, "flow_warp ROI 超出图像 (2x1@(7,0), 图像 8x6)"},
      {"roi above the image", 8, 6, {0, -1, 1, 1}, 2, "flow_warp ROI 超出图像 (1x1@(0,-1), 图像 8x6)"},
      {"empty image", 0, 6, {0, 0, 0, 0}, 0, "flow_warp 图像为空"},
  }};
  for (const RefusedWarp& c : cases) {
    const WorkingRgb image = working_image(c.width, c.height);
    const std::vector<float> flow(c.flow_values, 0.0f);
    EXPECT_EQ(gpu_flow_warp(image, flow, c.roi.x, c.roi.y, c.roi.width, c.roi.height),
              std::unexpected(std::string(c.error)))
        << c.name;
    // An image without pixels has no resident buffers to create, so only the one-shot form is
    // tried.
    if (c.width == 0) continue;
    PingPongImage resident = resident_image(byte_valued_pixels(c.width, c.height), c.width, c.height);
    // Both forms must refuse with the same text.
    EXPECT_EQ(gpu_flow_warp_resident(resident, flow, c.roi.x, c.roi.y, c.roi.width, c.roi.height),
              std::unexpected(std::string(c.error)))
        << c.name;
    // A refused warp leaves the image in its first buffer.
    EXPECT_TRUE(resident.current_is_a) << c.name;
  }
  EXPECT_EQ(create_ping_pong_image(WorkingRgb{}), std::unexpected(std::string("flow_warp 图像为空")));
  // One value short of 8 * 6 * 3 = 144. The flow passed with it below has the right length, so the
  // image data is what gets reported.
  const WorkingRgb short_data{std::vector<float>(8 * 6 * 3 - 1), 8, 6};
  EXPECT_EQ(create_ping_pong_image(short_data), std::unexpected(std::string("flow_warp 图像数据长度不符")));
  EXPECT_EQ(gpu_flow_warp(short_data, std::vector<float>(8 * 6 * 2), 0, 0, 8, 6),
            std::unexpected(std::string("flow_warp 图像数据长度不符")));
}

// One step of an 8-bit value plus a little float error, about 0.0049, because the CPU result is
// rounded to bytes and the GPU result is not.
constexpr float kByteTolerance = 1.0f / 255.0f + 1e-3f;

TEST_F(GpuFlowWarp, ADenseFlowMatchesTheCpuByteWarp) {
  const std::vector<float> input = byte_valued_pixels(kW, kH);
  const DenseFlow flow{swirl_flow(kW, kH, 4.0f), kW, kH};
  PingPongImage image = resident_image(input, kW, kH);
  ASSERT_TRUE(gpu_flow_warp_resident(image, flow.values, 0, 0, kW, kH));
  const auto gpu = read_current(image);
  const Rgb8Image source = as_bytes_image(input, kW, kH);
  std::vector<uint8_t> cpu(input.size());
  // Each call fills one output row of 37 * 3 = 111 bytes and reads from the separate source image,
  // so the order of the rows does not matter.
  for (uint32_t y = 0; y < kH; ++y)
    flow_warp_row(source, flow, y, std::span(cpu).subspan(std::size_t(y) * kW * 3, std::size_t{kW} * 3));
  for (std::size_t i = 0; i < cpu.size(); ++i) ASSERT_NEAR(gpu[i], float(cpu[i]) / 255.0f, kByteTolerance) << i;
}

// The waves are counted from the region's own corner, so moving the origin moves the pattern with
// it. A negative strength reverses both components.
DisplacementField region_field(int32_t x0, int32_t y0, std::size_t w, std::size_t h, float strength) {
  DisplacementField field{std::vector<float>(w * h), std::vector<float>(w * h), w, h, x0, y0};
  for (std::size_t j = 0; j < h; ++j)
    for (std::size_t i = 0; i < w; ++i) {
      field.dx[j * w + i] = strength * std::sin(float(j) * 0.5f);
      field.dy[j * w + i] = -strength * std::cos(float(i) * 0.3f);
    }
  return field;
}

// The CPU warps one region field after another, each reading the previous result.
std::vector<float> cpu_fields_warp(const std::vector<float>& input, uint32_t w, uint32_t h,
                                   std::span<const DisplacementField> fields) {
  Rgb8Image current = as_bytes_image(input, w, h);
  for (const DisplacementField& field : fields) {
    // The copy keeps the pixels outside the field's region. Reading from the old image while
    // writing the new one keeps warped pixels out of later samples.
    Rgb8Image next = current;
    for (std::size_t j = 0; j < field.height; ++j) {
      // Points at the region's first column in its row j: an origin of (6, 4) in a 37 wide image
      // starts at byte (4 * 37 + 6) * 3 = 462. The region must lie inside the image.
      uint8_t* row = next.pixels.data() + ((std::size_t(field.y0) + j) * w + std::size_t(field.x0)) * 3;
      face_hair_warp_row(current, field, w, h, j, 0, field.width, std::span(row, field.width * 3));
    }
    // The next field samples this result, already rounded to bytes.
    current = std::move(next);
  }
  std::vector<float> out(current.pixels.size());
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = float(current.pixels[i]) / 255.0f;
  return out;
}

// The GPU warps once by the fields' sum over their union.
std::vector<float> gpu_fields_warp(const std::vector<float>& input, uint32_t w, uint32_t h,
                                   std::span<const DisplacementField> fields) {
  PingPongImage image = resident_image(input, w, h);
  // The flow covers the whole image and is 0 outside the fields, where the warp gives the
  // byte-valued pixels back.
  std::vector<float> summed(std::size_t{w} * h * 2, 0.0f);
  for (const DisplacementField& field : fields)
    for (std::size_t j = 0; j < field.height; ++j)
      for (std::size_t i = 0; i < field.width; ++i) {
        const std::size_t f = ((std::size_t(field.y0) + j) * w + std::size_t(field.x0) + i) * 2;
        // Adding, not assigning, is what combines the fields where they overlap.
        summed[f] += field.dx[j * field.width + i];
        summed[f + 1] += field.dy[j * field.width + i];
      }
  EXPECT_TRUE(gpu_flow_warp_resident(image, summed, 0, 0, w, h));
  return read_current(image);
}

TEST_F(GpuFlowWarp, ASingleRegionFieldMatchesTheCpuByteWarp) {
  const std::vector<float> input = byte_valued_pixels(kW, kH);
  const std::array<DisplacementField, 1> field{region_field(6, 4, 20, 18, 3.5f)};
  // With a single field the sum is the field itself, so both ways must agree within the byte
  // tolerance.
  EXPECT_LE(max_difference(gpu_fields_warp(input, kW, kH, field), cpu_fields_warp(input, kW, kH, field)),
            kByteTolerance);
}

// Overlapping face and hair fields: the GPU warps once by their sum, the CPU composes them, so the two
// differ by more than the single-field tolerance where the fields overlap. Measured here and reported.
TEST_F(GpuFlowWarp, OverlappingFieldsSummedDifferFromComposed) {
  const std::vector<float> input = byte_valued_pixels(kW, kH);
  // The regions share columns 12 to 23 and rows 8 to 21, and the strengths have opposite signs.
  const std::array<DisplacementField, 2> fields{region_field(4, 4, 20, 18, 3.5f), region_field(12, 8, 20, 18, -2.5f)};
  const float deviation =
      max_difference(gpu_fields_warp(input, kW, kH, fields), cpu_fields_warp(input, kW, kH, fields));
  RecordProperty("summed_vs_composed_max_deviation", std::to_string(deviation));
  std::cout << "summed vs composed fields, largest difference: " << deviation << '\n';
  // The test expects the two ways to disagree. If they ever came within the tolerance it would
  // fail, which would mean that one side has changed how it combines fields.
  EXPECT_GT(deviation, kByteTolerance);
}

}  // namespace
}  // namespace engine::testing
